#pragma once
// The main menu's language button, remembered in the preference store under "language" beside
// the name ("es" or "en"). The game starts in the stored language (or the one the command line
// or the system's locale asks for: scene/Game.h); a press switches to the other one at once and
// stores it. The button names the language it switches to, in that language: "English" while
// the game is in Spanish, "Español" while it is in English.
#include "platform/object.h"
#include "platform/ref.h"
#include "platform/widgets.h"

class LanguageSetting : public platform::Component {
 public:
  static constexpr const char* kPrefKey = "language";

  void Start() override;
  // Bound to the button's press.
  void Switch();

  platform::Ref<platform::Text> label{"languageButton.label"};

 private:
  void ShowLabel();
};
