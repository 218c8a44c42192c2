#pragma once
// The lobby of group play: the room list (in pages of its rows), the create-room screen, the
// wait room (the host's room or the room this phone joined), and the notices of a room that was
// full or is gone. It owns their widgets and their operations, knows this phone's part in a room
// (none, its host or a player) and watches the room joined; it hands the host's deal to the
// group controller and a room's start to the shell.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <optional>

#include "net/ToFrom.h"
#include "platform/ref.h"
#include "room/SavedGame.h"
#include "platform/widgets.h"
#include "shell/GameController.h"
#include "shell/LobbyControl.h"
#include "web/WebTable.h"

class Discovery;
class GameManager;
class GamePlayFriends;

class Lobby : public LobbyControl {
 public:
  // This phone's part in a room: set when it creates or joins one, none again once it leaves.
  enum class Role { kNone, kHost, kPlayer };

  platform::Ref<GameManager> shell{"shell"};
  platform::Ref<GamePlayFriends> game{"playWithFriends"};
  platform::Ref<Discovery> discovery{"discovery"};
  // Seconds between two scans of the room list.
  float discoveryTime = 5;

  // Room list: row i is roomName[i], roomPlayers[i], roomJoinButton[i], and roomAddress[i],
  // the host's address, shown when two rows share a name. More rooms than rows are shown in
  // pages: the page buttons and "1 / 2" show only then.
  platform::RefArray<platform::Text> roomName{"roomName"};
  platform::RefArray<platform::Text> roomPlayers{"roomPlayers"};
  platform::RefArray<platform::Button> roomJoinButton{"roomJoinButton"};
  platform::RefArray<platform::Text> roomAddress{"roomAddress"};
  // How the room's game is won, under its name when it is not the full board, with what an
  // older phone plays there: "Línea (jugadores con versión antigua: tabla llena)".
  platform::RefArray<platform::Text> roomPattern{"roomPattern"};
  // A room whose game is under way: roomState[i] says so, with its seats ("Partida en curso
  // (3 jugando)"), in place of the seat count and the join; roomRejoinButton[i] ("Volver") shows on the row of the room this
  // phone kept a seat in (same host address or same room id) and takes that seat back.
  platform::RefArray<platform::Text> roomState{"roomState"};
  // Where a row's state lies beside Volver (in the count's place).
  static constexpr float kStateBesideVolverX = 460;
  platform::RefArray<platform::Button> roomRejoinButton{"roomRejoinButton"};
  // The play-mode screen: a host whose kept room's game is under way goes on with it, in place
  // of the hint under "Jugar con amigos".
  platform::Ref<platform::Button> resumeRoomButton{"resumeRoomButton"};
  platform::Ref<platform::GameObject> friendsHint{"friendsHintText"};
  platform::Ref<platform::Button> roomPagePrevButton{"roomPagePrevButton"};
  platform::Ref<platform::Button> roomPageNextButton{"roomPageNextButton"};
  platform::Ref<platform::Text> roomPageText{"roomPageText"};
  // Create-room screen.
  platform::Ref<platform::InputField> newRoomName{"newRoomName"};
  platform::Ref<platform::Text> maxPlayersText{"maxPlayersText"};
  platform::Ref<platform::Button> createRoomButton{"createRoomButton"};
  // "Sin ayudas": the room's players play without the hint and beans that place themselves.
  platform::Ref<platform::Toggle> roomNoHelpsToggle{"roomNoHelpsToggle"};
  // The room size chosen on the create-room screen, host included.
  std::int32_t maxPlayerConfig = 2;
  // Wait room: its title, the count, the button (the host's start, a player's ready) with its
  // picture and caption for each part; row i is playerNames[i], readyIcon[i], waitIcon[i].
  platform::Ref<platform::Text> waitRoomTitle{"waitRoomTitle"};
  platform::Ref<platform::Text> waitRoomCurrentPlayers{"waitRoomCurrentPlayers"};
  platform::Ref<platform::Button> waitRoomButton{"waitRoomButton"};
  platform::Ref<platform::Text> waitRoomButtonLabel{"waitRoomButton.label"};
  platform::Sprite hostPicture;
  platform::Sprite playerPicture;
  platform::RefArray<platform::Text> playerNames{"playerNames"};
  platform::RefArray<platform::Image> readyIcon{"readyIcon"};
  platform::RefArray<platform::Image> waitIcon{"waitIcon"};
  // Wait room: "La partida ya empezó", over the player count, on a phone dealt no board.
  platform::Ref<platform::Text> waitRoomStartedNotice{"waitRoomStartedNotice"};
  // Wait room: the room's score once a game of it was won ("Dani 2, Ana 1").
  platform::Ref<platform::Text> scoreText{"scoreText"};
  // The closed-room notice's line: who closed the room, or who went silent ("Ana cerró la sala",
  // "Ana se desconectó").
  platform::Ref<platform::Text> roomClosedText{"roomClosedPanel.text"};
  // The lobby's notices: a join that was not taken, and a room that is gone. Each is drawn over
  // every screen; its button takes the player back to the room list, or from a game whose room
  // closed to the main menu, and its caption says which.
  platform::Ref<platform::GameObject> roomFullPanel{"roomFullPanel"};
  platform::Ref<platform::Button> roomFullButton{"roomFullButton"};
  platform::Ref<platform::GameObject> roomClosedPanel{"roomClosedPanel"};
  platform::Ref<platform::Button> roomClosedButton{"roomClosedButton"};
  platform::Ref<platform::Text> roomClosedLabel{"roomClosedButton.label"};

  // The web table: while this phone hosts a room, the phones at the table may join it from a
  // browser. `webListen` makes the server (none: no web table), on the room's address and
  // `webPort`, serving `webFiles()`. The host's wait room then shows webPanel ("Únanse desde el
  // teléfono"), the page's address (webUrlText) and its QR code (webQrImage), and marks a web
  // seat whose phone is away "sin conexión".
  web::Listener webListen;
  std::uint16_t webPort = web::WebTable::kDefaultPort;
  std::function<std::vector<web::File>()> webFiles;
  platform::Ref<platform::GameObject> webPanel{"webPanel"};
  platform::Ref<platform::Text> webUrlText{"webUrlText"};
  platform::Ref<platform::Image> webQrImage{"webQrImage"};
  // The web table of the room this phone hosts; null when there is none.
  const web::WebTable* webTable() const { return webTable_.get(); }
  // What the web table heard this frame (the engine's message pumps call it); a room that is
  // gone takes its web table with it.
  void PollWebTable();
  // Every socket of the web table cut, as a Wi-Fi that drops them would (its seats are held);
  // false with no web table.
  bool DropWebSockets();
  ~Lobby() override;

  // The shell's menu states: the room list scans on entry and every discoveryTime seconds; the
  // create-room screen's button follows the name; the wait rooms show their part; a player's
  // wait room watches its room; a group game's room is watched by the group controller.
  void EnterState(GameState state) override;
  void RunState(GameState state) override;
  std::int64_t StateDeadlineMicros(GameState state) const override;
  void NameThisPhone(const std::string& name) override;
  void LeaveAnyRoom() override;
  void OfferSavedGame() override;

  Role role() const { return role_; }

  // Room list.
  void FillServerList();
  void NextRoomPage();
  void PreviousRoomPage();
  // How many pages the rooms listed take (at least one).
  std::size_t RoomPages() const;
  // The host's address of each row of the page shown, in the order shown.
  const std::vector<std::string>& RoomsShown() const { return roomsShown; }
  void JoinRoom(std::int32_t indexServer);
  // Volver on row `indexServer`: this phone asks its room for the seat it kept.
  void RejoinRoom(std::int32_t indexServer);
  // "Seguir la partida": the kept room comes back and its caller goes on where it stopped.
  void ResumeHostedRoom();
  // The names of the room's ready players, in the order of its ready list: who plays at the
  // table once the game is on.
  std::vector<std::string> TableNames() const;
  // The room this phone asked to join (the host's address).
  const std::string& selectedServerIP() const { return selectedServer; }

  // Create-room screen and wait rooms.
  void maxPlayerIncrement();
  void maxPlayerDecrement();
  void CreateRoom();
  void HideWaitRoom();
  void ReadyOrStartGame();
  void UpdatePlayersJoinList(const std::vector<ToFrom>& clientList);
  void UpdatePlayersReadyList(const std::vector<ToFrom>& readyList);
  // The room's game started without this phone (no board came, its cards do): the wait room
  // says so, and its button cannot be pressed.
  void GameStartedWithoutMe();
  // Otra partida, on the host's end panel once its game is over: the same room plays another
  // game, its players back in the wait room, not ready, with the score.
  void Rematch();
  // The room this phone plays in plays another game: back to its wait room, not ready.
  void BackToWaitRoom(const std::vector<ToFrom>& score);
  // The room's score as the wait rooms show it: "Dani 2, Ana 1".
  static std::string ScoreLine(const std::vector<ToFrom>& score);
  // The room size and the pace chosen last, kept for the next room.
  static constexpr const char* kRoomSizeKey = "roomSize";
  static constexpr const char* kRoomPaceKey = "roomPace";

  // The lobby's notices: a join that was not taken, a room that is gone (told by its host, or
  // silent too long), and their buttons' way back to the room list.
  void ShowRoomFull();
  void ShowRoomClosed();
  void RoomClosed();
  void HideRoomNotice();
  bool ShowsRoomClosed() const;
  // Whether the closed-room notice shows for a room that fell silent, not one its host closed:
  // it may be there again, and the seat kept in it stays kept.
  bool RoomMayComeBack() const;

  // A room's start on this phone, handed to the shell.
  void StartPlayWithFriendsGame(const ToFrom& gameData);

 private:
  friend struct LobbyPeer;  // tests read the private state

  void OpenRoomList();
  void RescanRoomList();
  void CleanRoomList();
  void ShowRoomPage();
  void ShowPageButtons();
  void WatchCreateRoom();
  void ShowRoomSize();
  void ShowWaitRoomButton(const platform::Sprite& picture, const char* caption);
  void CleanWaitRoom();
  void ClearLocalReadyList();
  void ShowScore(const std::vector<ToFrom>& score);
  // The create-room screen starts from the size and the pace chosen last.
  void RecallRoomChoices();
  // The host's deal, one board a ready player, and its caller's start.
  void SendStartData();
  // The options of a room's game: its pattern and quick round, and this phone's helps unless
  // the room forbids them.
  GameOptions RoomGame(std::int32_t pattern, bool quickRound, bool noHelps) const;
  // A join was sent at `now`: the seat and the room's lists are waited for from then.
  void StartWatchingRoom(double now);
  void LeaveJoinedRoom();
  void WatchJoinedRoom();
  std::int64_t JoinedRoomDeadlineMicros() const;
  std::int32_t GetLocalServerIndexFromIP(const std::string& serverIP) const;
  // Whether the first joined list names this phone; no: the room full notice.
  bool TakesTheSeat(const std::vector<ToFrom>& clientList);
  // The seat this phone kept in `room` (a room of the list whose game is under way), if any.
  std::optional<room::SavedSeat> SeatKeptIn(const ToFrom& room) const;
  // A room row: its seats and join, or its game under way and, for a kept seat, Volver.
  void ShowRoomRow(std::size_t i, const ToFrom& room, bool twinName);

  void OpenWebTable();
  void CloseWebTable();
  void ShowWebTable();

  Role role_ = Role::kNone;
  std::unique_ptr<web::WebTable> webTable_;
  double discoverTimer = 0;
  // The rooms listed, in their hosts' order, of which the page shown is rows page_ * rows on.
  std::vector<ToFrom> roomsListed;
  std::size_t page_ = 0;
  std::vector<std::string> roomsShown;
  std::string selectedServer;
  // The room joined, as its lists show it: the seat is given once the first joined list names
  // this phone; the room is heard from while lists come.
  std::vector<ToFrom> localReadyList;
  std::vector<std::string> playersIP;
  bool seatTaken = false;
  double joinedAt = 0;
  double lastRoomListAt = 0;
  bool startedWithoutMe = false;
  // The seat asked back with Volver, until the room's start comes or this phone leaves the room
  // (a refused word is not answered: Volver may be pressed again).
  std::optional<room::SavedSeat> resuming;
  // The room joined said it closed (rather than fell silent).
  bool roomSaidClosed = false;
  // Leaving keeps the seat kept in a room that fell silent.
  bool keepSeatOnLeaving = false;
  bool roomChoicesRecalled = false;
};
