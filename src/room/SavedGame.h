#pragma once
// A group game kept in the preferences while it is played, so that a phone that died (its
// battery, the app killed) takes its place again when it starts anew: a player's seat (the room,
// the token that names the seat, its board, beans and calls) and a host's room (the room itself,
// its deck's order and its pace). Both are written as plain JSON text and read back as outside
// input: a text that could not have been written by a game of this catalogue reads as nothing.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "room/HostRoom.h"
#include "rules/Judge.h"

namespace room {

// The catalogue a saved game is read against.
struct Catalogue {
  std::size_t cards = 0;   // the deck's size: card ids are 0 to cards - 1
  std::size_t boards = 0;  // board ids are 0 to boards - 1
};

// A stored game is never this long; a longer text is none of ours.
constexpr std::size_t kMaxSavedBytes = 64 * 1024;
constexpr std::size_t kBeanPlaces = 16;

struct SavedSeat {
  std::string host;     // the room's host address
  std::string roomId;   // the room's id, as the room announced it
  std::string token;    // the seat's token
  std::int32_t board = -1;
  std::bitset<kBeanPlaces> beans;  // the bean places covered
  rules::CardList calls;           // the cards called so far, in call order

  bool operator==(const SavedSeat&) const = default;
};

std::string WriteSeat(const SavedSeat& seat);
std::optional<SavedSeat> ReadSeat(std::string_view text, const Catalogue& catalogue);

struct SavedRoom {
  std::string host;    // the host's own address: a room goes on only from there
  std::string name;    // the room's name
  std::int32_t level = 1;   // its difficulty, and so its pace
  rules::CardList deck;     // the host's deck, in calling order
  HostRoom room;            // seats, tokens, boards and the calls so far
};

std::string WriteRoom(const SavedRoom& saved);
std::optional<SavedRoom> ReadRoom(std::string_view text, const Catalogue& catalogue);

}  // namespace room
