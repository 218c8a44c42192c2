#pragma once
// The network component: the one wire format and its sending and receiving, the discovery of
// rooms on this phone's /24 subnet, and both ends of a room (the host's registries of joined and
// ready players, the player's join, ready, leave and won messages). It never calls the other parts of
// the game: it raises notifications, to which the scene subscribes their operations.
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

#include "net/ListPacer.h"
#include "net/MessageEvent.h"
#include "net/Registry.h"
#include "net/ToFrom.h"
#include "platform/event.h"
#include "platform/host_addresses.h"
#include "platform/object.h"
#include "platform/osc_transport.h"
#include "platform/routine.h"
#include "room/HostRoom.h"
#include "room/PlayerSeat.h"

class Discovery : public platform::Component {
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
  static constexpr int SERVER_PORT = 7000;

  // What one lost datagram must not cost: a start, a win report, a stop and the deck's last
  // card go out kRepeats times, kRepeatGap seconds apart (a start kStartRepeatGap apart, so that
  // every copy leaves within the first second of the 3-second countdown). A receiver takes a
  // copy of what it already has as nothing new.
  static constexpr int kRepeats = 3;
  static constexpr double kRepeatGap = 0.3;
  static constexpr double kStartRepeatGap = 0.4;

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
  // in its answers and its starts, and judges its players' claims on the pattern.
  std::int32_t roomPattern = 0;
  bool roomQuickRound = false;
  bool roomNoHelps = false;
  // The pattern of the game this phone was dealt into, as its start said (0 from a host that
  // knows none); its claim says it.
  std::int32_t playedPattern = 0;
  bool IsServing = true;
  bool IsAcceptingClients = true;

  // Rooms found by the last scan, by the room's address, in the order their first answers came.
  Registry servers{&ToFrom::server};
  // The host's joined and ready registries, by the player's address, in registration order.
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

  // The cards of board `id` of the catalogue, for the host to judge the claims of the seats it
  // dealt; the scene sets it. A board it does not know is judged as no board: no claim wins on it.
  std::function<rules::CardList(std::int32_t id)> boardCards;

  // The room this phone hosts, as the table sees it, and this phone's seat in a room it joined.
  const room::HostRoom& hostedRoom() const { return hostRoom; }
  const room::PlayerSeat& seat() const { return playerSeat; }

  // Where DetectLocalIP reads the device's addresses (tests feed their own lists).
  std::function<std::optional<std::vector<platform::InterfaceAddress>>()> hostAddresses =
      platform::LookUpHostAddresses;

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
  // A game whose deck is spent with no good claim (a quick round's): every other phone is sent
  // the stop, and a later claim is told the game is over.
  void EndWithoutAWinner();
  void SendCard2Clients(const std::vector<std::int32_t>& playedCards, int copies = 1);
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
  // This phone leaves the room it joined: the host is told, and nothing of that room is heard
  // any more.
  void LeaveServer();
  const std::string& JoinedServer() const { return joinedServerIP; }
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
  void BroadcastOSCMsg2Clients(const ToFromArrayWrapper& msg, const std::string& address);
  void BroadcastOSCMsg2ClientsBut(const ToFrom& msg, const std::string& address,
                                  const std::string& but);

 private:
  friend struct DiscoveryPeer;  // tests reach the handlers

  static platform::osc::Message EncodeMessage(const std::string& address, const ToFrom& record);
  static platform::osc::Message EncodeMessage(const std::string& address,
                                              const ToFromArrayWrapper& record);
  static std::optional<ToFrom> DecodeMessage(const platform::osc::Message& message);
  static std::optional<ToFromArrayWrapper> DecodeMessageArray(
      const platform::osc::Message& message);
  void SendOSCMessage(platform::osc::Message message, const std::string& address,
                      const std::string& recipient);

  void ServerQueryHandler(const platform::osc::Message& message);
  void ServerJoinHandler(const platform::osc::Message& message);
  void ClientIsReadyHandler(const platform::osc::Message& message);
  void ClientWonHandler(const platform::osc::Message& message);
  void AnswerPositiveServerHandler(const platform::osc::Message& message);
  void ClientsReadyListHandler(const platform::osc::Message& message);
  void ClientsJoinedListHandler(const platform::osc::Message& message);
  void ClientGameStartHandler(const platform::osc::Message& message);
  void ClientCardPlayedHandler(const platform::osc::Message& message);
  void ClientGameStopHandler(const platform::osc::Message& message);
  void ServerLeaveHandler(const platform::osc::Message& message);
  void ClientRoomClosedHandler(const platform::osc::Message& message);
  void ClaimMissingHandler(const platform::osc::Message& message);
  void ServerResumeHandler(const platform::osc::Message& message);
  // The host's judgement of a seat's claim: a win ends the game; a claim too early is told its
  // missing cards and the game goes on.
  void JudgeClaim(const ToFrom& claim);
  // The room's pattern and options into a start or an answer (keys an older phone ignores).
  void TellTheRoomsWays(ToFrom& record) const;
  ToFrom SeatRecord(const std::string& server) const;
  void BroadcastBothLists();
  void BroadcastList(const Registry& list, const std::string& address);
  // A list for every joined phone (`to` empty) or for one, at the lists' pace (ListPacer): now,
  // or at its next turn.
  void SendList(ListPacer::List list, const std::string& to = {});
  void SendDueList(ListPacer::List list);
  platform::Routine SendListsInTurn();
  // The copy of a list that goes to `recipient`: the room's id, and that seat's token alone.
  ToFromArrayWrapper SeatCopy(const ToFromArrayWrapper& msg, const std::string& recipient) const;
  // What a record says of the seat it speaks for: from where, and with which token.
  static room::HostRoom::Word WordOf(const ToFrom& record);
  // What a phone's record is in the host's lists: its own keys left out (a seat's token goes
  // only to that seat, in its own copy of the list).
  static ToFrom ListedRecord(const ToFrom& record);
  // A record of the room this phone hosts, with the room's id.
  ToFrom FromThisRoom(ToFrom record) const;
  // Whether this phone hosts a room now (its own seat is in it).
  bool Hosting() const { return clients.Contains(localIP); }
  platform::Routine BroadcastClientLists();

  // The record of a message whose datagram comes from the phone the record names (`named`
  // picks the field); otherwise nothing, with a log line.
  std::optional<ToFrom> RecordFromItsSender(const platform::osc::Message& message,
                                            std::string ToFrom::*named);
  // Whether a message for this phone as a player comes from itself as host of its own room, or
  // from the room it joined; `id` is the room id the message carries.
  bool FromOwnRoom(const platform::osc::Message& message, const std::string& id) const;

  // Runs `send` now and again `copies` - 1 times, `gap` seconds apart, on a routine of its
  // own, so that nothing else this component stops cancels the copies.
  void SendCopies(std::function<void()> send, int copies, double gap);
  platform::Routine SendLaterCopies(std::function<void()> send, int copies, double gap);
  // The host ends its game once: on the first win it takes, from a player or its own.
  void TakeWin(const ToFrom& stop, const std::string& winner);

  // The room this phone asked to join or to be ready in (the shell's selectedServerIP).
  std::string joinedServerIP;
  // Whether a list from that room named this phone since its join (seated) or ready (readied).
  bool seated_ = false;
  bool readied_ = false;
  // Whether the room's start came since this phone asked for its seat back.
  bool resumeAnswered_ = false;
  // On the host: the address of the first winner it took, empty until then.
  std::string winnerIP;
  ToFrom stopSent;
  room::HostRoom hostRoom;
  room::PlayerSeat playerSeat;
  // The owner of the copies' routines.
  struct Copies {
  } copies_;
  // When each list may go next, and to whom it is due; the owner of the routine that sends them
  // at their turn, and whether it runs.
  ListPacer pacer_;
  struct Paced {
  } paced_;
  bool pacing_ = false;
  // The rooms that answered the scan under way, by address.
  std::vector<std::string> answeredThisScan;
};
