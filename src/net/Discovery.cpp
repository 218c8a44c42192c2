#include "net/Discovery.h"

#include <algorithm>
#include <utility>

#include "net/RoomCodec.h"
#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "rules/Pattern.h"

using platform::Deref;
using platform::osc::Message;

// ---- Start-up ------------------------------------------------------------------------------

Discovery::Discovery()
    : host_([this] {
        return room::HostTable::Settings{localIP,    clientName, serverName,         maxPlayers,
                                         difficulty, IsServing,  IsAcceptingClients,
                                         room::Ways{roomPattern, roomQuickRound, roomNoHelps}};
      }),
      player_(localIP, [this](const std::string& server) {
        const ToFrom* found = servers.Find(server);
        return found ? std::optional<room::PlayerTable::Found>({roomwire::ListingOf(*found), found->room})
                     : std::nullopt;
      }) {
  host_.boardCards = [this](std::int32_t board) {
    return boardCards ? boardCards(board) : rules::CardList();
  };
  host_.on.listsChanged = [this] { CopyLists(); };
  host_.on.seatsChanged = [this] { OnClientsUpdate.Invoke(); };
  host_.on.ready = [this](const room::Ready& r) { OnClientReady.Invoke(roomwire::RecordOf(r)); };
  host_.on.won = [this] { OnClientWon.Invoke(); };
  host_.on.resumed = [this](const room::Listing& l) {
    OnClientResumed.Invoke(roomwire::RecordOf(l));
  };
  player_.on.joinedList = [this](const room::JoinedList& list) {
    lastJoined_ = list.seats;
    OnClientJoinedList.Invoke(roomwire::ElementsOf(list.seats, list.token, localIP));
  };
  player_.on.readyList = [this](const room::ReadyList& list) {
    OnClientReadyList.Invoke(roomwire::ElementsOf(list.seats, list.token, localIP));
  };
  player_.on.start = [this](const room::Start& m) { OnClientGameStart.Invoke(roomwire::RecordOf(m)); };
  player_.on.calls = [this](const room::Calls& m) {
    OnClientGamePlayCard.Invoke(roomwire::RecordOf(m));
  };
  player_.on.stop = [this](const room::Stop& stop) {
    lastStop_ = stop;
    OnGameStop.Invoke();
  };
  player_.on.closedBy = [this](const room::Closed& m) {
    closedBy_ = m.hostName;
    closedByHost_ = true;
  };
  player_.on.closed = [this] { OnRoomClosed.Invoke(); };
  player_.on.earlyClaim = [this](const room::EarlyClaimSeen& m) {
    OnEarlyClaim.Invoke(roomwire::RecordOf(m.claimant));
  };
  player_.on.again = [this](const room::Again& m) {
    lastScore_ = m.score;
    std::vector<ToFrom> score;
    for (const room::Score& s : m.score) {
      ToFrom r;
      r.client = s.client;
      r.clientName = s.name;
      r.wins = s.wins;
      score.push_back(r);
    }
    OnRoomAgain.Invoke(score);
  };
  player_.on.claimMissing = [this](const room::ClaimMissing& m) {
    OnClaimMissing.Invoke(roomwire::RecordOf(m, player_.seat().room, localIP));
  };
}

std::vector<room::Score> Discovery::Score() const {
  return Hosting() ? host_.score() : lastScore_;
}

std::string Discovery::RoomHostName() const {
  if (Hosting()) return clientName;
  if (!closedBy_.empty()) return closedBy_;
  for (const room::Listing& l : lastJoined_) {
    if (!l.client.empty() && l.client == player_.seat().room) return l.clientName;
  }
  return "";
}

bool Discovery::Rematch() {
  if (!Host().Rematch()) return false;
  return true;
}

void Discovery::SendEarlyClaim(const std::string& server) {
  if (Hosting()) {
    Host().ClaimEarlyOwn();
    return;
  }
  if (server.empty()) return;
  Player().ClaimEarly(server);
}

Discovery::Winner Discovery::LastWinner() const {
  const bool hosting = Hosting() && !host_.stopSent().winner.client.empty();
  const room::Stop& stop = hosting ? host_.stopSent() : lastStop_;
  Winner w;
  w.name = stop.winner.clientName;
  w.named = !stop.winner.client.empty();
  if (w.name.empty()) {
    // The host's own win: its name as its room lists it.
    const std::string& hostAddress = hosting ? localIP : player_.seat().room;
    const std::vector<room::Listing>& listed = hosting ? host_.joined() : lastJoined_;
    for (const room::Listing& l : listed) {
      if (l.client == hostAddress) w.name = l.clientName;
    }
    if (w.name.empty() && hosting) w.name = clientName;
  }
  if (stop.board) w.board = *stop.board;
  if (stop.after) w.after = *stop.after;
  return w;
}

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
  bind(CLIENT_SERVER_ON, &Discovery::AnswerPositiveServerHandler);
  for (const char* address :
       {SERVER_JOIN, SERVER_CLIENT_IS_READY, SERVER_CLIENT_WON, SERVER_LEAVE, SERVER_RESUME,
        CLIENT_JOINED_LIST, CLIENT_READY_LIST, CLIENT_GAME_START, CLIENT_GAME_PLAY_CARD,
        CLIENT_GAME_STOP, CLIENT_ROOM_CLOSED, CLIENT_CLAIM_MISSING, SERVER_CLAIM_EARLY,
        CLIENT_CLAIM_EARLY, CLIENT_ROOM_AGAIN}) {
    bind(address, &Discovery::RoomMessageHandler);
  }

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

void Discovery::Send(const std::string& to, const room::Message& message) {
  if ((theirs_ && theirs_(to)) || room::IsBrowserSeat(to)) {
    // A seat that sits elsewhere is never a datagram's destination; once its transport is gone
    // (the room's web table closed, or not opened again in a room taken up after a restart),
    // what is said to it is lost.
    if (elsewhere_ != nullptr) {
      elsewhere_->Send(to, message);
    } else {
      platform::log::Line("Not sent to " + to + ": its seats are gone");
    }
    return;
  }
  Message encoded = roomwire::Encode(message, localIP, to);
  const std::string address = encoded.address;
  SendOSCMessage(std::move(encoded), address, to);
}

std::string Discovery::NameOf(const room::Message& message) const {
  return roomwire::AddressOf(message);
}

void Discovery::RoomMessageHandler(const Message& message) {
  // A phone that takes no join does not read one.
  if (message.address == SERVER_JOIN && !Host().TakesJoins()) return;
  AttachTables();
  std::optional<room::Message> typed = roomwire::Decode(message, localIP);
  if (typed) Deliver(message.source, *typed);
}

void Discovery::SeatElsewhere(room::Transport* seats, std::function<bool(const std::string&)> theirs,
                              std::int32_t mostSeats) {
  elsewhere_ = seats;
  if (theirs) theirs_ = std::move(theirs);
  if (seats == nullptr) return;
  AttachTables();
  host_.SeatOnTop(theirs_, mostSeats);
  seats->Subscribe([this](const std::string& from, const room::Message& m) { host_.Receive(from, m); });
}

// ---- The tables ------------------------------------------------------------------------------

void Discovery::AttachTables() {
  if (host_.attached()) return;
  host_.Attach(*this, scene().routines());
  player_.Attach(*this, scene().routines(), &host_);
}

room::HostTable& Discovery::Host() {
  AttachTables();
  return host_;
}

room::PlayerTable& Discovery::Player() {
  AttachTables();
  return player_;
}

void Discovery::CopyLists() {
  clients.Clear();
  for (const room::Listing& l : host_.joined()) clients.Add(roomwire::RecordOf(l));
  clientsThatAreReady.Clear();
  for (const room::Listing& l : host_.ready()) clientsThatAreReady.Add(roomwire::RecordOf(l));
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
  // The seats the room's size counts: a phone that finds it sees room to join while it has.
  record->usedSeats = static_cast<std::int32_t>(std::count_if(
      clients.begin(), clients.end(), [&](const ToFrom& c) { return !(theirs_ && theirs_(c.client)); }));
  // Our own keys of the asker's record are not echoed; the room's id is told.
  *record = roomwire::RecordOf(roomwire::ListingOf(*record));
  if (Hosting()) record->room = host_.room().id();
  record->playing = inGame;
  // How the room's next game is won and played (keys an older phone ignores).
  roomwire::WithWays(*record, room::Ways{roomPattern, roomQuickRound, roomNoHelps});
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

namespace {

room::HostRoom::Word WordOf(const ToFrom& record) { return {record.client, record.seat}; }

}  // namespace

bool Discovery::JoinServer(const ToFrom& data) {
  return Host().Seat(room::Join{WordOf(data), roomwire::ListingOf(data)});
}

void Discovery::RegisterServerAsClient() { Host().Open(); }

void Discovery::RegisterClientAsReady(const ToFrom& data) {
  Host().MarkReady(room::Ready{WordOf(data), roomwire::ListingOf(data)});
}

void Discovery::ClearClientLists() { Host().Clear(); }

void Discovery::CloseRoom() { Host().Close(); }

void Discovery::SendStart2Client(std::int32_t board, const std::string& client) {
  Host().Deal(board, client);
}

void Discovery::SendCard2Clients(const std::vector<std::int32_t>& playedCards, int copies) {
  Host().Call(playedCards, copies);
}

void Discovery::EndWithoutAWinner() { Host().EndWithoutAWinner(); }

bool Discovery::GameInProgress() const { return host_.GameInProgress(); }

bool Discovery::SeatsToTakeBack() const { return host_.SeatsToTakeBack(); }

void Discovery::RestoreRoom(room::HostRoom room) {
  Host().Restore(std::move(room));
  // The room's game goes on with its pattern (a quick round's length is not kept: the rest of
  // the deck is called).
  roomPattern = rules::Number(host_.room().pattern());
  // The game is under way: no scan finds the room as one to join, and no join is taken.
  IsServing = false;
  IsAcceptingClients = false;
}

// ---- Player side -----------------------------------------------------------------------------

void Discovery::SendJoin2ServerMsg(const std::string& server) {
  // A room joined anew: nothing it or another room said before counts.
  closedBy_.clear();
  closedByHost_ = false;
  if (player_.joined() != server) lastScore_.clear();
  Player().Join(server);
}

void Discovery::SendReady2ServerMsg(const std::string& server) { Player().Ready(server); }

void Discovery::SendWon2ServerMsg(const std::string& server) {
  // This phone hosts the room: it judges its own claim as any other, and ends the game itself,
  // unless a player's win came first.
  if (Hosting()) {
    Host().ClaimOwn();
  } else {
    Player().Claim(server);
  }
}

void Discovery::LeaveServer() { Player().Leave(clientName); }

void Discovery::SendResume2ServerMsg(const std::string& server, const std::string& roomId,
                                     const std::string& token) {
  closedBy_.clear();
  closedByHost_ = false;
  Player().Resume(server, roomId, token);
}
