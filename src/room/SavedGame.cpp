/*
 * Turns a player's seat and a host's room into JSON text and back, and accepts a text only if it
 * fits the given catalogue. Reading goes in stages: Parse limits size and nesting, the fields are
 * pulled out by type, then the rules on addresses, tokens, boards and cards are applied to the
 * filled struct. A failed check, a missing key or a value of the wrong type gives nullopt, so a
 * caller gets no half-read game. The writers check none of this.
 */
#include "room/SavedGame.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/json_nesting.h"
#include "platform/names.h"
#include "platform/parse.h"
#include "room/JsonRead.h"
#include "room/PlayerSeat.h"

namespace room {

namespace {

using nlohmann::json;
using jsonread::Int;
using jsonread::Ints;

// Room ids and tokens are 16 hex digits; nothing longer was ever one.
constexpr std::size_t kMaxTokenLength = 32;

std::optional<json> Parse(std::string_view text, int depth) {
  // Both limits are tested before the parse, so a text beyond them is not built into a tree.
  if (text.size() > kMaxSavedBytes || platform::JsonNesting(text, depth) > depth) {
    return std::nullopt;
  }
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line tests.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// Compact ASCII output; a byte sequence that is not valid UTF-8 is replaced, where the default
// handler would throw.
std::string Write(const json& j) { return j.dump(-1, ' ', true, json::error_handler_t::replace); }

bool IsAddress(const std::string& text) { return platform::Ipv4Number(text).has_value(); }

bool IsToken(const std::string& text) {
  // Any 1 to 32 lower-case hex digits pass; upper case does not.
  return !text.empty() && text.size() <= kMaxTokenLength &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool IsBoard(std::int32_t board, const Catalogue& catalogue) {
  return board >= 0 && static_cast<std::size_t>(board) < catalogue.boards;
}

// A list of calls some caller of this deck can have made: no card twice, every one a card.
bool IsCallList(const rules::CardList& calls, const Catalogue& catalogue) {
  // JudgeCallList calls an empty list impossible, so that case is let through first. Against an
  // empty `longest`, a valid list is longer and so kNew, not kCopy.
  return calls.empty() || JudgeCallList(calls, {}, catalogue.cards) == CallList::kNew;
}

// A board's cards: up to 16 distinct cards of the deck.
bool IsBoardCards(const rules::CardList& cards, const Catalogue& catalogue) {
  return cards.size() <= kBeanPlaces && IsCallList(cards, catalogue);
}

bool SeatsHold(const HostRoom& room, const Catalogue& catalogue) {
  if (room.capacity() < 2 || room.capacity() > 8) return false;
  // The room's size counts the desktop seats; the browsers' come on top, one board each.
  const auto desktops = std::count_if(room.seats().begin(), room.seats().end(),
                                      [](const HostRoom::Seat& s) { return !IsBrowserSeat(s.address); });
  // With capacity 4, four desktop seats and three browser seats pass if the catalogue has at least
  // 7 boards; a fifth desktop seat fails.
  if (desktops > room.capacity() || room.seats().size() > static_cast<std::size_t>(catalogue.boards)) {
    return false;
  }
  for (const HostRoom::Seat& s : room.seats()) {
    // The name's size is in bytes, and a UTF-8 character takes up to four. A seat's token is held
    // to its length only, so an empty one passes.
    if (!(IsAddress(s.address) || IsBrowserSeat(s.address)) ||
        s.name.size() > 4 * platform::names::kPlayerNameLength ||
        s.token.size() > kMaxTokenLength) {
      return false;
    }
    // -1 is accepted as a seat without a board; ReadRoom asks more of the host's own seat.
    if (s.board != -1 && !IsBoard(s.board, catalogue)) return false;
    if (!IsBoardCards(s.cards, catalogue)) return false;
  }
  return true;
}

}  // namespace

// ---- A player's seat -----------------------------------------------------------------------------

std::string WriteSeat(const SavedSeat& seat) {
  json beans = json::array();
  // Beans are stored as the indices of the set places: places 0 and 5 give [0,5].
  for (std::size_t i = 0; i < kBeanPlaces; ++i) {
    if (seat.beans[i]) beans.push_back(i);
  }
  return Write({{"host", seat.host},
                {"room", seat.roomId},
                {"seat", seat.token},
                {"board", seat.board},
                {"beans", beans},
                {"calls", seat.calls}});
}

std::optional<SavedSeat> ReadSeat(std::string_view text, const Catalogue& catalogue) {
  const std::optional<json> j = Parse(text, 2);
  if (!j) return std::nullopt;
  try {
    SavedSeat seat;
    seat.host = j->at("host").get<std::string>();
    seat.roomId = j->at("room").get<std::string>();
    seat.token = j->at("seat").get<std::string>();
    seat.board = Int(j->at("board"));
    for (const std::int32_t i : Ints(j->at("beans"))) {
      // Tested while still signed: a negative index cast to size_t would become a huge one.
      if (i < 0 || i >= static_cast<std::int32_t>(kBeanPlaces)) return std::nullopt;
      seat.beans.set(static_cast<std::size_t>(i));
    }
    seat.calls = Ints(j->at("calls"));
    // The room id may be empty, for a room that names itself by none, but the seat's token may
    // not. An empty call list is accepted too.
    if (!IsAddress(seat.host) || !IsToken(seat.token) ||
        (!seat.roomId.empty() && !IsToken(seat.roomId)) || !IsBoard(seat.board, catalogue) ||
        !IsCallList(seat.calls, catalogue)) {
      return std::nullopt;
    }
    return seat;
  } catch (const json::exception&) {
    return std::nullopt;  // a key missing, or of the wrong type
  } catch (const jsonread::NotOurs&) {
    return std::nullopt;  // a number no game writes
  }
}

// ---- A host's room -------------------------------------------------------------------------------

std::string WriteRoom(const SavedRoom& saved) {
  // The snapshot goes in as one string, so its own structure adds no nesting to the outer text.
  return Write({{"host", saved.host},
                {"name", saved.name},
                {"level", saved.level},
                {"deck", saved.deck},
                {"room", saved.room.Snapshot()}});
}

std::optional<SavedRoom> ReadRoom(std::string_view text, const Catalogue& catalogue) {
  const std::optional<json> j = Parse(text, 2);
  if (!j) return std::nullopt;
  try {
    SavedRoom saved;
    saved.host = j->at("host").get<std::string>();
    saved.name = platform::names::Received(j->at("name").get<std::string>(),
                                           platform::names::kRoomNameLength);
    saved.level = Int(j->at("level"));
    saved.deck = Ints(j->at("deck"));
    std::optional<HostRoom> room = HostRoom::FromSnapshot(j->at("room").get<std::string>());
    if (!room) return std::nullopt;
    saved.room = std::move(*room);
    const HostRoom& r = saved.room;
    // The whole deck, each card once; the calls so far its first cards; a room dealt and not won
    // yet, with the host's own seat dealt a board.
    const rules::CardList& called = r.called();
    // Looked up after the move into `saved`, since the pointer is to be used with the room that is
    // kept.
    const HostRoom::Seat* own = r.SeatOf(saved.host);
    // The right size and no repeats together make the deck a full permutation. The calls must
    // begin it: for a deck starting 5, 2, 9, the calls 5, 2 pass and 2, 5 fail. The size
    // comparison has to stay ahead of std::equal, which reads as many deck cards as there are
    // calls, and the null test ahead of `own->board`.
    if (!IsAddress(saved.host) || saved.level < 0 || saved.level > 2 ||
        saved.deck.size() != catalogue.cards || !IsCallList(saved.deck, catalogue) ||
        !IsCallList(called, catalogue) || called.size() > saved.deck.size() ||
        !std::equal(called.begin(), called.end(), saved.deck.begin()) || !IsToken(r.id()) ||
        !r.dealt() || !r.winner().empty() || !SeatsHold(r, catalogue) || own == nullptr ||
        own->board < 0) {
      return std::nullopt;
    }
    return saved;
  } catch (const json::exception&) {
    return std::nullopt;
  } catch (const jsonread::NotOurs&) {
    return std::nullopt;
  }
}

}  // namespace room
