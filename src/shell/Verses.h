#pragma once
// The cards' own verses and the "Con versos" option. With verses on, a call says the card's
// verse and then its name, and the pace counts from the end of what was said, so a verse is
// never cut off by the next card. The option is remembered in the preference store under
// "verses" beside the name ("true" when on; anything else, or nothing, is off). It lives on its
// own object: when the scene starts it sets every "Con versos" toggle from the stored value, and
// each flip of one of them sets the others and stores the choice.
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/ref.h"
#include "platform/widgets.h"
#include "shell/Card.h"

// How long the caller's voice takes to say `text`, never less than it does: the voice speaks
// 160 words a minute and stops briefly at each comma and full stop; a lower pitch is played
// slower and so lasts longer. The reckoning for when there is no sound to ask.
float SpokenSeconds(const std::string& text, float pitch);

class VerseSetting : public platform::Component {
 public:
  static constexpr const char* kPrefKey = "verses";

  // The card names and verses by catalogue number, as the catalogue writes them (the scene fills
  // them); each is shown and said in the current language.
  std::vector<std::string> names;
  std::vector<std::string> verses;
  // Every "Con versos" toggle of the scene: they all show the one setting.
  platform::RefArray<platform::Toggle> toggles{"versesToggle"};

  void Start() override;
  // Bound to each toggle's change.
  void Apply(bool on);
  bool on() const { return on_; }

  // The card's name in the current language, or empty for a number outside the catalogue.
  std::string NameOf(std::int32_t id) const;
  // What the caller says for the card: its verse and its name with verses on, else its sound.
  platform::AudioClip CallFor(const Card& card) const;
  // How long the call with its verse lasts said by `voice` (at its pitch): as long as its sound
  // lasts, or without a sound to ask, SpokenSeconds. 0 with verses off, or for a card without
  // a verse.
  float VerseSeconds(const Card& card, const platform::AudioSource& voice) const;
  // The verse shown under the card: empty with verses off.
  std::string VerseShown(std::int32_t id) const;

 private:
  const std::string* VerseOf(std::int32_t id) const;
  bool on_ = false;
};
