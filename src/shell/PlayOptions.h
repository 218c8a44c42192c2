#pragma once
// The ways to play that a player picks before a game, remembered in the preference store beside
// the name: the pattern ("pattern": its button's number, the full board when absent or not a
// choice), the rotation's next round ("patternRound"), the "¡La tienes!" hint ("hint"), beans
// that place themselves ("autoBeans") and the quick round ("quickRound"); the three last are
// "true" when on. The solo screen, the create-room screen and the caller screen each have a row
// of pattern buttons and show the one choice; the toggles of each help show its one setting.
#include <cstdint>
#include <vector>

#include "platform/object.h"
#include "platform/ref.h"
#include "platform/widgets.h"
#include "rules/Pattern.h"
#include "shell/GameController.h"

// A pattern's name and a choice's, in the code's Spanish, to be shown through the texts file.
const char* PatternText(rules::Pattern p);
const char* ChoiceText(std::int32_t choice);

class PlayOptions : public platform::Component {
 public:
  static constexpr const char* kPatternKey = "pattern";
  static constexpr const char* kRoundKey = "patternRound";
  static constexpr const char* kHintKey = "hint";
  static constexpr const char* kAutoBeansKey = "autoBeans";
  static constexpr const char* kQuickKey = "quickRound";

  // The rows of pattern buttons, each in choice order (rules::ChoiceName).
  std::vector<std::vector<platform::Button*>> choiceRows;
  // The chosen button's colour and the others'.
  platform::Color chosenColour{};
  platform::Color otherColour{};
  platform::RefArray<platform::Toggle> hintToggles{"hintToggle"};
  platform::RefArray<platform::Toggle> autoBeansToggles{"autoBeansToggle"};
  platform::RefArray<platform::Toggle> quickToggles{"quickRoundToggle"};

  void Start() override;
  // Bound to the pattern buttons and to the toggles.
  void Choose(std::int32_t choice);
  void SetHint(bool on);
  void SetAutoBeans(bool on);
  void SetQuickRound(bool on);

  std::int32_t choice() const { return choice_; }
  bool hint() const { return hint_; }
  bool autoBeans() const { return autoBeans_; }
  bool quickRound() const { return quick_; }
  // The pattern the next game plays (with the rotating choice, the rotation's next one).
  rules::Pattern NextPattern() const;
  // The options of a game that starts now: with the rotating choice it takes its round, so the
  // game after it plays the next pattern.
  GameOptions TakeGame();

 private:
  void ShowChoice();
  std::int64_t round() const;

  std::int32_t choice_ = 0;
  bool hint_ = false;
  bool autoBeans_ = false;
  bool quick_ = false;
};
