#pragma once
// What a name may hold: the player's name and a room's name, whether typed into a field, read
// from the preference file or received in a record. A name never holds a control character
// (U+0000 to U+001F, U+007F, U+0080 to U+009F: NUL, tabs, line breaks, escapes, ...). Typed,
// such a character is ignored; loaded or received, it becomes "?", so the name keeps its
// length and shows where something was. Malformed UTF-8 is left to ValidUtf8 (platform/utf8.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::names {

// Whether `codePoint` may stand in a name.
bool Allowed(std::uint32_t codePoint);

// A name as typed: the characters a name may not hold are left out.
std::string Typed(std::string_view text);

// A name as loaded or received: each character a name may not hold is a "?".
std::string Cleaned(std::string_view text);

// The longest names, in characters: what the name fields take, and what a phone keeps of a
// name it receives, so that a full room's list fits what it was sized for.
constexpr std::size_t kPlayerNameLength = 16;
constexpr std::size_t kRoomNameLength = 20;

// A name as received from another phone: cleaned, then cut to `limit` characters.
std::string Received(std::string_view text, std::size_t limit);

}  // namespace platform::names
