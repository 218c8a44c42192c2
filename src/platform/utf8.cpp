/*
 * Decodes UTF-8 one character at a time and builds counting, cutting and repair on that single
 * decoder. Since all three advance by the size it returns, they agree on where characters begin.
 */
#include "platform/utf8.h"

namespace platform {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Char DecodeUtf8(std::string_view s, std::size_t at) {
  const Utf8Char bad{kReplacement, 1, false};
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t size = 0;
  std::uint32_t cp = 0, least = 0;
  // Two-byte leads start at C2 because C0 and C1 could only spell values below 0x80.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2, cp = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3, cp = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    return bad;  // a continuation byte, an overlong lead (C0, C1) or no lead at all (F5 up)
  }
  if (s.size() - at < size) return bad;
  for (std::size_t k = 1; k < size; ++k) {
    const auto b = static_cast<unsigned char>(s[at + k]);
    if (!Continuation(b)) return bad;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Catches what the lead byte alone cannot: E0 80 80 gives 0, below 0x800, and ED A0 80 gives the
  // surrogate 0xD800.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return bad;
  return {cp, size, true};
}

std::size_t CodePointCount(std::string_view s) {
  std::size_t n = 0;
  // The size is at least 1 even for a malformed byte, so the loop always ends.
  for (std::size_t i = 0; i < s.size(); i += DecodeUtf8(s, i).size) ++n;
  return n;
}

std::string TruncateCodePoints(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < s.size() && seen < n; ++seen) i += DecodeUtf8(s, i).size;
  return std::string(s.substr(0, i));
}

std::string ValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Utf8Char c = DecodeUtf8(s, i);
    if (c.valid) {
      out.append(s.substr(i, c.size));
    } else {
      out.append("\xEF\xBF\xBD");  // U+FFFD
    }
    i += c.size;
  }
  return out;
}

}  // namespace platform
