#pragma once
// The caller's voice: espeak-ng's Latin-American Spanish voice ("es-419"), synthesized in
// memory (no sound device of its own). A phrase takes about a millisecond; the voice is loaded
// on the first phrase, so nothing is spent at start-up.
#include <string>

#include "frontend/sound/Sounds.h"

namespace frontend {

// The words `text` spoken by the caller, with the silence before and after cut away. Empty when
// the voice cannot be loaded (logged once). Safe to call from any thread, one at a time.
Pcm Speak(const std::string& text);

}  // namespace frontend
