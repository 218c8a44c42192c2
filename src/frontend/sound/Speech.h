#pragma once
// The caller's voice: espeak-ng's Latin-American Spanish voice ("es-419"), or its American
// English one ("en-us") for the game in English, synthesized in memory (no sound device of its own). A phrase takes about a millisecond; the voice is loaded
// on the first phrase, so nothing is spent at start-up.
#include <string>

#include "frontend/sound/Sounds.h"
#include "platform/language.h"

namespace frontend {

// The words `text` spoken by the caller, with the silence before and after cut away. Empty when
// the voice cannot be loaded (logged once). Safe to call from any thread, one at a time.
Pcm Speak(const std::string& text,
          platform::Language language = platform::Language::kSpanish);

}  // namespace frontend
