#pragma once
// The main menu's mute toggle, remembered in the preference store under "muted" beside the name
// ("true" when muted; anything else, or nothing, is sound on). It lives on the toggle's object:
// when the scene starts it sets the toggle and the engine's sound from the stored value, and each
// flip of the toggle mutes or unmutes at once and stores the choice.
#include "platform/object.h"
#include "platform/ref.h"
#include "platform/widgets.h"

class MuteSetting : public platform::Component {
 public:
  static constexpr const char* kPrefKey = "muted";

  void Start() override;
  // Bound to the toggle's change.
  void Apply(bool muted);

  platform::Ref<platform::Toggle> toggle{"toggle"};
};
