// The backdrop, the name field and the two menus before a game: the main menu and the
// play-mode choice.
#include "caller/TableCaller.h"
#include "platform/names.h"
#include "scene/Screens.h"
#include "shell/ElementoGiratorio.h"
#include "shell/GameManager.h"
#include "shell/LanguageSetting.h"
#include "shell/MuteSetting.h"

namespace scene {

using platform::GameObject;
using platform::Scene;

MenuScreens BuildMenus(Builder& b, GameManager& gm, TableCaller& caller) {
  GameObject* root = b.scene.root();
  constexpr float W = Scene::kCanvasWidth;
  constexpr float H = Scene::kCanvasHeight;
  MenuScreens screens;

  // Backdrop, the spinning sun and the title.
  b.Picture("background", root, {0, 0, W, H}, "ui:background");
  GameObject* sun = b.Picture("sunDecoration", root, {390, 180, 300, 300}, "ui:sun")->gameObject();
  sun->AddComponent<ElementoGiratorio>()->rotationSpeed = 12;
  b.Label("titleText", root, {0, 230, W, 200}, N_("Lotería"), 170, kCream, true);
  b.Label("subtitleText", root, {0, 430, W, 80}, N_("¡Corre y se va!"), 54, kWarning, true);

  // The name field stays on top of the menu screens.
  GameObject* nameArea = b.Group("nameArea", root, {140, 540, 800, 320});
  b.Label("nameLabel", nameArea, {0, 0, 800, 80}, N_("¿Cómo te llamas?"), 56, kCream, true);
  platform::InputField* nameField = b.Input("nameInputField", nameArea, {0, 90, 800, 130},
                                            N_("Escribe tu nombre"),
                                            platform::names::kPlayerNameLength);
  nameField->holdsName = true;
  platform::Text* errorName = b.Label("errorName", nameArea, {-50, 222, 900, 120},
                                      N_("Escribe tu nombre para poder jugar."), 46, kWarning, true);
  errorName->gameObject()->SetActive(false);

  // Main menu.
  screens.mainMenu = b.Group("mainMenuPanel", root, {0, 920, W, 1000});
  platform::Button* playButton = b.MakeButton("playButton", screens.mainMenu,
                                              {240, 80, 600, 170}, N_("Jugar"), kRosa, 80);
  playButton->SetInteractable(false);  // the shell allows it once a name is there
  platform::Button* instructionsButton = b.MakeButton(
      "instructionsButton", screens.mainMenu, {290, 300, 500, 130}, N_("Cómo jugar"), kTeal, 56);
  // Sound off or on, remembered beside the name: a box and its caption.
  GameObject* muteObject = b.Group("muteToggle", screens.mainMenu, {340, 490, 400, 90});
  auto* muteToggle = muteObject->AddComponent<platform::Toggle>();
  b.Label("muteToggle.label", muteObject, {100, 0, 300, 90}, N_("Sin sonido"), 48, kCream, true,
          platform::TextAlign::kLeft)
      ->wrap = false;
  auto* mute = muteObject->AddComponent<MuteSetting>();
  mute->toggles = {muteToggle};  // the pause menu's and the caller's join it (SceneBuilder.cpp)
  // Español or English, at once and remembered: the button names the other language.
  platform::Button* languageButton = b.MakeButton("languageButton", screens.mainMenu,
                                                  {360, 620, 360, 110}, "", kNight, 48);
  auto* language = languageButton->gameObject()->AddComponent<LanguageSetting>();
  language->label = b.scene.FindComponent<platform::Text>("languageButton.label");
  languageButton->onClick.AddListener([language] { language->Switch(); });

  // Play-mode choice (the name field stays shown, not editable).
  screens.playMode = b.Group("playModePanel", root, {0, 920, W, 1000});
  platform::Button* soloButton =
      b.MakeButton("soloButton", screens.playMode, {190, 80, 700, 170}, N_("Jugar solo"), kRosa, 72);
  platform::Button* friendsButton = b.MakeButton(
      "friendsButton", screens.playMode, {190, 300, 700, 170}, N_("Jugar con amigos"), kTeal, 64);
  b.Label("friendsHintText", screens.playMode, {90, 480, 900, 70},
          N_("Con amigos en la misma red Wi-Fi"), 44, kCream);
  // The game as the caller for a table with printed boards.
  platform::Button* callerButton = b.MakeButton("callerButton", screens.playMode,
                                                {190, 580, 700, 150}, N_("Cantar para la mesa"),
                                                kMarigold, 56);
  platform::Button* playModeBack = b.MakeButton("playModeBackButton", screens.playMode,
                                                {340, 770, 400, 120}, N_("Atrás"), kNight, 56);

  gm.nameInputField = nameField;
  gm.playButton = playButton;
  gm.errorName = errorName;

  GameManager* shell = &gm;
  nameField->onValueChanged.AddListener([shell](const std::string&) { shell->UpdatePlayerName(); });
  playButton->onClick.AddListener([shell] { shell->ShowSelectPlayMode(); });
  instructionsButton->onClick.AddListener([shell] { shell->ShowInstructions(); });
  soloButton->onClick.AddListener([shell] { shell->ShowSingleMode(); });
  friendsButton->onClick.AddListener([shell] { shell->ShowWithFriendsMode(); });
  playModeBack->onClick.AddListener([shell] { shell->HideSelectPlayMode(); });
  TableCaller* table = &caller;
  callerButton->onClick.AddListener([table] { table->Open(); });
  return screens;
}

}  // namespace scene
