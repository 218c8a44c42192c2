#pragma once
// A player's side of a table, driven by typed messages: it asks for a seat, says it is ready,
// claims, leaves and takes its seat back, each with its copies, and takes from the room only what
// the room can have said (from the room's address, with the room's id once the room announced
// one; on a host, what its own room says to its own seat).
#include <functional>
#include <optional>
#include <string>

#include "platform/routine.h"
#include "room/Messages.h"
#include "room/PlayerSeat.h"
#include "room/Transport.h"

namespace room {

class HostTable;

class PlayerTable {
 public:
  // What the table takes from its room, told to the scene.
  struct Events {
    std::function<void(const JoinedList&)> joinedList;
    std::function<void(const ReadyList&)> readyList;
    std::function<void(const Start&)> start;
    std::function<void(const Calls&)> calls;
    std::function<void(const Stop&)> stop;
    std::function<void()> closed;
    std::function<void(const ClaimMissing&)> claimMissing;
    std::function<void(const Closed&)> closedBy;
    std::function<void(const EarlyClaimSeen&)> earlyClaim;
    std::function<void(const Again&)> again;
  };
  Events on;

  // A room as a scan found it: its answer's record, and the id it named itself by.
  struct Found {
    Listing listed;
    std::string id;
  };
  using Rooms = std::function<std::optional<Found>(const std::string& server)>;

  // `self`: this phone's address, read whenever it is needed. `rooms`: the room found at an
  // address; nothing for a room not found.
  PlayerTable(const std::string& self, Rooms rooms) : self_(self), rooms_(std::move(rooms)) {}
  PlayerTable(const PlayerTable&) = delete;
  PlayerTable& operator=(const PlayerTable&) = delete;

  // The transport it speaks through and hears from, the routines its copies run on, and the
  // room this phone hosts (if it does), whose word to its own seat counts as the room's.
  void Attach(Transport& transport, platform::RoutineScheduler& routines,
              const HostTable* ownRoom);
  bool attached() const { return transport_ != nullptr; }

  // A join, a ready and a seat taken back go out again (kRepeats, kRepeatGap apart) until the
  // room's answer comes, and no more once this phone left; each copy says what this phone knows
  // of its seat when it goes. A room never found ends the operation with a fault.
  void Join(const std::string& server);
  void Ready(const std::string& server);
  void Claim(const std::string& server);
  // This phone's claim came too early (it judged so itself): a room of ours is told, in copies,
  // so that it tells the other phones; a room that names itself by no id (an older host, which
  // would take the word for a win) is told nothing.
  void ClaimEarly(const std::string& server);
  // This phone leaves the room it joined: the host is told, and nothing of that room is heard
  // any more. `name`: the player's, for a room a later scan no longer found.
  void Leave(const std::string& name);
  void Resume(const std::string& server, const std::string& roomId, const std::string& token);

  const PlayerSeat& seat() const { return seat_; }
  // The pattern of the game this phone was dealt into, as its start said (0, the full board, from
  // a host that knows none, or that names one this phone does not know); its claim says it.
  std::int32_t dealtPattern() const { return dealtPattern_; }
  // The room this phone asked to join or to be ready in.
  const std::string& joined() const { return joined_; }
  // Which game of its room this phone plays or waits for: what an earlier game of the room says
  // does not count any more.
  std::int32_t round() const { return round_; }

  // A message that came from `from` (what is not for a player is not its business).
  void Receive(const std::string& from, const Message& message);

 private:
  Found RoomAt(const std::string& server) const;
  // What this phone says of its seat in the room at `server`: the room's record as its answer
  // told it, and the seat's token (empty until the room gave one: it asks for a seat).
  Listing SeatListing(const std::string& server) const;
  HostRoom::Word SeatWord(const Listing& listed, const std::string& server) const;
  bool FromOwnRoom(const std::string& from, const std::string& id, const Message& m) const;
  void Drop(const Message& m, const std::string& from, const char* why) const;
  void Copies(std::function<void()> send, double gap);

  void Take(const std::string& from, const JoinedList& list, const Message& m);
  void Take(const std::string& from, const ReadyList& list, const Message& m);
  void Take(const std::string& from, const Start& start, const Message& m);
  void Take(const std::string& from, const Calls& calls, const Message& m);
  void Take(const std::string& from, const Stop& stop, const Message& m);
  void Take(const std::string& from, const Closed& closed, const Message& m);
  void Take(const std::string& from, const ClaimMissing& told, const Message& m);
  void Take(const std::string& from, const EarlyClaimSeen& seen, const Message& m);
  void Take(const std::string& from, const Again& again, const Message& m);
  // Whether a message of game `round` of its room still counts here; a later game moves on.
  bool OfThisGame(std::int32_t round, const std::string& from, const Message& m);
  template <typename ToTheHost>
  void Take(const std::string&, const ToTheHost&, const Message&) {}

  const std::string& self_;
  Rooms rooms_;
  Transport* transport_ = nullptr;
  platform::RoutineScheduler* routines_ = nullptr;
  const HostTable* ownRoom_ = nullptr;

  PlayerSeat seat_;
  std::string joined_;
  // Whether a list from that room named this phone since its join (seated) or ready (readied),
  // and whether the room's start came since this phone asked for its seat back.
  bool seated_ = false;
  bool readied_ = false;
  bool resumeAnswered_ = false;
  std::int32_t dealtPattern_ = 0;
  std::int32_t round_ = 0;
  // The owner of the copies' routines.
  struct CopiesOwner {
  } copies_;
};

}  // namespace room
