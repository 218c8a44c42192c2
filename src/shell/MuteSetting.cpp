#include "shell/MuteSetting.h"

#include "platform/engine.h"

namespace {

const char* Stored(bool muted) { return muted ? "true" : "false"; }

}  // namespace

void MuteSetting::Start() {
  const bool muted = engine().prefs().GetString(kPrefKey) == Stored(true);
  engine().SetAudioMuted(muted);
  for (std::size_t i = 0; i < toggles.size(); ++i) toggles[i]->SetIsOn(muted);
}

void MuteSetting::Apply(bool muted) {
  // The other toggles turned with this one come back here: the sound is set once.
  if (engine().audioMuted() != muted) engine().SetAudioMuted(muted);
  for (std::size_t i = 0; i < toggles.size(); ++i) {
    if (toggles[i]->isOn() != muted) toggles[i]->SetIsOn(muted);
  }
  platform::PrefStore& prefs = engine().prefs();
  // Written only on a change: the start's own setting of the toggle writes nothing.
  if (prefs.GetString(kPrefKey) != Stored(muted)) prefs.SetString(kPrefKey, Stored(muted));
}
