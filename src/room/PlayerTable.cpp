#include "room/PlayerTable.h"

#include <algorithm>
#include <utility>

#include "platform/fault.h"
#include "platform/log.h"
#include "room/Copies.h"
#include "room/HostTable.h"
#include "rules/Pattern.h"

namespace room {

namespace {

bool Names(const std::vector<Listing>& list, const std::string& client) {
  return std::any_of(list.begin(), list.end(), [&](const Listing& r) { return r.client == client; });
}

}  // namespace

void PlayerTable::Attach(Transport& transport, platform::RoutineScheduler& routines,
                         const HostTable* ownRoom) {
  transport_ = &transport;
  routines_ = &routines;
  ownRoom_ = ownRoom;
  transport.Subscribe([this](const std::string& from, const Message& m) { Receive(from, m); });
}

PlayerTable::Found PlayerTable::RoomAt(const std::string& server) const {
  std::optional<Found> room = rooms_ ? rooms_(server) : std::nullopt;
  if (!room) throw platform::Fault("no room found at " + server);
  return *room;
}

Listing PlayerTable::SeatListing(const std::string& server) const { return RoomAt(server).listed; }

HostRoom::Word PlayerTable::SeatWord(const Listing& listed, const std::string& server) const {
  return HostRoom::Word{listed.client, seat_.room == server ? seat_.token : std::string()};
}

void PlayerTable::Copies(std::function<void()> send, double gap) {
  SendCopies(*routines_, &copies_, std::move(send), kRepeats, gap);
}

// A copy that the host takes after its answer changes nothing it keeps.
void PlayerTable::Join(const std::string& server) {
  const Found room = RoomAt(server);
  // A room with another id than the one this phone sat in is another room: a seat starts anew.
  if (seat_.room != server || seat_.roomId != room.id) {
    seat_ = PlayerSeat{server, room.id, {}, false};
    round_ = 0;
  }
  joined_ = server;
  seated_ = false;
  Copies([this, server] {
    if (joined_ == server && !seated_) {
      const Listing listed = SeatListing(server);
      transport_->Send(server, room::Join{SeatWord(listed, server), listed});
    }
  }, kRepeatGap);
}

void PlayerTable::Ready(const std::string& server) {
  RoomAt(server);  // a room this phone never found ends the operation here
  joined_ = server;
  seat_.readySent = true;
  readied_ = false;
  Copies([this, server] {
    if (joined_ == server && !readied_) {
      const Listing listed = SeatListing(server);
      transport_->Send(server, room::Ready{SeatWord(listed, server), listed});
    }
  }, kRepeatGap);
}

void PlayerTable::Claim(const std::string& server) {
  const Listing listed = SeatListing(server);
  const HostRoom::Word word = SeatWord(listed, server);
  const room::Claim claim{word, listed, dealtPattern_};
  Copies([this, claim, server] { transport_->Send(server, claim); }, kRepeatGap);
}

void PlayerTable::ClaimEarly(const std::string& server) {
  if (seat_.room != server || seat_.roomId.empty()) return;
  const Listing listed = SeatListing(server);
  const room::EarlyClaim early{SeatWord(listed, server), listed};
  Copies([this, early, server] { transport_->Send(server, early); }, kRepeatGap);
}

void PlayerTable::Leave(const std::string& name) {
  if (joined_.empty()) return;
  const std::string server = std::exchange(joined_, std::string());
  if (server == self_) return;
  // The record as for a ready; a room that a later scan no longer found still hears of it.
  Listing leaving;
  leaving.server = server;
  leaving.client = self_;
  leaving.clientName = name;
  HostRoom::Word word{self_, std::nullopt};
  if (std::optional<Found> room = rooms_ ? rooms_(server) : std::nullopt) {
    leaving = room->listed;
    word = SeatWord(leaving, server);
  }
  if (seat_.room == server && !seat_.token.empty()) word.token = seat_.token;
  seat_ = PlayerSeat{};
  transport_->Send(server, room::Leave{word, leaving});
}

void PlayerTable::Resume(const std::string& server, const std::string& roomId,
                         const std::string& token) {
  const Listing listed = SeatListing(server);
  // The seat as it was: dealt, so ready; its messages are the room's from now on.
  seat_ = PlayerSeat{server, roomId, token, true};
  joined_ = server;
  seated_ = readied_ = true;
  resumeAnswered_ = false;
  const room::Resume resume{HostRoom::Word{listed.client, token}, roomId, listed};
  Copies([this, server, resume] {
    if (joined_ == server && !resumeAnswered_) transport_->Send(server, resume);
  }, kRepeatGap);
}

// ---- What the room says ----------------------------------------------------------------------

void PlayerTable::Receive(const std::string& from, const Message& message) {
  std::visit([&](const auto& m) { Take(from, m, message); }, message);
}

void PlayerTable::Drop(const Message& m, const std::string& from, const char* why) const {
  platform::log::Dropped(transport_->NameOf(m), from, why);
}

bool PlayerTable::FromOwnRoom(const std::string& from, const std::string& id,
                              const Message& m) const {
  // This phone's own word counts while it hosts a room, and only for that room: a host that
  // closed its room drops the lists it had sent itself before.
  if (from == self_ && ownRoom_ != nullptr && ownRoom_->Hosting()) {
    if (id == ownRoom_->room().id()) return true;
  } else if (!joined_.empty() && seat_.FromRoom(from, id)) {
    return true;
  }
  Drop(m, from, "not from this phone or its room");
  return false;
}

void PlayerTable::Take(const std::string& from, const JoinedList& list, const Message& m) {
  // The answer this phone joined from may be older than the room: until the room seats this
  // phone, the first list from its address that gives it a seat tells the room's id.
  const bool own = list.token && !list.token->empty();
  const bool fromTheRoom = !joined_.empty() && from == seat_.room && from != self_;
  if (own && fromTheRoom && seat_.token.empty()) seat_.roomId = list.roomId;
  if (!FromOwnRoom(from, list.roomId, m)) return;
  // The room names this phone's seat by its token in this phone's own copy of the list.
  if (own && fromTheRoom) seat_.token = *list.token;
  seated_ = seated_ || Names(list.seats, self_);
  if (on.joinedList) on.joinedList(list);
}

void PlayerTable::Take(const std::string& from, const ReadyList& list, const Message& m) {
  if (!FromOwnRoom(from, list.roomId, m)) return;
  readied_ = readied_ || Names(list.seats, self_);
  if (on.readyList) on.readyList(list);
}

bool PlayerTable::OfThisGame(std::int32_t round, const std::string& from, const Message& m) {
  // On a host, its own room's game; on a player, the latest game its room told of.
  const std::int32_t now = from == self_ && ownRoom_ != nullptr ? ownRoom_->round() : round_;
  if (round < now) {
    Drop(m, from, "it belongs to an earlier game of the room");
    return false;
  }
  if (from != self_) round_ = round;
  return true;
}

void PlayerTable::Take(const std::string& from, const Start& start, const Message& m) {
  if (!FromOwnRoom(from, start.roomId, m)) return;
  if (!OfThisGame(start.round, from, m)) return;
  // A board is dealt only to a seat that said it was ready: a start replayed to a phone that
  // never did is no deal of this room's.
  if (from != self_ && !seat_.readySent) {
    Drop(m, from, "this phone never said it was ready");
    return;
  }
  resumeAnswered_ = true;
  dealtPattern_ = rules::PatternFromNumber(start.ways.pattern) ? start.ways.pattern : 0;
  if (on.start) on.start(start);
}

void PlayerTable::Take(const std::string& from, const Calls& calls, const Message& m) {
  if (!FromOwnRoom(from, calls.roomId, m)) return;
  if (!OfThisGame(calls.round, from, m)) return;
  if (on.calls) on.calls(calls);
}

void PlayerTable::Take(const std::string& from, const Stop& stop, const Message& m) {
  // A host ends its own game when it takes a win: a stop that comes to it is none of its room's.
  if (from == self_ || (ownRoom_ != nullptr && ownRoom_->Hosting())) {
    Drop(m, from, "a host takes no stop");
    return;
  }
  if (!FromOwnRoom(from, stop.roomId, m)) return;
  if (!OfThisGame(stop.round, from, m)) return;
  if (on.stop) on.stop(stop);
}

void PlayerTable::Take(const std::string& from, const Closed& closed, const Message& m) {
  // Only the room this phone joined can say it is gone; a host never tells itself.
  if (joined_.empty() || joined_ == self_ || !seat_.FromRoom(from, closed.roomId)) {
    Drop(m, from, "not the room this phone joined");
    return;
  }
  if (on.closedBy) on.closedBy(closed);
  if (on.closed) on.closed();
}

void PlayerTable::Take(const std::string& from, const ClaimMissing& told, const Message& m) {
  if (joined_.empty() || !seat_.FromRoom(from, told.roomId) || seat_.roomId.empty()) {
    Drop(m, from, "not the room this phone joined");
    return;
  }
  if (!OfThisGame(told.round, from, m)) return;
  if (on.claimMissing) on.claimMissing(told);
}

void PlayerTable::Take(const std::string& from, const EarlyClaimSeen& seen, const Message& m) {
  if (!FromOwnRoom(from, seen.roomId, m)) return;
  if (!OfThisGame(seen.round, from, m)) return;
  if (seen.claimant.client == self_) return;  // its own claim: this phone knows
  if (on.earlyClaim) on.earlyClaim(seen);
}

void PlayerTable::Take(const std::string& from, const Again& again, const Message& m) {
  // A host tells its own seat nothing: it goes back to its wait room itself.
  if (from == self_ || joined_.empty() || !seat_.FromRoom(from, again.roomId) ||
      seat_.roomId.empty()) {
    Drop(m, from, "not the room this phone joined");
    return;
  }
  // A copy, or the word of an earlier game: nothing new.
  if (again.round <= round_) return;
  round_ = again.round;
  // Not ready in the next game until this phone says so again; the seat and its token stay.
  seat_.readySent = false;
  readied_ = false;
  if (on.again) on.again(again);
}

}  // namespace room
