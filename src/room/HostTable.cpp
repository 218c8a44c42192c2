#include "room/HostTable.h"

#include <algorithm>
#include <utility>

#include "platform/clock.h"
#include "platform/log.h"
#include "room/Copies.h"
#include "rules/Pattern.h"

namespace room {

namespace {

// The lists hold a phone at most once, by its address, in the order they came.
const Listing* Find(const std::vector<Listing>& list, const std::string& client) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Listing& r) { return r.client == client; });
  return it == list.end() ? nullptr : &*it;
}
bool Contains(const std::vector<Listing>& list, const std::string& client) {
  return Find(list, client) != nullptr;
}
void Add(std::vector<Listing>& list, const Listing& record) {
  if (!Contains(list, record.client)) list.push_back(record);
}
void Put(std::vector<Listing>& list, const Listing& record) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Listing& r) { return r.client == record.client; });
  if (it == list.end()) {
    list.push_back(record);
  } else {
    *it = record;
  }
}
void Remove(std::vector<Listing>& list, const std::string& client) {
  std::erase_if(list, [&](const Listing& r) { return r.client == client; });
}

}  // namespace

void HostTable::Attach(Transport& transport, platform::RoutineScheduler& routines) {
  transport_ = &transport;
  routines_ = &routines;
  transport.Subscribe([this](const std::string& from, const Message& m) { Receive(from, m); });
}

std::int64_t HostTable::Now() const { return routines_->clock().timeMicros(); }

bool HostTable::Hosting() const {
  return (noSeat_ && !room_.id().empty()) || Contains(joined_, settings_().self);
}

bool HostTable::GameInProgress() const {
  return Hosting() && room_.dealt() && room_.winner().empty() && winner_.empty();
}

bool HostTable::TakesJoins() const {
  const Settings s = settings_();
  return s.serving && s.accepting;
}

void HostTable::ListsChanged() {
  if (on.listsChanged) on.listsChanged();
}

void HostTable::Receive(const std::string& from, const Message& message) {
  std::visit([&](const auto& m) { Take(from, m, message); }, message);
}

// ---- Seats -----------------------------------------------------------------------------------

bool HostTable::Seat(const Join& join) {
  room_.SetCapacity(settings_().maxPlayers);
  room_.SeatOnTop(onTop_, mostSeats_);
  const std::string& client = join.listed.client;
  // Where the seat sat before, if this is a phone of ours coming back to it from a new address.
  const HostRoom::Seat* before =
      join.word.token && !join.word.token->empty() ? room_.Holds(join.word) : nullptr;
  const std::string formerAddress = before != nullptr ? before->address : client;
  switch (room_.Join(join.word, join.listed.clientName)) {
    case HostRoom::Joined::kRefused:
      platform::log::Line("Join refused from " + client + ": the seat it names is not its");
      return false;
    case HostRoom::Joined::kFull:
      return false;
    case HostRoom::Joined::kRepeat:
      // A copy of a join already taken (its answer may have been lost): the lists go to that
      // phone alone, at their pace; nothing changes for the others.
      if (const Listing* listed = Find(joined_, client); listed && *listed == join.listed) {
        SendList(ListPacer::kJoined, client);
        SendList(ListPacer::kReady, client);
        return false;
      }
      [[fallthrough]];
    case HostRoom::Joined::kAgain:
      // A player joining again (relaunched, or its lists lost) starts over: not ready until it
      // says so again, and told its seat at once.
      if (formerAddress != client) Remove(joined_, formerAddress);
      Remove(ready_, formerAddress);
      Put(joined_, join.listed);
      ListsChanged();
      SendBothLists();
      return true;
    case HostRoom::Joined::kSeated:
      Add(joined_, join.listed);
      ListsChanged();
      if (on.seatsChanged) on.seatsChanged();
      SendList(ListPacer::kJoined);
      return true;
  }
  return false;
}

void HostTable::NewRoom(bool noSeat) {
  room_ = HostRoom(NewToken(), settings_().maxPlayers);
  winner_.clear();
  stopSent_ = Stop();
  round_ = 0;
  score_.clear();
  noSeat_ = noSeat;
}

void HostTable::OpenWithNoSeat() { NewRoom(true); }

void HostTable::Open() {
  NewRoom(false);
  const Settings s = settings_();
  Listing self;
  self.server = self.client = s.self;
  self.maxPlayers = s.maxPlayers;
  self.difficulty = s.difficulty;
  self.clientName = s.name;
  self.serverName = s.roomName;
  Seat(Join{HostRoom::Word{s.self, std::string()}, self});
  HostRoom::Word word{s.self, std::string()};
  if (const HostRoom::Seat* own = room_.SeatOf(s.self)) word.token = own->token;
  MarkReady(Ready{word, self});
}

void HostTable::MarkReady(const Ready& ready) {
  const std::string& client = ready.listed.client;
  if (Contains(ready_, client)) return;
  if (!room_.Ready(ready.word)) {
    platform::log::Line("Ready refused from " + client + ": no seat of this room is its");
    return;
  }
  Add(ready_, ready.listed);
  ListsChanged();
  if (on.ready) on.ready(ready);
  SendList(ListPacer::kReady);
}

void HostTable::Clear() {
  joined_.clear();
  ready_.clear();
  room_ = HostRoom();
  noSeat_ = false;
  pacer_.Forget();
  ListsChanged();
}

void HostTable::Close() {
  const Settings s = settings_();
  SendToAll(Closed{room_.id(), s.name}, s.self);
  Clear();
}

void HostTable::Restore(HostRoom room) {
  const Settings s = settings_();
  room_ = std::move(room);
  winner_.clear();
  stopSent_ = Stop();
  joined_.clear();
  ready_.clear();
  for (const HostRoom::Seat& seat : room_.seats()) {
    Listing record;
    record.server = s.self;
    record.client = seat.address;
    record.clientName = seat.name;
    record.serverName = s.roomName;
    record.maxPlayers = s.maxPlayers;
    record.difficulty = s.difficulty;
    Add(joined_, record);
    if (seat.ready) Add(ready_, record);
  }
  ListsChanged();
}

void HostTable::Take(const std::string& from, const Join& join, const Message&) {
  if (!TakesJoins()) return;
  platform::log::Line("Client joined server From: " + from);
  // The lists are repeated from a join the room took; a refused one, or a repeat that changes
  // nothing, leaves the repetition as it was.
  if (!Seat(join)) return;
  routines_->StopAll(&repeats_);
  routines_->Start(&repeats_, RepeatLists(), "BroadcastClientLists");
}

platform::Routine HostTable::RepeatLists() {
  co_await platform::WaitSeconds(3);
  SendBothLists();
  if (!joined_.empty() && settings_().accepting) {
    routines_->Start(&repeats_, RepeatLists(), "BroadcastClientLists");
  }
}

void HostTable::Take(const std::string& from, const Ready& ready, const Message& m) {
  // A seat that was never given is never ready: it would be dealt a board and sent no card.
  if (room_.Holds(ready.word) == nullptr) {
    platform::log::Dropped(transport_->NameOf(m), from,
                           Contains(joined_, ready.listed.client) ? "the seat's token does not hold"
                                                                  : "not joined to this room");
    return;
  }
  // A copy of a ready already taken: the ready list goes to that phone alone, at its pace.
  if (Contains(ready_, ready.listed.client)) {
    SendList(ListPacer::kReady, ready.listed.client);
    return;
  }
  MarkReady(ready);
}

void HostTable::Take(const std::string& from, const Leave& leave, const Message& m) {
  const std::string& client = leave.listed.client;
  if (client == settings_().self) return;
  if (!room_.Leave(leave.word)) {
    if (Contains(joined_, client)) {
      platform::log::Dropped(transport_->NameOf(m), from, "the seat's token does not hold");
    }
    return;
  }
  Remove(joined_, client);
  Remove(ready_, client);
  ListsChanged();
  platform::log::Line("Client left server From: " + client);
  if (on.seatsChanged) on.seatsChanged();
  // The wait rooms show it gone; after the start the lists are not sent any more.
  if (settings_().accepting) SendBothLists();
}

// ---- The game --------------------------------------------------------------------------------

void HostTable::Deal(std::int32_t board, const std::string& client) {
  const Settings s = settings_();
  const Start start{room_.id(), board, s.difficulty, s.ways, round_};
  room_.SetPattern(rules::PatternFromNumber(s.ways.pattern).value_or(rules::Pattern::kFull));
  room_.Deal(client, board, boardCards ? boardCards(board) : rules::CardList());
  SendCopies(*routines_, &copies_, [this, start, client] { transport_->Send(client, start); },
             kRepeats, kStartRepeatGap);
  // The room's last lists may have been lost on their way to this seat, and the room no longer
  // repeats them: they come again with its deal, so that its table names everybody who plays.
  SendCopies(*routines_, &copies_, [this, client] {
    SendList(ListPacer::kJoined, client);
    SendList(ListPacer::kReady, client);
  }, kRepeats, kRepeatGap);
}

void HostTable::Call(const rules::CardList& calls, int copies) {
  const Calls sent{room_.id(), calls, round_};
  room_.TakeCalls(calls);
  SendCopies(*routines_, &copies_, [this, sent] { SendToAll(sent); }, copies, kRepeatGap);
}

void HostTable::Take(const std::string&, const Claim& claim, const Message&) { Judge(claim); }

void HostTable::ClaimOwn() {
  const std::string self = settings_().self;
  Claim own;
  own.listed.server = own.listed.client = self;
  own.word.address = self;
  if (const HostRoom::Seat* seat = room_.SeatOf(self)) own.word.token = seat->token;
  own.pattern = rules::Number(room_.pattern());
  Judge(own);
}

void HostTable::EndWithoutAWinner() {
  if (!winner_.empty()) return;
  platform::log::Line("The round is over with no winner");
  const std::string self = settings_().self;
  winner_ = self;
  stopSent_ = Stop{room_.id(), Listing(), std::nullopt, std::nullopt, round_};
  const Stop sent = stopSent_;
  SendCopies(*routines_, &copies_, [this, sent, self] { SendToAll(sent, self); }, kRepeats,
             kRepeatGap);
}

void HostTable::Judge(const Claim& claim) {
  // Only a player this room dealt a board to can end its game, and only once every card of that
  // board has been called. A phone that names the room's pattern played it; one that names none
  // (an older phone) played the full board, and is judged so.
  const std::string& client = claim.listed.client;
  const rules::Pattern judgedOn = claim.pattern == rules::Number(room_.pattern())
                                      ? room_.pattern()
                                      : rules::Pattern::kFull;
  const HostRoom::Verdict verdict = room_.Claim(claim.word, judgedOn);
  switch (verdict.kind) {
    case HostRoom::Verdict::kRefused:
      platform::log::Line("Claim refused from " + client + ": not dealt a board in this room");
      return;
    case HostRoom::Verdict::kMissing:
      platform::log::Line("A claim too early from " + client + ": " +
                          std::to_string(verdict.missing.size()) + " cards not called");
      if (client != settings_().self) {
        transport_->Send(client, ClaimMissing{room_.id(), verdict.missing, round_});
      }
      TellEarlyClaim(claim.listed);
      return;
    case HostRoom::Verdict::kOver:
    case HostRoom::Verdict::kWin:
      TakeWin(claim.listed);
      return;
  }
}

void HostTable::TakeWin(const Listing& claimant) {
  const std::string winner = claimant.client;
  if (!winner_.empty()) {
    // The game already ended: a copy of the first report changes nothing, and a later
    // claimant, which missed every copy of its stop, is sent that stop once more.
    if (winner != winner_ && winner != settings_().self) {
      platform::log::Line("A later win from " + winner + ": the game was already won");
      transport_->Send(winner, stopSent_);
    }
    return;
  }
  winner_ = winner;
  stopSent_ = Stop{room_.id(), claimant, std::nullopt, std::nullopt, round_};
  if (const HostRoom::Seat* seat = room_.SeatOf(winner); seat != nullptr && seat->board >= 0) {
    stopSent_.board = seat->board;
  }
  stopSent_.after = static_cast<std::int32_t>(room_.called().size());
  const Stop sent = stopSent_;
  SendCopies(*routines_, &copies_, [this, sent, winner] { SendToAll(sent, winner); }, kRepeats,
             kRepeatGap);
  CountWin(winner, claimant.clientName);
  if (on.won) on.won();
}

void HostTable::CountWin(const std::string& client, const std::string& claimedAs) {
  // The seat's name as the room lists it (the host's own claim names nobody).
  const HostRoom::Seat* seat = room_.SeatOf(client);
  const std::string name = seat != nullptr ? seat->name : claimedAs;
  const auto it = std::find_if(score_.begin(), score_.end(),
                               [&](const Score& s) { return s.client == client; });
  if (it == score_.end()) {
    score_.push_back(Score{client, name, 1});
  } else {
    ++it->wins;
    it->name = name;
  }
  // Most wins first; a tie in the order the seats first won.
  std::stable_sort(score_.begin(), score_.end(),
                   [](const Score& a, const Score& b) { return a.wins > b.wins; });
}

void HostTable::TellEarlyClaim(const Listing& claimant) {
  Listing told = claimant;
  if (const HostRoom::Seat* seat = room_.SeatOf(claimant.client)) told.clientName = seat->name;
  const EarlyClaimSeen seen{room_.id(), round_, told};
  const std::string but = claimant.client;
  SendCopies(*routines_, &copies_, [this, seen, but] { SendToAll(seen, but); }, kRepeats,
             kRepeatGap);
}

void HostTable::ClaimEarlyOwn() {
  if (!GameInProgress()) return;
  const Settings s = settings_();
  Listing own;
  own.server = own.client = s.self;
  own.clientName = s.name;
  TellEarlyClaim(own);
}

void HostTable::Take(const std::string& from, const EarlyClaim& claim, const Message&) {
  // Only a seat dealt a board in the game under way, whose board the calls do not cover yet,
  // claimed too early; the host says so once a copy of the word came.
  if (!GameInProgress()) return;
  const HostRoom::Seat* seat = room_.Holds(claim.word);
  if (seat == nullptr || seat->board < 0) {
    platform::log::Line("Early claim refused from " + from + ": not dealt a board in this room");
    return;
  }
  if (rules::Wins(seat->cards, room_.called(), room_.pattern())) {
    platform::log::Line("Early claim from " + from + ": its board is called; nothing told");
    return;
  }
  TellEarlyClaim(claim.listed);
}

bool HostTable::Rematch() {
  // Only a dealt game goes on to another (the scene offers it once that game is over).
  if (!Hosting() || !room_.dealt()) {
    platform::log::Line("No game over in this room: no other game");
    return false;
  }
  const Settings s = settings_();
  routines_->StopAll(&copies_);
  // Older phones cannot come back to a wait room: their seats go.
  std::vector<HostRoom::Seat> older;
  for (const HostRoom::Seat& seat : room_.seats()) {
    if (!seat.speaksTokens && seat.address != s.self) older.push_back(seat);
  }
  for (const HostRoom::Seat& seat : older) {
    room_.Leave(HostRoom::Word{seat.address, std::nullopt});
    Remove(joined_, seat.address);
    platform::log::Line("Client let go at the room's next game (it knows no other): " + seat.address);
  }
  room_.NewGame();
  winner_.clear();
  stopSent_ = Stop();
  ++round_;
  ready_.clear();
  ListsChanged();
  if (on.seatsChanged) on.seatsChanged();
  const Again again{room_.id(), round_, score_};
  SendCopies(*routines_, &copies_, [this, again, self = s.self] { SendToAll(again, self); },
             kRepeats, kRepeatGap);
  // The host's own seat is ready, as in a new room; the lists tell every wait room.
  HostRoom::Word word{s.self, std::string()};
  if (const HostRoom::Seat* own = room_.SeatOf(s.self)) word.token = own->token;
  const Listing* self = Find(joined_, s.self);
  if (self != nullptr) MarkReady(Ready{word, *self});
  SendBothLists();
  routines_->StopAll(&repeats_);
  routines_->Start(&repeats_, RepeatLists(), "BroadcastClientLists");
  return true;
}

void HostTable::Take(const std::string& from, const Resume& resume, const Message&) {
  const std::string& client = resume.listed.client;
  // The game of this room, under way or won already (the seat then hears it lost).
  if (!Hosting() || !room_.dealt() || resume.roomId != room_.id()) {
    platform::log::Line("Resume refused from " + client + ": not the game under way here");
    return;
  }
  // Where the seat sat until now: the token names it.
  std::string former;
  for (const HostRoom::Seat& s : room_.seats()) {
    if (resume.word.token && !resume.word.token->empty() && s.speaksTokens &&
        s.token == *resume.word.token) {
      former = s.address;
    }
  }
  const HostRoom::Seat* seat = room_.Resume(resume.word);
  if (seat == nullptr) {
    platform::log::Line("Resume refused from " + client + ": no seat dealt a board is its");
    return;
  }
  platform::log::Line("Client resumed its seat From: " + from);
  const bool wasReady = Contains(ready_, former) || seat->ready;
  if (former != client) {
    Remove(joined_, former);
    Remove(ready_, former);
  }
  Listing listed = resume.listed;
  listed.server = settings_().self;
  Put(joined_, listed);
  if (wasReady) Put(ready_, listed);
  ListsChanged();
  SendResumed(*seat, former, client);
  if (on.resumed) on.resumed(listed);
}

void HostTable::SendResumed(const HostRoom::Seat& seat, const std::string& former,
                            const std::string& to) {
  // The seat's start, then everything called so far; once the game is won, its stop too.
  const Settings s = settings_();
  const Start start{room_.id(), seat.board, s.difficulty, s.ways};
  const Calls calls{room_.id(), room_.called()};
  const bool lost = !winner_.empty() && winner_ != former && winner_ != to;
  const Stop stop = stopSent_;
  SendCopies(*routines_, &copies_, [this, start, calls, to, lost, stop] {
    transport_->Send(to, start);
    if (!calls.calls.empty()) transport_->Send(to, calls);
    if (lost) transport_->Send(to, stop);
  }, kRepeats, kStartRepeatGap);
}

// ---- The lists -------------------------------------------------------------------------------

void HostTable::SendToAll(const Message& message, const std::string& but) {
  // A copy: a send that ends in a fault must not leave the walk on a changed list.
  const std::vector<Listing> recipients = joined_;
  for (const Listing& r : recipients) {
    if (r.client != but) transport_->Send(r.client, message);
  }
}

void HostTable::SendBothLists() {
  SendList(ListPacer::kJoined);
  SendList(ListPacer::kReady);
}

void HostTable::SendList(ListPacer::List list, const std::string& to) {
  pacer_.Ask(list, to);
  if (pacer_.MayGo(list, Now())) {
    SendDueList(list);
  } else if (!pacing_) {
    pacing_ = true;
    routines_->Start(&paced_, SendListsInTurn(), "SendListsInTurn");
  }
}

void HostTable::SendListTo(ListPacer::List list, const std::string& to) {
  // Each seat's copy names the room, and gives that seat, alone, its token.
  const HostRoom::Seat* seat = room_.SeatOf(to);
  std::optional<std::string> token;
  if (seat != nullptr && seat->speaksTokens) token = seat->token;
  if (list == ListPacer::kJoined) {
    transport_->Send(to, JoinedList{room_.id(), joined_, token});
  } else {
    transport_->Send(to, ReadyList{room_.id(), ready_, token});
  }
}

void HostTable::SendDueList(ListPacer::List list) {
  const ListPacer::Due due = pacer_.Take(list, Now());
  const std::vector<Listing> recipients = joined_;
  if (due.everybody) {
    for (const Listing& r : recipients) SendListTo(list, r.client);
    return;
  }
  for (const std::string& to : due.some) {
    if (Contains(joined_, to)) SendListTo(list, to);
  }
}

platform::Routine HostTable::SendListsInTurn() {
  while (pacer_.pending()) {
    const std::int64_t now = Now();
    co_await platform::WaitSeconds(static_cast<double>(pacer_.NextTurn(now) - now) / 1e6);
    try {
      for (ListPacer::List list : {ListPacer::kJoined, ListPacer::kReady}) {
        if (pacer_.pending(list) && pacer_.MayGo(list, Now())) SendDueList(list);
      }
    } catch (...) {
      pacing_ = false;  // a send that faulted ends this run; the next list asked starts another
      throw;
    }
  }
  pacing_ = false;
}

}  // namespace room
