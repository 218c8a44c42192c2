// The solo screen: the caller's pace and the start of a solo game.
#include <cmath>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "scene/SceneBuilder.h"
#include "scene/Screens.h"
#include "shell/GameManager.h"
#include "shell/Numbers.h"
#include "solo/GamePlayAlone.h"

namespace scene {

using platform::GameObject;

GameObject* BuildSoloScreen(Builder& b, GameManager& gm, platform::Toggle*& versesToggle) {
  GameObject* solo =
      b.Panel("soloPanel", b.scene.root(), {90, 880, 900, 900}, kCream, 60)->gameObject();
  b.Label("soloTitle", solo, {0, 40, 900, 100}, N_("Juego solo"), 76, kRosa, true);
  b.Label("difficultyCaption", solo, {0, 150, 900, 70}, N_("¿Qué tan rápido canta el gritón?"), 46);
  platform::Slider* singleSlider =
      b.MakeSlider("singlePlayerSlider", solo, {110, 250, 680, 100}, 0, 2, true);
  DifficultyMarks(b, "singlePlayerSlider", solo, singleSlider->gameObject()->rect);
  platform::Text* soloPace = b.Label("difficultyValueText", solo, {0, 410, 900, 70}, "", 48,
                                     kNight, true);
  // The caller's verses before each name: a box and its caption, under the pace.
  GameObject* versesObject = b.Group("soloVersesToggle", solo, {300, 500, 380, 70});
  versesToggle = versesObject->AddComponent<platform::Toggle>();
  b.Label("soloVersesToggle.label", versesObject, {90, 0, 290, 70}, N_("Con versos"), 44, kNight,
          true, platform::TextAlign::kLeft)
      ->wrap = false;
  platform::Button* startSolo =
      b.MakeButton("startSoloButton", solo, {200, 600, 500, 150}, N_("Comenzar"), kRosa, 72);
  platform::Button* soloBack =
      b.MakeButton("soloBackButton", solo, {300, 780, 300, 100}, N_("Atrás"), kNight, 50);

  gm.singlePlayerSlider = singleSlider;

  GameManager* shell = &gm;
  soloBack->onClick.AddListener([shell] { shell->HideSingleMode(); });
  startSolo->onClick.AddListener([shell] { shell->StartSinglePlayerGame(); });
  // The pace line follows the slider: the level's name and the time from card to card.
  auto showPace = [shell, soloPace](float value) {
    const int level = static_cast<int>(std::floor(value));
    const std::optional<GameManager::DifficultyRow> row = shell->DifficultyRowOf(level);
    if (!row) return;
    platform::Engine& engine = soloPace->engine();
    soloPace->SetMessage(N_("%s: una carta cada %s s"),
                         {engine.Tr(DifficultyLabel(level)),
                          SecondsText(GamePlayAlone::CallInterval(row->time), engine.language())});
  };
  b.scene.languageChanged.AddListener(
      [showPace, shell] { showPace(static_cast<float>(shell->difficulty)); });
  singleSlider->onValueChanged.AddListener([shell](float v) { shell->SetDifficulty(v); });
  singleSlider->onValueChanged.AddListener(showPace);
  showPace(static_cast<float>(gm.difficulty));
  return solo;
}

}  // namespace scene
