#pragma once
// Sound off, remembered in the preference store under "muted" beside the name ("true" when
// muted; anything else, or nothing, is sound on). One setting has several toggles (the main
// menu's, the pause menu's, the caller's), which always agree: when the scene starts it sets
// them and the engine's sound from the stored value, and each flip of one mutes or unmutes at
// once, turns the others with it and stores the choice.
#include "platform/object.h"
#include "platform/ref.h"
#include "platform/widgets.h"

class MuteSetting : public platform::Component {
 public:
  static constexpr const char* kPrefKey = "muted";

  void Start() override;
  // Bound to each toggle's change.
  void Apply(bool muted);

  platform::RefArray<platform::Toggle> toggles{"toggles"};
};
