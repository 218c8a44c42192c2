#include "web/WebSeats.h"

#include <algorithm>
#include <iterator>
#include <variant>
#include <utility>

#include "platform/fault.h"
#include "platform/log.h"
#include "platform/names.h"
#include "rules/Pattern.h"

namespace web {

namespace {

// Marks a stretch of handling; what comes meanwhile waits for its end.
class Handling {
 public:
  explicit Handling(bool& flag) : flag_(flag) { flag_ = true; }
  ~Handling() { flag_ = false; }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  bool& flag_;
};

std::string Socket(web::ConnectionId connection) { return "web socket " + std::to_string(connection); }

bool Listed(const std::vector<room::Listing>& list, const std::string& client) {
  return std::any_of(list.begin(), list.end(), [&](const room::Listing& l) { return l.client == client; });
}

}  // namespace

// A name as the room lists it: what every phone keeps of a name it receives.
std::string WebSeats::ListedName(const std::string& name) {
  return platform::names::Received(name, platform::names::kPlayerNameLength);
}

bool WebSeats::IsSeatAddress(const std::string& address) { return room::IsBrowserSeat(address); }

WebSeats::WebSeats(const room::HostTable& host, Server& server, Setup setup)
    : host_(host), server_(server), setup_(std::move(setup)) {}

std::string WebSeats::NameOf(const room::Message& message) const {
  static const char* const kNames[] = {"join",  "ready", "leave",         "claim",
                                       "resume", "joined list", "ready list", "start",
                                       "calls", "claim missing", "stop", "closed",
                                       "early claim", "early claim seen", "again"};
  static_assert(std::size(kNames) == std::variant_size_v<room::Message>, "a name for every message");
  return std::string("web ") + kNames[message.index()];
}

// ---- From the pages ------------------------------------------------------------------------

void WebSeats::Poll(std::int64_t nowMicros) {
  for (Event& e : server_.Poll()) waiting_.push_back(std::move(e));
  if (handling_) return;  // the stretch under way takes them in turn
  {
    Handling handling(handling_);
    platform::log::DropScope scope(drops_);
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
      const Event event = waiting_[i];  // a copy: handling it may queue more
      platform::Guard("web seats", [&] { Handle(event); });
    }
    waiting_.clear();
  }
  platform::log::FlushDropped(drops_, nowMicros);
}

void WebSeats::Handle(const Event& event) {
  switch (event.kind) {
    case Event::kOpened:
      Opened(event.connection);
      return;
    case Event::kClosed:
      Closed(event.connection);
      return;
    case Event::kMessage:
      Message(event.connection, event.text);
      return;
  }
}

void WebSeats::Opened(ConnectionId connection) { connections_.emplace(connection, std::string()); }

void WebSeats::Closed(ConnectionId connection) {
  Seat* seat = SeatOfConnection(connection);
  connections_.erase(connection);
  if (seat == nullptr) return;
  // The seat is held for its phone's comeback.
  seat->connection.reset();
  seat->welcomed = false;
  platform::log::Line("Web seat offline: " + seat->address);
  SendPlayersToAll();
  if (onlineChanged) onlineChanged();
}

void WebSeats::Message(ConnectionId connection, const std::string& text) {
  if (connections_.find(connection) == connections_.end()) return;  // not a socket we know
  const page::Decoded decoded = page::Decode(text);
  if (!decoded.message) {
    if (!decoded.why.empty()) platform::log::Dropped("page message", Socket(connection), decoded.why);
    return;
  }
  if (const auto* hello = std::get_if<page::Hello>(&*decoded.message)) {
    TakeHello(connection, *hello);
    return;
  }
  Seat* seat = SeatOfConnection(connection);
  if (seat == nullptr) {
    platform::log::Dropped("page message", Socket(connection), "it has no seat");
    return;
  }
  FromSeat(*seat, *decoded.message);
}

void WebSeats::TakeHello(ConnectionId connection, const page::Hello& hello) {
  if (hello.room != setup_.code) {
    SendTo(connection, page::Refused{"code"});
    return;
  }
  // A hello again on a socket that holds a seat is that seat's; otherwise the token names it.
  Seat* seat = SeatOfConnection(connection);
  if (seat == nullptr && hello.seat) seat = SeatWithToken(*hello.seat);
  if (seat != nullptr) {
    TakeBack(connection, *seat, hello);
  } else {
    NewSeat(connection, hello);
  }
}

void WebSeats::NewSeat(ConnectionId connection, const page::Hello& hello) {
  if (!host_.TakesJoins()) {
    SendTo(connection, page::Refused{host_.room().dealt() ? "playing" : "code"});
    return;
  }
  if (seats_.size() >= kMaxSeats) {
    SendTo(connection, page::Refused{"full"});
    return;
  }
  const std::string address = kAddressPrefix + std::to_string(nextSeat_++);
  Seat& made = seats_[address];
  made.address = address;
  made.name = ListedName(hello.name);
  made.round = host_.round();
  Attach(made, connection);
  platform::log::Line("Web seat asks to join: " + address);
  Deliver(address, room::Join{room::HostRoom::Word{address, std::string()}, ListingOf(made)});
  const room::HostRoom::Seat* taken = host_.room().SeatOf(address);
  Seat* seat = SeatAt(address);
  if (seat == nullptr) return;
  if (taken == nullptr) {
    // The room is full (or took no join): the seat was never made.
    seats_.erase(address);
    connections_[connection].clear();
    SendTo(connection, page::Refused{"full"});
    return;
  }
  seat->token = taken->token;
}

void WebSeats::TakeBack(ConnectionId connection, Seat& seat, const page::Hello& hello) {
  const std::string address = seat.address;
  if (seat.connection && *seat.connection != connection) {
    // The phone came back on a new socket; the old one is stale.
    const ConnectionId old = *seat.connection;
    connections_[old].clear();
    server_.Close(old);
  }
  const std::string name = ListedName(hello.name);
  const bool renamed = seat.name != name;
  seat.name = name;
  Attach(seat, connection);
  const room::HostRoom& r = host_.room();
  const auto held = std::find_if(r.seats().begin(), r.seats().end(), [&](const room::HostRoom::Seat& s) {
    return s.address == address && !seat.token.empty() && s.token == seat.token;
  });
  if (!r.dealt()) {
    // In the wait room: a seat the room still holds under its own name is this phone's again
    // as it was (a join would start it over, not ready); a new name, or a seat the room let
    // go, asks the room again.
    if (held != r.seats().end() && !renamed) {
      Welcome(seat);
      SendScore(seat);
      SendPlayers(seat);
      return;
    }
    if (!host_.TakesJoins()) {
      connections_[connection].clear();
      seat.connection.reset();
      SendTo(connection, page::Refused{"code"});
      return;
    }
    Deliver(address, room::Join{WordOf(seat), ListingOf(seat)});
    return;
  }
  // A seat that joined a table whose round was under way (a table's caller takes joins then)
  // waits for the next deal, as it was.
  if (held != r.seats().end() && held->board < 0 && host_.TakesJoins()) {
    if (renamed) {
      Deliver(address, room::Join{WordOf(seat), ListingOf(seat)});
      return;
    }
    Welcome(seat);
    SendPlayers(seat);
    return;
  }
  // In a game under way, only a seat dealt a board is taken back: its whole state follows.
  if (held == r.seats().end() || held->board < 0) {
    connections_[connection].clear();
    seat.connection.reset();
    SendTo(connection, page::Refused{"playing"});
    return;
  }
  Welcome(seat);
  SendPlayers(seat);
  Deliver(address, room::Resume{WordOf(seat), r.id(), ListingOf(seat)});
  // The room tells a comeback its stop only when it lost; the winner's page hears it too.
  if (Seat* back = SeatAt(address); back != nullptr && Phase() == "over") ToSeat(*back, host_.stopSent());
}

void WebSeats::FromSeat(Seat& seat, const page::FromPage& message) {
  const std::string address = seat.address;
  if (std::holds_alternative<page::Ready>(message)) {
    Deliver(address, room::Ready{WordOf(seat), ListingOf(seat)});
  } else if (const auto* bean = std::get_if<page::Bean>(&message)) {
    if (seat.board < 0) return;  // no board yet: nothing to keep
    const std::uint32_t bit = 1u << static_cast<unsigned>(bean->cell);
    seat.beans = bean->on ? (seat.beans | bit) : (seat.beans & ~bit);
  } else if (std::holds_alternative<page::Claim>(message)) {
    // The seat's own board, and the pattern its start named: the page says nothing of either.
    Deliver(address, room::Claim{WordOf(seat), ListingOf(seat), seat.pattern});
    // The room sends its stop to everybody but the winner, which knows it won; a page is told.
    if (Seat* won = SeatAt(address); won != nullptr && host_.room().winner() == address) {
      ToSeat(*won, host_.stopSent());
    }
  } else if (std::holds_alternative<page::Leave>(message)) {
    const std::optional<ConnectionId> connection = seat.connection;
    Deliver(address, room::Leave{WordOf(seat), ListingOf(seat)});
    seats_.erase(address);
    if (connection) connections_[*connection].clear();
    if (onlineChanged) onlineChanged();
  }
}

// ---- Seats -----------------------------------------------------------------------------------

WebSeats::Seat* WebSeats::SeatAt(const std::string& address) {
  auto it = seats_.find(address);
  return it == seats_.end() ? nullptr : &it->second;
}

WebSeats::Seat* WebSeats::SeatOfConnection(ConnectionId connection) {
  auto it = connections_.find(connection);
  return it == connections_.end() || it->second.empty() ? nullptr : SeatAt(it->second);
}

WebSeats::Seat* WebSeats::SeatWithToken(const std::string& token) {
  for (auto& [address, seat] : seats_) {
    if (!seat.token.empty() && seat.token == token) return &seat;
  }
  return nullptr;
}

void WebSeats::Attach(Seat& seat, ConnectionId connection) {
  const bool wasOnline = seat.connection.has_value();
  seat.connection = connection;
  seat.welcomed = false;
  seat.lastSent.clear();
  connections_[connection] = seat.address;
  if (!wasOnline) {
    SendPlayersToAll();
    if (onlineChanged) onlineChanged();
  }
}

bool WebSeats::Online(const std::string& address) const {
  auto it = seats_.find(address);
  return it != seats_.end() && it->second.connection.has_value();
}

room::HostRoom::Word WebSeats::WordOf(const Seat& seat) const {
  return room::HostRoom::Word{seat.address, seat.token};
}

room::Listing WebSeats::ListingOf(const Seat& seat) const {
  room::Listing l = setup_.roomListing ? setup_.roomListing() : room::Listing();
  l.client = seat.address;
  l.clientName = seat.name;
  l.usedSeats = 0;
  l.playSet = 0;
  l.playedCards.clear();
  return l;
}

std::string WebSeats::Phase() const {
  if (!host_.room().dealt()) return "wait";
  return host_.GameInProgress() ? "play" : "over";
}

std::string WebSeats::NameOfListed(const std::string& client) const {
  for (const room::Listing& l : host_.joined()) {
    if (l.client == client) return l.clientName;
  }
  return {};
}

// ---- To the pages ----------------------------------------------------------------------------

void WebSeats::Send(const std::string& to, const room::Message& message) {
  Seat* seat = SeatAt(to);
  if (seat == nullptr) return;  // a seat let go: its messages are lost, as a datagram would be
  std::visit([&](const auto& m) { ToSeat(*seat, m); }, message);
}

void WebSeats::ToSeat(Seat& seat, const room::JoinedList& m) {
  if (m.token && !m.token->empty()) seat.token = *m.token;
  if (!seat.welcomed) {
    Welcome(seat);
    SendScore(seat);
  }
  SendPlayers(seat);
}

void WebSeats::ToSeat(Seat& seat, const room::ReadyList&) { SendPlayers(seat); }

void WebSeats::ToSeat(Seat& seat, const room::Start& m) {
  if (seat.board != m.board || seat.dealtIn != m.roomId) seat.beans = 0;  // a new deal
  seat.board = m.board;
  seat.dealtIn = m.roomId;
  seat.cards = setup_.boardCards ? setup_.boardCards(m.board) : rules::CardList();
  seat.pattern = m.ways.pattern;
  const std::string before = seat.lastSent["start"];
  SendTo(seat, page::Start{m.board, seat.cards, m.ways.pattern, m.pace, 3,
                          rules::ChoiceName(m.ways.pattern)});
  if (seat.lastSent["start"] == before || seat.beans == 0) return;  // a copy, or no bean
  page::Beans beans;
  for (std::int32_t cell = 0; cell < page::kCells; ++cell) {
    if (seat.beans & (1u << static_cast<unsigned>(cell))) beans.cells.push_back(cell);
  }
  SendTo(seat, beans);
}

void WebSeats::ToSeat(Seat& seat, const room::Calls& m) { SendTo(seat, page::Calls{m.calls}); }

void WebSeats::ToSeat(Seat& seat, const room::ClaimMissing& m) {
  SendTo(seat, page::Missing{m.missing});
}

void WebSeats::ToSeat(Seat& seat, const room::Stop& m) {
  page::Stop stop;
  if (!m.winner.client.empty()) {
    stop.winner = m.winner.clientName.empty() ? NameOfListed(m.winner.client) : m.winner.clientName;
    stop.you = m.winner.client == seat.address;
  }
  if (m.board && setup_.boardCards) stop.board = setup_.boardCards(*m.board);
  stop.after = m.after.value_or(0);
  SendTo(seat, stop);
}

void WebSeats::ToSeat(Seat& seat, const room::Closed&) { SendTo(seat, page::Closed{"closed"}); }

void WebSeats::ToSeat(Seat& seat, const room::Again& m) {
  if (m.round <= seat.round) return;  // a copy, or an older game's
  seat.round = m.round;
  // The old game's board, beans and verdict are gone; the next deal and its calls are new even
  // when they read as the old ones did.
  seat.board = -1;
  seat.dealtIn.clear();
  seat.cards.clear();
  seat.beans = 0;
  seat.lastSent.erase("start");
  seat.lastSent.erase("calls");
  seat.lastSent.erase("stop");
  SendScore(seat);
}

// The wait room's score, for a seat back in it after a game of this room.
void WebSeats::SendScore(Seat& seat) {
  if (host_.round() == 0 || !seat.welcomed) return;
  page::Again again;
  for (const room::Score& s : host_.score()) {
    if (s.wins > 0) again.score.push_back(page::Wins{s.name, s.wins});
  }
  SendTo(seat, again);
}

void WebSeats::Welcome(Seat& seat) {
  if (!seat.connection || seat.token.empty()) return;
  const room::Listing r = setup_.roomListing ? setup_.roomListing() : room::Listing();
  seat.welcomed = true;
  // A room with no seat of its own (the table's caller's) names its host in its listing.
  const std::string host = NameOfListed(r.server);
  SendTo(seat, page::Welcome{seat.token, host_.room().id(), r.serverName,
                             host.empty() ? r.clientName : host, seat.name, Phase()});
}

page::Players WebSeats::PlayersNow() const {
  page::Players out;
  for (const room::Listing& l : host_.joined()) {
    const bool web = IsSeatAddress(l.client);
    out.players.push_back(
        page::Player{l.clientName, Listed(host_.ready(), l.client), !web || Online(l.client), web});
  }
  return out;
}

void WebSeats::SendPlayers(Seat& seat) {
  if (seat.welcomed) SendTo(seat, PlayersNow());
}

void WebSeats::SendPlayersToAll() {
  const page::Players players = PlayersNow();
  for (auto& [address, seat] : seats_) {
    if (seat.welcomed) SendTo(seat, players);
  }
}

void WebSeats::SendTo(Seat& seat, const page::ToPage& message) {
  if (!seat.connection) return;  // held: it hears the whole state when it comes back
  const std::string text = page::Encode(message);
  const std::string kind = page::KindOf(message);
  // The room sends some messages in copies, for the wire's sake; a socket needs each once.
  const bool once = kind == "welcome" || kind == "players" || kind == "start" ||
                    kind == "calls" || kind == "stop";
  if (once) {
    std::string& last = seat.lastSent[kind];
    if (last == text) return;
    last = text;
  }
  server_.Send(*seat.connection, text);
}

void WebSeats::SendTo(ConnectionId connection, const page::ToPage& message) {
  server_.Send(connection, page::Encode(message));
}

void WebSeats::CloseAll(const std::string& why) {
  const std::string text = page::Encode(page::Closed{why});
  for (const auto& [connection, seat] : connections_) server_.Send(connection, text);
}

}  // namespace web
