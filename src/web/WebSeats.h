#pragma once
// The seats of a room that phones take from a browser: a room transport (room/Transport.h)
// whose addresses are web seats. Each seat gets a stand-in address ("web-3") that is no IPv4
// address, so that no datagram ever goes to it and a phone that lists it just shows its name.
//
// What a page says (web/PageProtocol.h) becomes the room's typed messages, from the seat's
// address: a hello a Join (a new seat, or with a token that holds the seat taken back; in a game
// under way a Resume), ready, claim and leave their own. What the host's table sends to a seat
// becomes the page's messages on that seat's socket. A seat whose socket dropped is held, listed
// offline, until a hello with its token takes it back; its beans are kept for that comeback.
// The host judges everything: a page names no board and no other seat.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "room/HostTable.h"
#include "room/Messages.h"
#include "room/Transport.h"
#include "web/PageProtocol.h"
#include "web/Server.h"

namespace web {

class WebSeats : public room::Transport {
 public:
  static constexpr std::size_t kMaxSeats = 64;
  static constexpr const char* kAddressPrefix = room::kBrowserSeatPrefix;
  // Whether `address` is a web seat's stand-in (our transports never route one to the wire).
  static bool IsSeatAddress(const std::string& address);
  // A page's name as the room lists it (cut as every phone cuts a name it receives).
  static std::string ListedName(const std::string& name);

  struct Setup {
    std::string code;  // the room's code, as its URL has it
    // What a join from a phone that found this room would say of it: its address, name, size
    // and level.
    std::function<room::Listing()> roomListing;
    // The cards of board `id` of the catalogue, row by row.
    std::function<rules::CardList(std::int32_t id)> boardCards;
  };

  // `host`: the table whose room these seats sit in (read, never changed, here; what the seats
  // say reaches it through this transport's subscribers). `server`: the sockets.
  WebSeats(const room::HostTable& host, Server& server, Setup setup);
  WebSeats(const WebSeats&) = delete;
  WebSeats& operator=(const WebSeats&) = delete;

  // A seat's socket came or went (the scene redraws its wait room).
  std::function<void()> onlineChanged;

  // Takes what the server heard since the last call (once a frame, on the main loop, at game
  // time `nowMicros`: the drops it logs are summed over a second).
  void Poll(std::int64_t nowMicros);
  // Every open page is told the room is gone (`why`: "closed" or "gone").
  void CloseAll(const std::string& why);

  // room::Transport: what the host's table says to a web seat.
  void Send(const std::string& to, const room::Message& message) override;
  std::string NameOf(const room::Message& message) const override;

  // Whether the seat at `address` has its socket (false for one held, and for no seat).
  bool Online(const std::string& address) const;
  std::size_t seatCount() const { return seats_.size(); }

 private:
  struct Seat {
    std::string address;
    std::string name;
    std::string token;  // as the room gave it
    std::optional<ConnectionId> connection;
    bool welcomed = false;  // on its connection now
    std::int32_t board = -1;
    std::string dealtIn;    // the room whose start dealt the board
    rules::CardList cards;
    std::int32_t pattern = 0;
    std::uint32_t beans = 0;  // a bit a cell
    std::int32_t round = 0;  // the room's game this seat was last sent back to its wait room for
    // What this connection was sent last of each kind, so that copies go out once.
    std::map<std::string, std::string> lastSent;
  };

  void Handle(const Event& event);
  void Opened(ConnectionId connection);
  void Closed(ConnectionId connection);
  void Message(ConnectionId connection, const std::string& text);
  void TakeHello(ConnectionId connection, const page::Hello& hello);
  void NewSeat(ConnectionId connection, const page::Hello& hello);
  void TakeBack(ConnectionId connection, Seat& seat, const page::Hello& hello);
  void FromSeat(Seat& seat, const page::FromPage& message);

  Seat* SeatAt(const std::string& address);
  Seat* SeatOfConnection(ConnectionId connection);
  Seat* SeatWithToken(const std::string& token);
  void Attach(Seat& seat, ConnectionId connection);
  room::HostRoom::Word WordOf(const Seat& seat) const;
  room::Listing ListingOf(const Seat& seat) const;
  std::string Phase() const;

  void ToSeat(Seat& seat, const room::JoinedList& m);
  void ToSeat(Seat& seat, const room::ReadyList& m);
  void ToSeat(Seat& seat, const room::Start& m);
  void ToSeat(Seat& seat, const room::Calls& m);
  void ToSeat(Seat& seat, const room::ClaimMissing& m);
  void ToSeat(Seat& seat, const room::Stop& m);
  void ToSeat(Seat& seat, const room::Closed& m);
  void ToSeat(Seat& seat, const room::Again& m);
  template <typename ToTheHost>
  void ToSeat(Seat&, const ToTheHost&) {}

  void Welcome(Seat& seat);
  void SendScore(Seat& seat);
  page::Players PlayersNow() const;
  void SendPlayers(Seat& seat);
  void SendPlayersToAll();
  void SendTo(Seat& seat, const page::ToPage& message);
  void SendTo(ConnectionId connection, const page::ToPage& message);
  std::string NameOfListed(const std::string& client) const;

  const room::HostTable& host_;
  Server& server_;
  Setup setup_;
  std::map<std::string, Seat> seats_;                     // by address
  std::map<ConnectionId, std::string> connections_;       // open sockets, to their seat (or none)
  std::uint64_t nextSeat_ = 1;
  // Events that came while one was being handled wait their turn.
  std::vector<Event> waiting_;
  bool handling_ = false;
  platform::log::DropTally drops_;
};

}  // namespace web
