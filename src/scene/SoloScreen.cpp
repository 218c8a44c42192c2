// The solo screen: the caller's pace and the start of a solo game.
#include <cmath>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "scene/SceneBuilder.h"
#include "scene/Screens.h"
#include "shell/GameManager.h"
#include "shell/Numbers.h"
#include "shell/PlayOptions.h"
#include "solo/GamePlayAlone.h"

namespace scene {

using platform::GameObject;

GameObject* BuildSoloScreen(Builder& b, GameManager& gm, PlayOptions& options,
                            platform::Toggle*& versesToggle) {
  GameObject* solo =
      b.Panel("soloPanel", b.scene.root(), {60, 170, 960, 1580}, kCream, 60)->gameObject();
  b.Label("soloTitle", solo, {0, 30, 960, 100}, N_("Juego solo"), 76, kRosa, true);
  b.Label("difficultyCaption", solo, {0, 140, 960, 70}, N_("¿Qué tan rápido canta el gritón?"), 46);
  platform::Slider* singleSlider =
      b.MakeSlider("singlePlayerSlider", solo, {140, 230, 680, 100}, 0, 2, true);
  DifficultyMarks(b, "singlePlayerSlider", solo, singleSlider->gameObject()->rect);
  platform::Text* soloPace = b.Label("difficultyValueText", solo, {0, 380, 960, 70}, "", 48,
                                     kNight, true);
  // How to win: a button a pattern, and one that changes it every game.
  b.Label("patternCaption", solo, {0, 460, 960, 66}, N_("¿Cómo se gana?"), 46);
  PatternButtons(b, "patternChoice", solo, {40, 536, 880, 520}, 4, options);
  // The caller's verses, the quick round and the two helps: boxes and their captions.
  versesToggle = OptionToggle(b, "soloVersesToggle", solo, {60, 1066, 420, 70}, N_("Con versos"));
  options.quickToggles.push_back(
      OptionToggle(b, "quickRoundToggle", solo, {500, 1066, 440, 70}, N_("Ronda rápida")));
  options.hintToggles.push_back(
      OptionToggle(b, "hintToggle", solo, {60, 1150, 420, 70}, N_("¡La tienes!")));
  options.autoBeansToggles.push_back(
      OptionToggle(b, "autoBeansToggle", solo, {500, 1150, 440, 70}, N_("Frijoles solos")));
  platform::Button* startSolo =
      b.MakeButton("startSoloButton", solo, {230, 1250, 500, 150}, N_("Comenzar"), kRosa, 72);
  platform::Button* soloBack =
      b.MakeButton("soloBackButton", solo, {330, 1430, 300, 100}, N_("Atrás"), kNight, 50);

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
