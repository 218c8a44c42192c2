#pragma once
// Numbers as a Spanish reader writes them on screen.
#include <cmath>
#include <string>

// "5,5" or "7": seconds with one decimal at most, a comma before it.
inline std::string SpanishSeconds(float seconds) {
  const long tenths = std::lround(static_cast<double>(seconds) * 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "," + std::to_string(tenths % 10);
  return text;
}
