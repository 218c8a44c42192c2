#include "shell/Blank.h"

#include <cstdint>

namespace {

bool IsSpace(std::uint32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

}  // namespace

bool IsBlank(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = b0;
    std::size_t len = 1;
    std::uint32_t least = 0;  // the smallest code point that needs this many bytes
    if (b0 >= 0x80 && b0 < 0xC0) return false;  // a stray continuation byte
    if (b0 >= 0xF8) return false;
    if (b0 >= 0xF0) {
      len = 4;
      cp = b0 & 0x07;
      least = 0x10000;
    } else if (b0 >= 0xE0) {
      len = 3;
      cp = b0 & 0x0F;
      least = 0x800;
    } else if (b0 >= 0xC0) {
      len = 2;
      cp = b0 & 0x1F;
      least = 0x80;
    }
    if (i + len > text.size()) return false;  // a cut sequence is not white space
    for (std::size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < least || !IsSpace(cp)) return false;  // an overlong form is not white space
    i += len;
  }
  return true;
}
