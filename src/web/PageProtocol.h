#pragma once
// The messages between the page (a phone's browser) and this game's host: one JSON object a
// message, its kind in "t" (docs/web-table.md). Decoded strictly from outside text: its size
// and nesting are measured before it is parsed, every known key must have its type and range,
// a name must be 1 to 24 characters of valid UTF-8 with no control character. Unknown kinds
// and unknown keys are ignored. What the host writes is ASCII only (\uXXXX escapes).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace web::page {

inline constexpr std::size_t kMaxMessageBytes = 4096;
inline constexpr int kMaxNesting = 8;
inline constexpr std::size_t kMaxNameCharacters = 24;
inline constexpr std::size_t kMaxRoomCodeBytes = 16;
inline constexpr std::int32_t kCells = 16;

// ---- Page to host ----------------------------------------------------------------------------

// Take a seat, or take back the seat `seat` names (a token this room gave the phone).
struct Hello {
  std::string room;
  std::string name;
  std::optional<std::string> seat;
  bool operator==(const Hello&) const = default;
};
struct Ready {
  bool operator==(const Ready&) const = default;
};
struct Bean {
  std::int32_t cell = 0;
  bool on = false;
  bool operator==(const Bean&) const = default;
};
struct Claim {
  bool operator==(const Claim&) const = default;
};
struct Leave {
  bool operator==(const Leave&) const = default;
};

using FromPage = std::variant<Hello, Ready, Bean, Claim, Leave>;

// What a text from the page is: a message, nothing to act on (an unknown kind: `why` empty), or
// a message to drop (`why` says what was wrong).
struct Decoded {
  std::optional<FromPage> message;
  std::string why;
};
Decoded Decode(std::string_view text);

// A player's name as the page may give it: 1 to 24 characters of valid UTF-8, not only spaces,
// with no control character (C0, DEL, C1) and no mark that turns the text's direction.
bool ValidName(std::string_view name);
// A seat's token as this game makes them: 16 hex digits.
bool LooksLikeToken(std::string_view token);

// The page's own messages, as a page writes them (for tests and the fuzzer's round trip).
std::string Encode(const FromPage& message);

// ---- Host to page ----------------------------------------------------------------------------

struct Welcome {
  std::string seat;
  std::string roomId;
  std::string room;
  std::string host;
  std::string name;
  std::string phase;  // "wait", "play", "over"
};
struct Refused {
  std::string why;  // "code", "full", "playing", "name"
};
struct Player {
  std::string name;
  bool ready = false;
  bool online = true;
  bool web = false;
};
struct Players {
  std::vector<Player> players;
};
struct Start {
  std::int32_t board = 0;
  std::vector<std::int32_t> cards;
  std::int32_t pattern = 0;
  std::int32_t pace = 0;
  std::int32_t countdown = 3;
  std::string patternName;  // how the page names the pattern: the game's Spanish text for it
};
struct Calls {
  std::vector<std::int32_t> calls;
};
struct Beans {
  std::vector<std::int32_t> cells;
};
struct Missing {
  std::vector<std::int32_t> cards;
};
struct Stop {
  std::optional<std::string> winner;
  bool you = false;
  std::vector<std::int32_t> board;
  std::int32_t after = 0;
};
struct Closed {
  std::string why;  // "closed", "gone"
};
// The room plays another game: the page goes back to its wait room, not ready, with the wins
// so far of every seat that won one.
struct Wins {
  std::string name;
  std::int32_t wins = 0;
};
struct Again {
  std::vector<Wins> score;
};

using ToPage =
    std::variant<Welcome, Refused, Players, Start, Calls, Beans, Missing, Stop, Closed, Again>;

// One text frame, ASCII only; a text that is not valid UTF-8 is written with U+FFFD for each
// byte that starts no character.
std::string Encode(const ToPage& message);
// The kind a message of ours goes by ("welcome", "players", ...).
const char* KindOf(const ToPage& message);

}  // namespace web::page
