/*
 * Steps through UTF-8 text one code point at a time and answers false at the first that is not
 * white space.
 */
#include "shell/Blank.h"

#include <cstdint>

#include "platform/utf8.h"

namespace {

bool IsSpace(std::uint32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // U+2000 to U+200A are the spaces of various widths; U+200B is not counted.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

}  // namespace

bool IsBlank(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const platform::Utf8Char c = platform::DecodeUtf8(text, i);
    if (!c.valid || !IsSpace(c.codePoint)) return false;  // a malformed byte is not white space
    i += c.size;
  }
  return true;
}
