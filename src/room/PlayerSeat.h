#pragma once
// A player's seat, apart from any wire: the room it sits in (the host's address and the id the
// room announced), the token the host named the seat by, and the calls it has. What a phone
// takes from its room must be something the room can have said.
#include <cstddef>
#include <string>

#include "rules/Judge.h"

namespace room {

struct PlayerSeat {
  std::string room;    // the host's address; empty while this phone sits in no room
  std::string roomId;  // as the room announced it; empty from a room that names itself by no id
  std::string token;   // given by the host with the first list that holds this seat
  bool readySent = false;

  // Whether a message that came from `source` carrying the room id `id` is this room's word: from
  // its address, and with its id once the room has announced one.
  bool FromRoom(const std::string& source, const std::string& id) const {
    return !room.empty() && source == room && (roomId.empty() || id == roomId);
  }
};

// What a list of called cards from the room is to a phone that holds `longest`, the longest list
// it took so far in this game, with a deck of `deck` cards.
enum class CallList {
  kNew,         // it continues `longest`: its newest card is the one to show
  kCopy,        // a copy of what the phone has, or an older and shorter list
  kImpossible,  // no caller says this: a repeated or unknown card, longer than the deck, or a
                // list that contradicts what was called before
};
CallList JudgeCallList(const rules::CardList& list, const rules::CardList& longest,
                       std::size_t deck);

}  // namespace room
