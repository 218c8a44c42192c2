#pragma once
// Numbers as a reader of the game's language writes them on screen.
#include <cmath>
#include <string>

#include "platform/language.h"

// Seconds with one decimal at most: "5,5" in Spanish, "5.5" in English; "7" in both.
inline std::string SecondsText(float seconds, platform::Language language) {
  const long tenths = std::lround(static_cast<double>(seconds) * 10);
  std::string text = std::to_string(tenths / 10);
  const char* point = language == platform::Language::kEnglish ? "." : ",";
  if (tenths % 10 != 0) text += point + std::to_string(tenths % 10);
  return text;
}
