#pragma once
// The network component: the one wire format and its sending and receiving, and the discovery of
// rooms on this phone's /24 subnet. It is the OSC/UDP transport of the room's typed messages
// (room/Transport.h, coded by net/RoomCodec.h): both ends of a room, the host's table and the
// player's (room/HostTable.h, room/PlayerTable.h), speak through it, and it raises their news as
// its notifications, to which the scene subscribes its operations. It never calls the other parts
// of the game.
//
// Every datagram is one OSC message to port 7000 with one text argument, a JSON ToFrom or
// ToFromArrayWrapper. A message is acted on only when its datagram comes from the phone it
// names (`client` of the four /server/ messages, `server` of "/client/server/on"); the other
// /client/ messages only from this phone itself or the room it joined, with that room's id once the
// room announced one; a ready only from a player that joined; and a win only from a player dealt a
// board whose every card was called (the host judges each claim, room/HostRoom.h).
//
// Our phones and our hosts speak a little more than every phone knows, in keys and addresses an
// older phone ignores: a host names its room by a random id ("room") on every message, and gives
// each seat a token ("seat"), sent only to that seat in its copy of the joined list; our phones
// send it back with their ready, leave and win, and a seat whose phone has sent it back moves only
// with it.
//
// Three messages go beyond the ten that every phone knows, and a phone that does not know them
// ignores them, as it ignores any address it does not bind: "/server/leave" (a player tells its
// host it left; the record as for "/server/ready"), "/client/room/closed" (a host tells its
// players the room is gone; an empty record) and "/client/claim/missing" (a claim too early).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/MessageEvent.h"
#include "net/Registry.h"
#include "net/ToFrom.h"
#include "platform/event.h"
#include "platform/host_addresses.h"
#include "platform/object.h"
#include "platform/osc_transport.h"
#include "platform/routine.h"
#include "room/HostRoom.h"
#include "room/Copies.h"
#include "room/HostTable.h"
#include "room/PlayerSeat.h"
#include "room/PlayerTable.h"
#include "room/Transport.h"

class Discovery : public platform::Component, public room::Transport {
 public:
  inline static Discovery* instance = nullptr;

  static constexpr const char* DOT = ".";
  static constexpr const char* IS_SERVER_QUERY = "/server/query";
  static constexpr const char* SERVER_JOIN = "/server/join";
  static constexpr const char* SERVER_CLIENT_IS_READY = "/server/ready";
  static constexpr const char* SERVER_CLIENT_WON = "/server/client/won";
  static constexpr const char* CLIENT_SERVER_ON = "/client/server/on";
  static constexpr const char* CLIENT_JOINED_LIST = "/client/joined/list";
  static constexpr const char* CLIENT_READY_LIST = "/client/ready/list";
  static constexpr const char* CLIENT_GAME_START = "/client/game/start";
  static constexpr const char* CLIENT_GAME_PLAY_CARD = "/client/game/play";
  static constexpr const char* CLIENT_GAME_STOP = "/client/game/stop";
  static constexpr const char* SERVER_LEAVE = "/server/leave";
  static constexpr const char* CLIENT_ROOM_CLOSED = "/client/room/closed";
  // A host tells one of our phones that its claim came too early, with the cards its board still
  // lacks ("missing"); the game goes on for everybody else.
  static constexpr const char* CLIENT_CLAIM_MISSING = "/client/claim/missing";
  // One of our phones takes its seat back in a game under way (after its app died, perhaps on a
  // new address): the record as for "/server/ready", with the seat's token and the room's id.
  // The host answers with that seat's start, the calls so far and, once the game is won, its
  // stop; a word that does not hold is refused with a log line.
  static constexpr const char* SERVER_RESUME = "/server/resume";
  // One of our phones tells its host its claim came too early (it judged so itself; the record as
  // for "/server/ready"); the host tells every other phone of the room, on "/client/claim/early",
  // who claimed (the claimant's list line).
  static constexpr const char* SERVER_CLAIM_EARLY = "/server/claim/early";
  static constexpr const char* CLIENT_CLAIM_EARLY = "/client/claim/early";
  // A host of ours plays another game with its room: its phones go back to the wait room, not
  // ready, for the game "round", with the room's score (a list of the seats that won, "wins"
  // each).
  static constexpr const char* CLIENT_ROOM_AGAIN = "/client/room/again";
  static constexpr int SERVER_PORT = 7000;

  // What one lost datagram must not cost (room/Copies.h).
  static constexpr int kRepeats = room::kRepeats;
  static constexpr double kRepeatGap = room::kRepeatGap;
  static constexpr double kStartRepeatGap = room::kStartRepeatGap;

  // The OSC transport; when not set with the scene, the ones on this component's own object.
  platform::OscTransmitter* Transmitter = nullptr;
  platform::OscReceiver* Receiver = nullptr;

  std::string localIP = "127.0.0.1";
  std::string localIPPrefix = "120.0.0.";
  std::string clientName = "Nemi";
  std::string serverName = "Nemi Room";
  std::int32_t maxPlayers = 8;
  std::int32_t difficulty = 1;
  // How the room's games are won and played: the host sets them for the next deal, tells them
  // in its answers to a scan and its starts, and judges its players' claims on the pattern.
  std::int32_t roomPattern = 0;
  bool roomQuickRound = false;
  bool roomNoHelps = false;
  bool IsServing = true;
  bool IsAcceptingClients = true;

  // Rooms found by the last scan, by the room's address, in the order their first answers came.
  Registry servers{&ToFrom::server};
  // The host's joined and ready registries, by the player's address, in registration order: the
  // host table's lists (room/HostTable.h), copied whenever they change.
  Registry clients{&ToFrom::client};
  Registry clientsThatAreReady{&ToFrom::client};

  platform::Event<> OnServersUpdate;
  platform::Event<> OnClientsUpdate;
  MessageEvent OnClientReady;
  ArrayMessageEvent OnClientJoinedList;
  ArrayMessageEvent OnClientReadyList;
  MessageEvent OnClientGameStart;
  MessageEvent OnClientGamePlayCard;
  platform::Event<> OnClientWon;
  platform::Event<> OnGameStop;
  // The room this phone joined is gone (its host said so).
  platform::Event<> OnRoomClosed;
  // This phone's claim came too early: the record's `missing` holds what its board lacks.
  MessageEvent OnClaimMissing;
  // On the host: a seat was taken back; the record is the seat's, at its address now.
  MessageEvent OnClientResumed;
  // Another phone of the room claimed too early: the record is its list line (`clientName`).
  MessageEvent OnEarlyClaim;
  // The room this phone joined plays another game: back to its wait room, not ready; the
  // elements are the room's score (`clientName`, `wins`).
  ArrayMessageEvent OnRoomAgain;

  // The cards of board `id` of the catalogue, for the host to judge the claims of the seats it
  // dealt; the scene sets it. A board it does not know is judged as no board: no claim wins on it.
  std::function<rules::CardList(std::int32_t id)> boardCards;

  // The room this phone hosts, as the table sees it, and this phone's seat in a room it joined.
  const room::HostRoom& hostedRoom() const { return host_.room(); }
  const room::PlayerSeat& seat() const { return player_.seat(); }

  // Who won the game of this phone's room: as this phone's host took the win, or as the room's
  // stop told it. A stop with no name is a host's own win (an older host sends an empty record):
  // the name is the host's, from the joined list. `board` -1 and `after` 0 when not told.
  struct Winner {
    std::string name;
    bool named = false;  // the stop named its winner (ours always do; an older host's does not)
    std::int32_t board = -1;
    std::int32_t after = 0;
  };
  Winner LastWinner() const;
  // The room's score, most wins first: as this phone's room keeps it, or as its host told it
  // with the room's last game.
  std::vector<room::Score> Score() const;
  // The name of the player who hosts this phone's room: its own on a host, else as the room's
  // lists or its closing named it; empty when nothing told it.
  std::string RoomHostName() const;
  // Whether the host of the room this phone joined said it closed the room (not gone silent).
  bool RoomSaidClosed() const { return closedByHost_; }

  // Where DetectLocalIP reads the device's addresses (tests feed their own lists).
  std::function<std::optional<std::vector<platform::InterfaceAddress>>()> hostAddresses =
      platform::LookUpHostAddresses;

  Discovery();
  void Awake() override { instance = this; }
  void Start() override;
  ~Discovery() override {
    if (instance == this) instance = nullptr;
  }

  // Discovery.
  // A scan. A room found before stays until a whole scan passed without its answer; a room
  // that answers again is kept as its latest answer tells.
  virtual void DiscoverServers();
  // The rooms found so far are forgotten (a fresh room list).
  void ForgetServers();
  void DetectLocalIP();
  void GetIPPrefix();
  const std::string& LocalIP() const { return localIP; }

  // Host side.
  virtual void RegisterServerAsClient();
  void ClearClientLists();
  // The host leaves its room: every other joined player is told, then both registries go.
  void CloseRoom();
  // Whether the join changed the room (a new seat, or one that starts over); a repeat from a
  // seat that changes nothing is answered with its own copy of the lists, at their pace.
  bool JoinServer(const ToFrom& data);
  void RegisterClientAsReady(const ToFrom& data);
  void SendStart2Client(std::int32_t board, const std::string& client);
  // `copies` of the card message, kRepeatGap seconds apart (the deck's last card goes out
  // kRepeats times: a phone that misses it would wait for the end of the game forever).
  void SendCard2Clients(const std::vector<std::int32_t>& playedCards, int copies = 1);
  // A game whose calls are over with no good claim (a quick round's): every other phone is sent
  // the stop, and a later claim is told the game is over.
  void EndWithoutAWinner();
  // The room plays another game once this one is over: its seats stay, none ready but the host,
  // and it takes joins again (room/HostTable.h); false when no dealt game is there to follow.
  bool Rematch();
  // Whether this phone hosts a room now (its own seat is in it).
  bool HostsRoom() const { return host_.Hosting(); }
  // Whether this phone hosts a room whose game is under way: dealt, and not won yet.
  bool GameInProgress() const;
  // A dealt game, under way or won already, whose seats a phone that died may take back.
  bool SeatsToTakeBack() const;
  // A host that started again goes on with the room it kept: its seats (their addresses, names
  // and ready marks) are its registries again, and it takes no joins.
  void RestoreRoom(room::HostRoom room);

  // Player side; `server` is a room of `servers`.
  void SendJoin2ServerMsg(const std::string& server);
  void SendReady2ServerMsg(const std::string& server);
  void SendWon2ServerMsg(const std::string& server);
  // This phone's claim came too early (it judged so): on a host, every other phone is told; on
  // a player of a room of ours, its host, which tells the others.
  void SendEarlyClaim(const std::string& server);
  // This phone leaves the room it joined: the host is told, and nothing of that room is heard
  // any more.
  void LeaveServer();
  const std::string& JoinedServer() const { return player_.joined(); }
  // This phone takes back its seat `token` in the room `roomId` at `server` (a room of
  // `servers`), whose game is under way; the word goes out again until the room's start comes.
  void SendResume2ServerMsg(const std::string& server, const std::string& roomId,
                            const std::string& token);

  // Sending.
  void SendOSCMessage(const ToFrom& record, const std::string& address,
                      const std::string& recipient);
  void SendOSCMessage(const ToFromArrayWrapper& record, const std::string& address,
                      const std::string& recipient);
  void BroadcastOSCMsg2Clients(const ToFrom& msg, const std::string& address);
  void BroadcastOSCMsg2ClientsBut(const ToFrom& msg, const std::string& address,
                                  const std::string& but);

  // The room's typed messages, to `to` on the wire (room::Transport); to a seat that sits
  // elsewhere (below), through its own transport.
  void Send(const std::string& to, const room::Message& message) override;

  // Seats of this phone's room that sit elsewhere than on the wire (the web table's): what the
  // host's table says to an address that `theirs` accepts goes through `seats`, never into a
  // datagram, and what `seats` hears reaches the host's table alone (never the player's).
  // nullptr: those seats are gone (what is said to an address `theirs` accepted is then lost).
  // Those seats come on top of the room's size, all seats together at most `mostSeats`; a scan
  // is told the seats the size counts.
  void SeatElsewhere(room::Transport* seats, std::function<bool(const std::string&)> theirs,
                     std::int32_t mostSeats = 0);
  // The host's table, as the seats elsewhere read it.
  const room::HostTable& hostTable() const { return host_; }
  std::string NameOf(const room::Message& message) const override;

 private:
  static platform::osc::Message EncodeMessage(const std::string& address, const ToFrom& record);
  static platform::osc::Message EncodeMessage(const std::string& address,
                                              const ToFromArrayWrapper& record);
  static std::optional<ToFrom> DecodeMessage(const platform::osc::Message& message);
  void SendOSCMessage(platform::osc::Message message, const std::string& address,
                      const std::string& recipient);

  void ServerQueryHandler(const platform::osc::Message& message);
  void AnswerPositiveServerHandler(const platform::osc::Message& message);
  // The record of a message whose datagram comes from the phone the record names (`named`
  // picks the field); otherwise nothing, with a log line.
  std::optional<ToFrom> RecordFromItsSender(const platform::osc::Message& message,
                                            std::string ToFrom::*named);
  // A datagram to one of the room's addresses, handed to the tables as a typed message.
  void RoomMessageHandler(const platform::osc::Message& message);

  // The tables, on this transport and the scene's routines from their first use.
  room::HostTable& Host();
  room::PlayerTable& Player();
  void AttachTables();
  // The host's joined and ready registries, as its table has them now.
  void CopyLists();
  // Whether this phone hosts a room now (its own seat is in it).
  bool Hosting() const { return host_.Hosting(); }

  room::HostTable host_;
  room::PlayerTable player_;
  room::Transport* elsewhere_ = nullptr;
  std::function<bool(const std::string&)> theirs_;
  // The last stop and joined list this phone's seat took from its room.
  room::Stop lastStop_;
  std::vector<room::Listing> lastJoined_;
  std::vector<room::Score> lastScore_;
  std::string closedBy_;
  bool closedByHost_ = false;
  // The rooms that answered the scan under way, by address.
  std::vector<std::string> answeredThisScan;
};
