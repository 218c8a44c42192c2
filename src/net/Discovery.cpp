#include "net/Discovery.h"

#include <algorithm>
#include <utility>

#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "rules/Pattern.h"

using platform::Deref;
using platform::osc::Message;

// ---- Start-up ------------------------------------------------------------------------------

void Discovery::Start() {
  if (Transmitter == nullptr) Transmitter = gameObject()->GetComponent<platform::OscTransmitter>();
  if (Receiver == nullptr) Receiver = gameObject()->GetComponent<platform::OscReceiver>();

  platform::OscTransmitter& transmitter = Deref(Transmitter, "Transmitter");
  transmitter.autoConnect = false;
  transmitter.useBundle = false;
  transmitter.remotePort = SERVER_PORT;

  platform::OscReceiver& receiver = Deref(Receiver, "Receiver");
  auto bind = [this, &receiver](const char* address, void (Discovery::*handler)(const Message&)) {
    receiver.Bind(address, [this, handler](const Message& m) { (this->*handler)(m); });
  };
  bind(IS_SERVER_QUERY, &Discovery::ServerQueryHandler);
  bind(SERVER_JOIN, &Discovery::ServerJoinHandler);
  bind(SERVER_CLIENT_IS_READY, &Discovery::ClientIsReadyHandler);
  bind(SERVER_CLIENT_WON, &Discovery::ClientWonHandler);
  bind(CLIENT_SERVER_ON, &Discovery::AnswerPositiveServerHandler);
  bind(CLIENT_READY_LIST, &Discovery::ClientsReadyListHandler);
  bind(CLIENT_JOINED_LIST, &Discovery::ClientsJoinedListHandler);
  bind(CLIENT_GAME_START, &Discovery::ClientGameStartHandler);
  bind(CLIENT_GAME_PLAY_CARD, &Discovery::ClientCardPlayedHandler);
  bind(CLIENT_GAME_STOP, &Discovery::ClientGameStopHandler);
  bind(SERVER_LEAVE, &Discovery::ServerLeaveHandler);
  bind(CLIENT_ROOM_CLOSED, &Discovery::ClientRoomClosedHandler);
  bind(CLIENT_CLAIM_MISSING, &Discovery::ClaimMissingHandler);
  bind(SERVER_RESUME, &Discovery::ServerResumeHandler);

  DetectLocalIP();
  GetIPPrefix();
  // Sent datagrams leave from this phone's own address, the one its records name.
  transmitter.localAddress = localIP;
}

void Discovery::DetectLocalIP() {
  // An address given on the command line is this phone's address; nothing is looked up.
  if (!engine().pinnedAddress.empty()) {
    localIP = engine().pinnedAddress;
    return;
  }
  std::optional<std::vector<platform::InterfaceAddress>> addresses;
  if (hostAddresses) addresses = hostAddresses();
  if (!addresses) {
    platform::log::Line("Falla al localizar la IP local");
    return;
  }
  // The last IPv4 address of the list wins.
  for (const platform::InterfaceAddress& a : *addresses) {
    if (a.ipv4) localIP = a.address;
  }
}

void Discovery::GetIPPrefix() {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type dot = localIP.find(DOT, start);
    parts.push_back(localIP.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() != 4) return;
  localIPPrefix = parts[0] + DOT + parts[1] + DOT + parts[2] + DOT;
}

// ---- Wire format and sending -----------------------------------------------------------------

Message Discovery::EncodeMessage(const std::string& address, const ToFrom& record) {
  return Message{address, {{'s', tofrom::ToJson(record)}}, {}};
}

Message Discovery::EncodeMessage(const std::string& address, const ToFromArrayWrapper& record) {
  return Message{address, {{'s', tofrom::ToJson(record)}}, {}};
}

std::optional<ToFrom> Discovery::DecodeMessage(const Message& message) {
  const std::string* text = message.FirstText();
  std::optional<ToFrom> record = text ? tofrom::ReadToFrom(*text) : std::nullopt;
  if (!record) {
    platform::log::Dropped(message.address, message.source, "its argument is not a JSON record");
  }
  return record;
}

std::optional<ToFromArrayWrapper> Discovery::DecodeMessageArray(const Message& message) {
  const std::string* text = message.FirstText();
  std::optional<ToFromArrayWrapper> wrapper = text ? tofrom::ReadWrapper(*text) : std::nullopt;
  if (!wrapper) {
    platform::log::Dropped(message.address, message.source,
                           "its argument is not a JSON list of records");
  }
  return wrapper;
}

void Discovery::SendOSCMessage(Message message, const std::string& address,
                               const std::string& recipient) {
  // The transmitter keeps no socket: each send opens its own, bound to this phone's address,
  // sends one datagram to (recipient, SERVER_PORT) and closes it.
  platform::OscTransmitter& transmitter = Deref(Transmitter, "Transmitter");
  transmitter.remoteHost = recipient;
  transmitter.remotePort = SERVER_PORT;
  message.address = address;
  transmitter.Send(message);
}

void Discovery::SendOSCMessage(const ToFrom& record, const std::string& address,
                               const std::string& recipient) {
  SendOSCMessage(EncodeMessage(address, record), address, recipient);
}

void Discovery::SendOSCMessage(const ToFromArrayWrapper& record, const std::string& address,
                               const std::string& recipient) {
  SendOSCMessage(EncodeMessage(address, record), address, recipient);
}

void Discovery::BroadcastOSCMsg2Clients(const ToFrom& msg, const std::string& address) {
  // Copy: a send that ends in a fault must not leave the walk on a changed list.
  const std::vector<ToFrom> recipients = clients;
  for (const ToFrom& r : recipients) SendOSCMessage(msg, address, r.client);
}

void Discovery::BroadcastOSCMsg2Clients(const ToFromArrayWrapper& msg,
                                        const std::string& address) {
  const std::vector<ToFrom> recipients = clients;
  for (const ToFrom& r : recipients) SendOSCMessage(SeatCopy(msg, r.client), address, r.client);
}

ToFromArrayWrapper Discovery::SeatCopy(const ToFromArrayWrapper& msg,
                                       const std::string& recipient) const {
  // Each seat's copy names the room, and gives that seat, alone, its token.
  ToFromArrayWrapper copy = msg;
  copy.room = hostRoom.id();
  for (ToFrom& e : copy.elements) {
    e = ListedRecord(e);
    const room::HostRoom::Seat* seat = hostRoom.SeatOf(e.client);
    if (e.client == recipient && seat != nullptr && seat->speaksTokens) e.seat = seat->token;
  }
  return copy;
}

void Discovery::BroadcastList(const Registry& list, const std::string& address) {
  BroadcastOSCMsg2Clients(ToFromArrayWrapper{list.records(), {}}, address);
}

room::HostRoom::Word Discovery::WordOf(const ToFrom& record) {
  return room::HostRoom::Word{record.client, record.seat};
}

ToFrom Discovery::ListedRecord(const ToFrom& record) {
  ToFrom listed = record;
  listed.room.clear();
  listed.seat.reset();
  listed.missing.clear();
  listed.playing = false;
  listed.pattern = 0;
  listed.quickRound = false;
  listed.noHelps = false;
  return listed;
}

ToFrom Discovery::FromThisRoom(ToFrom record) const {
  record.room = hostRoom.id();
  return record;
}

void Discovery::BroadcastOSCMsg2ClientsBut(const ToFrom& msg, const std::string& address,
                                           const std::string& but) {
  const std::vector<ToFrom> recipients = clients;
  for (const ToFrom& r : recipients) {
    if (r.client != but) SendOSCMessage(msg, address, r.client);
  }
}

std::optional<ToFrom> Discovery::RecordFromItsSender(const Message& message,
                                                     std::string ToFrom::*named) {
  std::optional<ToFrom> record = DecodeMessage(message);
  if (record && (*record).*named != message.source) {
    platform::log::Dropped(message.address, message.source, "it names ", (*record).*named);
    return std::nullopt;
  }
  return record;
}

bool Discovery::FromOwnRoom(const Message& message, const std::string& id) const {
  // This phone's own word counts while it hosts a room, and only for that room: a host that
  // closed its room drops the lists it had sent itself before.
  if (message.source == localIP && Hosting()) {
    if (id == hostRoom.id()) return true;
  } else if (!joinedServerIP.empty() && playerSeat.FromRoom(message.source, id)) {
    return true;
  }
  platform::log::Dropped(message.address, message.source, "not from this phone or its room");
  return false;
}

// ---- Discovery -------------------------------------------------------------------------------

void Discovery::ForgetServers() {
  servers.Clear();
  answeredThisScan.clear();
}

void Discovery::DiscoverServers() {
  // The rooms that did not answer the scan that ends here go; the others keep their rows.
  std::vector<std::string> gone;
  for (const ToFrom& room : servers) {
    if (std::find(answeredThisScan.begin(), answeredThisScan.end(), room.server) ==
        answeredThisScan.end()) {
      gone.push_back(room.server);
    }
  }
  for (const std::string& server : gone) servers.Remove(server);
  answeredThisScan.clear();
  OnServersUpdate.Invoke();

  // On a machine held to loopback, a scan from an address that was not pinned would sweep a
  // real subnet: it does not go out.
  const bool pinned = !engine().pinnedAddress.empty() && engine().pinnedAddress == localIP;
  if (!engine().network().MayScanFrom(localIP, pinned)) {
    platform::log::Line("Loopback-only: no scan from the unpinned address " + localIP);
    return;
  }
  for (int i = 1; i <= 254; ++i) {
    const std::string address = localIPPrefix + std::to_string(i);
    if (address == localIP) continue;
    ToFrom query(address, localIP);
    query.clientName = clientName;
    query.playing = true;  // this phone lists rooms whose game is under way
    SendOSCMessage(query, IS_SERVER_QUERY, address);
  }
}

void Discovery::ServerQueryHandler(const Message& message) {
  // A won game is still listed: a phone back from the dead takes its seat and hears it lost.
  if (!IsServing && !SeatsToTakeBack()) return;
  std::optional<ToFrom> record = RecordFromItsSender(message, &ToFrom::client);
  if (!record) return;
  // A room whose game is under way answers only a phone that lists such rooms: an older one
  // would offer a join that no host takes.
  const bool inGame = !IsServing;
  if (inGame && !record->playing) return;
  platform::log::Line("Server Query From: " + record->client);
  record->serverName = serverName;
  record->maxPlayers = maxPlayers;
  record->difficulty = difficulty;
  record->usedSeats = static_cast<std::int32_t>(clients.size());
  // Our own keys of the asker's record are not echoed; the room's id is told.
  *record = ListedRecord(*record);
  if (Hosting()) record->room = hostRoom.id();
  record->playing = inGame;
  TellTheRoomsWays(*record);
  SendOSCMessage(*record, CLIENT_SERVER_ON, record->client);
}

void Discovery::AnswerPositiveServerHandler(const Message& message) {
  std::optional<ToFrom> record = RecordFromItsSender(message, &ToFrom::server);
  if (!record) return;
  platform::log::Line("Server On response: " + record->server);
  if (std::find(answeredThisScan.begin(), answeredThisScan.end(), record->server) ==
      answeredThisScan.end()) {
    answeredThisScan.push_back(record->server);
  }
  // The latest answer holds the room's seats; an answer that changes nothing raises nothing.
  const ToFrom* known = servers.Find(record->server);
  if (known != nullptr && *known == *record) return;
  servers.Put(*record);
  OnServersUpdate.Invoke();
}

// ---- Host side -------------------------------------------------------------------------------

bool Discovery::JoinServer(const ToFrom& data) {
  hostRoom.SetCapacity(maxPlayers);
  // Where the seat sat before, if this is a phone of ours coming back to it from a new address.
  const room::HostRoom::Seat* before =
      data.seat && !data.seat->empty() ? hostRoom.Holds(WordOf(data)) : nullptr;
  const std::string formerAddress = before != nullptr ? before->address : data.client;
  switch (hostRoom.Join(WordOf(data), data.clientName)) {
    case room::HostRoom::Joined::kRefused:
      platform::log::Line("Join refused from " + data.client + ": the seat it names is not its");
      return false;
    case room::HostRoom::Joined::kFull:
      return false;
    case room::HostRoom::Joined::kRepeat:
      // A copy of a join already taken (its answer may have been lost): the lists go to that
      // phone alone, at their pace; nothing changes for the others.
      if (const ToFrom* listed = clients.Find(data.client); listed && *listed == ListedRecord(data)) {
        SendList(ListPacer::kJoined, data.client);
        SendList(ListPacer::kReady, data.client);
        return false;
      }
      [[fallthrough]];
    case room::HostRoom::Joined::kAgain:
      // A player joining again (relaunched, or its lists lost) starts over: not ready until it
      // says so again, and told its seat at once.
      if (formerAddress != data.client) clients.Remove(formerAddress);
      clientsThatAreReady.Remove(formerAddress);
      clients.Put(ListedRecord(data));
      BroadcastBothLists();
      return true;
    case room::HostRoom::Joined::kSeated:
      clients.Add(ListedRecord(data));
      OnClientsUpdate.Invoke();
      SendList(ListPacer::kJoined);
      return true;
  }
  return false;
}

void Discovery::RegisterServerAsClient() {
  // A new room: a new id, so that nothing said in an earlier one counts here.
  hostRoom = room::HostRoom(room::NewToken(), maxPlayers);
  winnerIP.clear();
  ToFrom self(localIP, localIP);
  self.maxPlayers = maxPlayers;
  self.difficulty = difficulty;
  self.clientName = clientName;
  self.serverName = serverName;
  self.seat = "";
  JoinServer(self);
  if (const room::HostRoom::Seat* own = hostRoom.SeatOf(localIP)) self.seat = own->token;
  RegisterClientAsReady(self);
}

void Discovery::RegisterClientAsReady(const ToFrom& data) {
  if (clientsThatAreReady.Contains(data.client)) return;
  if (!hostRoom.Ready(WordOf(data))) {
    platform::log::Line("Ready refused from " + data.client + ": no seat of this room is its");
    return;
  }
  clientsThatAreReady.Add(ListedRecord(data));
  OnClientReady.Invoke(data);
  SendList(ListPacer::kReady);
}

void Discovery::ClearClientLists() {
  clients.Clear();
  clientsThatAreReady.Clear();
  hostRoom = room::HostRoom();
  pacer_.Forget();
}

void Discovery::CloseRoom() {
  BroadcastOSCMsg2ClientsBut(FromThisRoom(ToFrom()), CLIENT_ROOM_CLOSED, localIP);
  ClearClientLists();
}

void Discovery::ServerJoinHandler(const Message& message) {
  if (!IsServing || !IsAcceptingClients) return;
  std::optional<ToFrom> record = RecordFromItsSender(message, &ToFrom::client);
  if (!record) return;
  platform::log::Line("Client joined server From: " + record->client);
  // The lists are repeated from a join the room took; a refused one, or a repeat that changes
  // nothing, leaves the repetition as it was.
  if (!JoinServer(*record)) return;
  StopAllCoroutines();
  StartCoroutine(BroadcastClientLists(), "BroadcastClientLists");
}

void Discovery::BroadcastBothLists() {
  SendList(ListPacer::kJoined);
  SendList(ListPacer::kReady);
}

void Discovery::SendList(ListPacer::List list, const std::string& to) {
  pacer_.Ask(list, to);
  if (pacer_.MayGo(list, engine().clock().timeMicros())) {
    SendDueList(list);
  } else if (!pacing_) {
    pacing_ = true;
    scene().routines().Start(&paced_, SendListsInTurn(), "SendListsInTurn");
  }
}

void Discovery::SendDueList(ListPacer::List list) {
  const ListPacer::Due due = pacer_.Take(list, engine().clock().timeMicros());
  const Registry& registry = list == ListPacer::kJoined ? clients : clientsThatAreReady;
  const char* address = list == ListPacer::kJoined ? CLIENT_JOINED_LIST : CLIENT_READY_LIST;
  if (due.everybody) {
    BroadcastList(registry, address);
    return;
  }
  const ToFromArrayWrapper whole{registry.records(), {}};
  for (const std::string& to : due.some) {
    if (clients.Contains(to)) SendOSCMessage(SeatCopy(whole, to), address, to);
  }
}

platform::Routine Discovery::SendListsInTurn() {
  while (pacer_.pending()) {
    const std::int64_t now = engine().clock().timeMicros();
    co_await platform::WaitSeconds(static_cast<double>(pacer_.NextTurn(now) - now) / 1e6);
    try {
      for (ListPacer::List list : {ListPacer::kJoined, ListPacer::kReady}) {
        if (pacer_.pending(list) && pacer_.MayGo(list, engine().clock().timeMicros())) {
          SendDueList(list);
        }
      }
    } catch (...) {
      pacing_ = false;  // a send that faulted ends this run; the next list asked starts another
      throw;
    }
  }
  pacing_ = false;
}

platform::Routine Discovery::BroadcastClientLists() {
  co_await platform::WaitSeconds(3);
  BroadcastBothLists();
  if (!clients.empty() && IsAcceptingClients) {
    StartCoroutine(BroadcastClientLists(), "BroadcastClientLists");
  }
}

void Discovery::ClientIsReadyHandler(const Message& message) {
  std::optional<ToFrom> record = RecordFromItsSender(message, &ToFrom::client);
  if (!record) return;
  // A seat that was never given is never ready: it would be dealt a board and sent no card.
  if (hostRoom.Holds(WordOf(*record)) == nullptr) {
    platform::log::Dropped(message.address, message.source,
                           clients.Contains(record->client) ? "the seat's token does not hold"
                                                            : "not joined to this room");
    return;
  }
  // A copy of a ready already taken: the ready list goes to that phone alone, at its pace.
  if (clientsThatAreReady.Contains(record->client)) {
    SendList(ListPacer::kReady, record->client);
    return;
  }
  RegisterClientAsReady(*record);
}

void Discovery::ServerLeaveHandler(const Message& message) {
  std::optional<ToFrom> record = RecordFromItsSender(message, &ToFrom::client);
  if (!record || record->client == localIP) return;
  if (!hostRoom.Leave(WordOf(*record))) {
    if (clients.Contains(record->client)) {
      platform::log::Dropped(message.address, message.source, "the seat's token does not hold");
    }
    return;
  }
  clients.Remove(record->client);
  clientsThatAreReady.Remove(record->client);
  platform::log::Line("Client left server From: " + record->client);
  OnClientsUpdate.Invoke();
  // The wait rooms show it gone; after the start the lists are not sent any more.
  if (IsAcceptingClients) BroadcastBothLists();
}

void Discovery::ClientWonHandler(const Message& message) {
  std::optional<ToFrom> winner = RecordFromItsSender(message, &ToFrom::client);
  if (!winner) return;
  JudgeClaim(*winner);
}

void Discovery::TellTheRoomsWays(ToFrom& record) const {
  record.pattern = roomPattern;
  record.quickRound = roomQuickRound;
  record.noHelps = roomNoHelps;
}

void Discovery::JudgeClaim(const ToFrom& claim) {
  // Only a player this room dealt a board to can end its game, and only once every card of that
  // board has been called.
  // A phone that says the room's pattern played it; one that says none (an older phone) played
  // the full board, and is judged so.
  const rules::Pattern judgedOn = claim.pattern == rules::Number(hostRoom.pattern())
                                      ? hostRoom.pattern()
                                      : rules::Pattern::kFull;
  const room::HostRoom::Verdict verdict = hostRoom.Claim(WordOf(claim), judgedOn);
  switch (verdict.kind) {
    case room::HostRoom::Verdict::kRefused:
      platform::log::Line("Claim refused from " + claim.client + ": not dealt a board in this room");
      return;
    case room::HostRoom::Verdict::kMissing: {
      platform::log::Line("A claim too early from " + claim.client + ": " +
                          std::to_string(verdict.missing.size()) + " cards not called");
      ToFrom missing = FromThisRoom(ToFrom(localIP, claim.client));
      missing.missing = verdict.missing;
      if (claim.client != localIP) SendOSCMessage(missing, CLIENT_CLAIM_MISSING, claim.client);
      return;
    }
    case room::HostRoom::Verdict::kOver:
    case room::HostRoom::Verdict::kWin:
      TakeWin(ListedRecord(claim), claim.client);
      return;
  }
}

void Discovery::TakeWin(const ToFrom& stop, const std::string& winner) {
  if (!winnerIP.empty()) {
    // The game already ended: a copy of the first report changes nothing, and a later
    // claimant, which missed every copy of its stop, is sent that stop once more.
    if (winner != winnerIP && winner != localIP) {
      platform::log::Line("A later win from " + winner + ": the game was already won");
      SendOSCMessage(stopSent, CLIENT_GAME_STOP, winner);
    }
    return;
  }
  winnerIP = winner;
  stopSent = FromThisRoom(stop);
  const ToFrom sent = stopSent;
  SendCopies([this, sent, winner] { BroadcastOSCMsg2ClientsBut(sent, CLIENT_GAME_STOP, winner); },
             kRepeats, kRepeatGap);
  OnClientWon.Invoke();
}

void Discovery::EndWithoutAWinner() {
  if (!winnerIP.empty()) return;
  platform::log::Line("The round is over with no winner");
  winnerIP = localIP;
  stopSent = FromThisRoom(ToFrom());
  const ToFrom sent = stopSent;
  SendCopies([this, sent] { BroadcastOSCMsg2ClientsBut(sent, CLIENT_GAME_STOP, localIP); },
             kRepeats, kRepeatGap);
}

void Discovery::SendCopies(std::function<void()> send, int copies, double gap) {
  send();
  if (copies > 1) {
    scene().routines().Start(&copies_, SendLaterCopies(std::move(send), copies, gap),
                             "SendLaterCopies");
  }
}

platform::Routine Discovery::SendLaterCopies(std::function<void()> send, int copies,
                                             double gap) {
  for (int copy = 1; copy < copies; ++copy) {
    co_await platform::WaitSeconds(gap);
    send();
  }
}

void Discovery::SendStart2Client(std::int32_t board, const std::string& client) {
  ToFrom start = FromThisRoom(ToFrom());
  start.playSet = board;
  start.difficulty = difficulty;
  TellTheRoomsWays(start);
  hostRoom.SetPattern(rules::PatternFromNumber(roomPattern).value_or(rules::Pattern::kFull));
  hostRoom.Deal(client, board, boardCards ? boardCards(board) : rules::CardList());
  SendCopies([this, start, client] { SendOSCMessage(start, CLIENT_GAME_START, client); },
             kRepeats, kStartRepeatGap);
}

void Discovery::SendCard2Clients(const std::vector<std::int32_t>& playedCards, int copies) {
  ToFrom card = FromThisRoom(ToFrom());
  card.playedCards = playedCards;
  hostRoom.TakeCalls(playedCards);
  SendCopies([this, card] { BroadcastOSCMsg2Clients(card, CLIENT_GAME_PLAY_CARD); }, copies,
             kRepeatGap);
}

// ---- Player side -----------------------------------------------------------------------------

namespace {

const ToFrom& StoredRoom(const Registry& rooms, const std::string& server) {
  const ToFrom* room = rooms.Find(server);
  if (room == nullptr) throw platform::Fault("no room found at " + server);
  return *room;
}

bool Names(const std::vector<ToFrom>& list, const std::string& client) {
  return std::any_of(list.begin(), list.end(), [&](const ToFrom& r) { return r.client == client; });
}

}  // namespace

// What this phone says of its seat in the room at `server`: the room's record as its answer
// told it, and the seat's token (empty until the room gave one: it asks for a seat).
ToFrom Discovery::SeatRecord(const std::string& server) const {
  ToFrom record = ListedRecord(StoredRoom(servers, server));
  record.seat = playerSeat.room == server ? playerSeat.token : std::string();
  return record;
}

// A join and a ready go out again until a list of the room names this phone (seated, ready),
// and no more once it left: a lost one would turn the player away from a room with seats, or
// leave it unready. A copy that the host takes after its answer changes nothing it keeps. Each
// copy says what this phone knows of its seat when it goes.
void Discovery::SendJoin2ServerMsg(const std::string& server) {
  const ToFrom& room = StoredRoom(servers, server);
  // A room with another id than the one this phone sat in is another room: a seat starts anew.
  if (playerSeat.room != server || playerSeat.roomId != room.room) {
    playerSeat = room::PlayerSeat{server, room.room, {}, false};
  }
  joinedServerIP = server;
  seated_ = false;
  SendCopies([this, server] {
    if (joinedServerIP == server && !seated_) {
      SendOSCMessage(SeatRecord(server), SERVER_JOIN, server);
    }
  }, kRepeats, kRepeatGap);
}

void Discovery::SendReady2ServerMsg(const std::string& server) {
  StoredRoom(servers, server);  // a room this phone never found ends the operation here
  joinedServerIP = server;
  playerSeat.readySent = true;
  readied_ = false;
  SendCopies([this, server] {
    if (joinedServerIP == server && !readied_) {
      SendOSCMessage(SeatRecord(server), SERVER_CLIENT_IS_READY, server);
    }
  }, kRepeats, kRepeatGap);
}

void Discovery::SendWon2ServerMsg(const std::string& server) {
  if (Hosting()) {
    // This phone hosts the room: it judges its own claim as any other, and ends the game itself,
    // unless a player's win came first.
    ToFrom own(localIP, localIP);
    if (const room::HostRoom::Seat* seat = hostRoom.SeatOf(localIP)) own.seat = seat->token;
    own.pattern = playedPattern;
    JudgeClaim(own);
    return;
  }
  ToFrom room = SeatRecord(server);
  room.pattern = playedPattern;
  SendCopies([this, room, server] { SendOSCMessage(room, SERVER_CLIENT_WON, server); }, kRepeats,
             kRepeatGap);
}

void Discovery::LeaveServer() {
  if (joinedServerIP.empty()) return;
  const std::string server = std::exchange(joinedServerIP, std::string());
  if (server == localIP) return;
  // The record as for a ready; a room that a later scan no longer found still hears of it.
  ToFrom leaving(server, localIP);
  leaving.clientName = clientName;
  if (servers.Contains(server)) leaving = SeatRecord(server);
  if (playerSeat.room == server && !playerSeat.token.empty()) leaving.seat = playerSeat.token;
  playerSeat = room::PlayerSeat{};
  SendOSCMessage(leaving, SERVER_LEAVE, server);
}

void Discovery::ClientsJoinedListHandler(const Message& message) {
  std::optional<ToFromArrayWrapper> w = DecodeMessageArray(message);
  if (!w) return;
  // The answer this phone joined from may be older than the room: until the room seats this
  // phone, the first list from its address that gives it a seat tells the room's id.
  const auto own = std::find_if(w->elements.begin(), w->elements.end(), [&](const ToFrom& e) {
    return e.client == localIP && e.seat && !e.seat->empty();
  });
  const bool fromTheRoom =
      !joinedServerIP.empty() && message.source == playerSeat.room && message.source != localIP;
  if (own != w->elements.end() && fromTheRoom && playerSeat.token.empty()) {
    playerSeat.roomId = w->room;
  }
  if (!FromOwnRoom(message, w->room)) return;
  // The room names this phone's seat by its token in this phone's own copy of the list.
  if (own != w->elements.end() && fromTheRoom) playerSeat.token = *own->seat;
  seated_ = seated_ || Names(w->elements, localIP);
  OnClientJoinedList.Invoke(w->elements);
}

void Discovery::ClientsReadyListHandler(const Message& message) {
  std::optional<ToFromArrayWrapper> w = DecodeMessageArray(message);
  if (!w || !FromOwnRoom(message, w->room)) return;
  readied_ = readied_ || Names(w->elements, localIP);
  OnClientReadyList.Invoke(w->elements);
}

void Discovery::ClientGameStartHandler(const Message& message) {
  std::optional<ToFrom> r = DecodeMessage(message);
  if (!r || !FromOwnRoom(message, r->room)) return;
  // A board is dealt only to a seat that said it was ready: a start replayed to a phone that
  // never did is no deal of this room's.
  if (message.source != localIP && !playerSeat.readySent) {
    platform::log::Dropped(message.address, message.source, "this phone never said it was ready");
    return;
  }
  resumeAnswered_ = true;
  playedPattern = rules::PatternFromNumber(r->pattern) ? r->pattern : 0;
  OnClientGameStart.Invoke(*r);
}

void Discovery::ClientCardPlayedHandler(const Message& message) {
  std::optional<ToFrom> r = DecodeMessage(message);
  if (!r || !FromOwnRoom(message, r->room)) return;
  OnClientGamePlayCard.Invoke(*r);
}

void Discovery::ClientGameStopHandler(const Message& message) {
  // The record is read only for the room it speaks for; one that is not a record speaks for none.
  const std::string* text = message.FirstText();
  const std::optional<ToFrom> r = text ? tofrom::ReadToFrom(*text) : std::nullopt;
  // A host ends its own game when it takes a win: a stop that comes to it is none of its room's.
  if (message.source == localIP || Hosting()) {
    platform::log::Dropped(message.address, message.source, "a host takes no stop");
    return;
  }
  if (!FromOwnRoom(message, r ? r->room : std::string())) return;
  OnGameStop.Invoke();
}

void Discovery::ClientRoomClosedHandler(const Message& message) {
  // Only the room this phone joined can say it is gone; a host never tells itself.
  const std::string* text = message.FirstText();
  const std::optional<ToFrom> r = text ? tofrom::ReadToFrom(*text) : std::nullopt;
  if (joinedServerIP.empty() || joinedServerIP == localIP ||
      !playerSeat.FromRoom(message.source, r ? r->room : std::string())) {
    platform::log::Dropped(message.address, message.source, "not the room this phone joined");
    return;
  }
  OnRoomClosed.Invoke();
}

void Discovery::ClaimMissingHandler(const Message& message) {
  std::optional<ToFrom> r = DecodeMessage(message);
  if (!r || joinedServerIP.empty() || !playerSeat.FromRoom(message.source, r->room) ||
      playerSeat.roomId.empty()) {
    if (r) platform::log::Dropped(message.address, message.source, "not the room this phone joined");
    return;
  }
  OnClaimMissing.Invoke(*r);
}
