#pragma once
// UTF-8 as the game reads it from outside (typed, pasted, stored, received). A character is a
// well-formed sequence (no overlong form, no surrogate, nothing past U+10FFFF); every other
// byte counts as one character of its own, so a run of stray bytes is as long as it looks to a
// limit, and the replacement makes it exactly that many U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct Utf8Char {
  std::uint32_t codePoint;  // U+FFFD for a byte that starts no well-formed sequence
  std::size_t size;         // bytes taken: 1 to 4; 1 for a malformed byte
  bool valid;
};

// The character at byte `at` (which must be inside `s`).
Utf8Char DecodeUtf8(std::string_view s, std::size_t at);

// Characters in `s`, counted as above.
std::size_t CodePointCount(std::string_view s);
// The first `n` characters of `s`, never cutting a sequence.
std::string TruncateCodePoints(std::string_view s, std::size_t n);
// `s` with every malformed byte replaced by U+FFFD.
std::string ValidUtf8(std::string_view s);

}  // namespace platform
