#pragma once
// The host's side of a table, driven by typed messages: it seats, readies and lets go the phones
// that ask (HostRoom keeps the seats), keeps the joined and ready lists in join order and sends
// them at their pace (ListPacer) and again every 3 seconds while the room takes joins, deals,
// sends the calls, judges every claim and ends the game once, gives a seat back in a game under
// way, and sends what must not be lost in copies (room/Copies.h).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/routine.h"
#include "room/HostRoom.h"
#include "room/ListPacer.h"
#include "room/Messages.h"
#include "room/Transport.h"

namespace room {

class HostTable {
 public:
  // What the host's phone says of its room, read whenever it is needed.
  struct Settings {
    std::string self;  // this phone's address
    std::string name;  // its player's name
    std::string roomName;
    std::int32_t maxPlayers = 8;
    std::int32_t difficulty = 1;
    bool serving = true;    // the room is offered to a scan
    bool accepting = true;  // the room takes joins
    // How the room's next deal is won and played; the deal sets the room's pattern from it.
    Ways ways;
  };

  // What the table did, told to the scene. `listsChanged` comes first, whenever either list
  // changed, before anything else is told or sent.
  struct Events {
    std::function<void()> listsChanged;
    std::function<void()> seatsChanged;  // a seat was taken or let go
    std::function<void(const Ready&)> ready;
    std::function<void()> won;
    std::function<void(const Listing&)> resumed;
  };
  Events on;

  // The cards of board `id` of the catalogue, to judge the claims of the seats it dealt. A board
  // it does not know is judged as no board: no claim wins on it.
  std::function<rules::CardList(std::int32_t id)> boardCards;

  explicit HostTable(std::function<Settings()> settings) : settings_(std::move(settings)) {}
  HostTable(const HostTable&) = delete;
  HostTable& operator=(const HostTable&) = delete;

  void Attach(Transport& transport, platform::RoutineScheduler& routines);
  // Seats that come on top of the room's size (HostRoom::SeatOnTop); none: every seat counts.
  void SeatOnTop(std::function<bool(const std::string&)> onTop, std::int32_t most) {
    onTop_ = std::move(onTop);
    mostSeats_ = most;
  }
  // The room's seats that its size counts (a phone that finds the room is told this many).
  std::int32_t SeatsCounted() const { return room_.SeatsCounted(); }
  bool attached() const { return transport_ != nullptr; }

  const HostRoom& room() const { return room_; }
  const std::vector<Listing>& joined() const { return joined_; }
  const std::vector<Listing>& ready() const { return ready_; }
  // The stop of the game won here (empty before the win).
  const Stop& stopSent() const { return stopSent_; }
  // Whether this phone hosts a room now (its own seat is in it, or it opened one with none).
  bool Hosting() const;
  // Whether this phone hosts a room whose game is under way: dealt, and not won yet.
  bool GameInProgress() const;
  // A dealt game, under way or won already, whose seats a phone that died may take back.
  bool SeatsToTakeBack() const { return Hosting() && room_.dealt(); }
  // Whether a join is taken now.
  bool TakesJoins() const;

  // A new room (a new id, so nothing said in an earlier one counts here), with the host's own
  // seat in it, ready.
  void Open();
  // A new room with no seat of its own: the table's caller seats the phones and plays no board
  // itself, so the lists hold the phones alone.
  void OpenWithNoSeat();
  // Both lists and the room go; nothing waits to be sent.
  void Clear();
  // The host leaves its room: every other joined player is told, then the room goes.
  void Close();
  // Whether the join changed the room (a new seat, or one that starts over); a repeat from a
  // seat that changes nothing is answered with its own copy of the lists, at their pace.
  bool Seat(const Join& join);
  void MarkReady(const Ready& ready);
  // The deal of board `board` to the seat at `client`: its start, and both lists, sent in copies.
  void Deal(std::int32_t board, const std::string& client);
  // The calls so far to every joined phone, `copies` times.
  void Call(const rules::CardList& calls, int copies);
  // The host's own claim, judged as any other (on the room's pattern, which its own seat plays).
  void ClaimOwn();
  // The host's own claim came too early (its phone judged so): every other phone is told.
  void ClaimEarlyOwn();
  // The room plays another game once this one is over (won, or its calls over): the same room,
  // its seats and their tokens, none ready but the host's own, and the room takes joins again.
  // Every seat of ours is told, with the score; a seat whose phone knows no tokens (an older
  // phone, which has no way back to a wait room) is let go, and hears nothing more of the room.
  // Whether the room went on to another game.
  bool Rematch();
  // Which game of the room this is (0 for the first), and the games its seats won.
  std::int32_t round() const { return round_; }
  const std::vector<Score>& score() const { return score_; }
  // A game whose calls are over with no good claim (a quick round's): every other phone is sent
  // the stop, and a later claim is told the game is over.
  void EndWithoutAWinner();
  // The room a host kept goes on (its seats, their ready marks); it takes no joins.
  void Restore(HostRoom room);

  void Receive(const std::string& from, const Message& message);

 private:
  void Take(const std::string& from, const Join& join, const Message& m);
  void Take(const std::string& from, const Ready& ready, const Message& m);
  void Take(const std::string& from, const Leave& leave, const Message& m);
  void Take(const std::string& from, const Claim& claim, const Message& m);
  void Take(const std::string& from, const Resume& resume, const Message& m);
  void Take(const std::string& from, const EarlyClaim& claim, const Message& m);
  template <typename ToAPlayer>
  void Take(const std::string&, const ToAPlayer&, const Message&) {}

  // A new room's id, and nothing won or played in it yet.
  void NewRoom(bool noSeat);
  void Judge(const Claim& claim);
  void TakeWin(const Listing& winner);
  void CountWin(const std::string& client, const std::string& name);
  // Every phone of the room but the claimant is told of a claim too early.
  void TellEarlyClaim(const Listing& claimant);
  void SendResumed(const HostRoom::Seat& seat, const std::string& former, const std::string& to);
  // A list for every joined phone (`to` empty) or for one, at the lists' pace: now, or at its
  // next turn.
  void SendList(ListPacer::List list, const std::string& to = {});
  void SendBothLists();
  void SendDueList(ListPacer::List list);
  void SendListTo(ListPacer::List list, const std::string& to);
  platform::Routine SendListsInTurn();
  platform::Routine RepeatLists();
  // Every joined phone but `but` is sent `message`.
  void SendToAll(const Message& message, const std::string& but = {});
  void ListsChanged();
  std::int64_t Now() const;

  std::function<Settings()> settings_;
  std::function<bool(const std::string&)> onTop_;
  std::int32_t mostSeats_ = 0;
  Transport* transport_ = nullptr;
  platform::RoutineScheduler* routines_ = nullptr;

  HostRoom room_;
  std::vector<Listing> joined_;
  std::vector<Listing> ready_;
  // The first winner taken, empty until then, and the stop sent for it.
  std::string winner_;
  Stop stopSent_;
  std::int32_t round_ = 0;
  std::vector<Score> score_;
  bool noSeat_ = false;  // opened with no seat of its own
  // When each list may go next, and to whom it is due; whether the routine that sends them at
  // their turn runs.
  ListPacer pacer_;
  bool pacing_ = false;
  // The owners of the routines: the copies, the paced lists, the lists every 3 seconds.
  struct Owner {
    char unused = 0;
  } copies_, paced_, repeats_;
};

}  // namespace room
