#include "shell/MuteSetting.h"

#include "platform/engine.h"

namespace {

const char* Stored(bool muted) { return muted ? "true" : "false"; }

}  // namespace

void MuteSetting::Start() {
  const bool muted = engine().prefs().GetString(kPrefKey) == Stored(true);
  engine().SetAudioMuted(muted);
  toggle->SetIsOn(muted);
}

void MuteSetting::Apply(bool muted) {
  engine().SetAudioMuted(muted);
  platform::PrefStore& prefs = engine().prefs();
  // Written only on a change: the start's own setting of the toggle writes nothing.
  if (prefs.GetString(kPrefKey) != Stored(muted)) prefs.SetString(kPrefKey, Stored(muted));
}
