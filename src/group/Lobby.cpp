// The shell's operations of group play: the room list, the create-room screen, the two wait
// rooms, the host's deal and the start of a group game on every phone dealt a board; and which
// controller plays. They are the shell's (GameManager's) but written here, beside the group
// controller and the network component they work with, so that the shell includes neither.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "group/GamePlayFriends.h"
#include "net/Discovery.h"
#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "platform/parse.h"
#include "shell/Blank.h"
#include "shell/GameManager.h"

using platform::At;

namespace {

// A join is taken when the first joined list names this phone; none within this time, and it
// was not. Lists come every 3 s: none for this long, and the room is gone.
constexpr double kSeatWaitSeconds = 2;
constexpr double kRoomSilenceSeconds = 7;

// A room that closes under a game leaves nothing to play: its notice leads to the main menu, as
// after a game. Over the wait room it leads back to the room list.
bool ClosedUnderAGame(GameState state) { return state == GameState::GAMEPLAY; }

}  // namespace

GameController& GameManager::InPlay() const {
  if (isMultiplayer) return *playWithFriends;
  return *playAlone;
}

// ---- The network under the menus -------------------------------------------------------------

void GameManager::NameThisPhone() { discovery->clientName = playerName; }

void GameManager::LeaveAnyRoom() {
  // Leaving the game leaves its room: a host closes it, a player tells its host.
  discovery->CloseRoom();
  discovery->LeaveServer();
}

void GameManager::WatchRoomInGame() { playWithFriends->WatchRoomInGame(); }

std::int64_t GameManager::RoomInGameDeadlineMicros() const {
  return playWithFriends->RoomInGameDeadlineMicros();
}

// ---- Room list -------------------------------------------------------------------------------

void GameManager::OpenRoomList() {
  CleanRoomList();
  discoverTimer = time().time();
  discovery->ForgetServers();
  discovery->DiscoverServers();
}

void GameManager::RescanRoomList() {
  const platform::Clock& clock = time();
  if (clock.timeMicros() - platform::Clock::ToMicros(discoverTimer) >=
      platform::Clock::ToMicros(discoveryTime)) {
    discovery->DiscoverServers();
    discoverTimer = clock.time();
  }
}

void GameManager::CleanRoomList() {
  GamePlayFriends& friends = *playWithFriends;
  for (std::size_t i = 0; i < friends.roomName.size(); ++i) {
    friends.roomName[i]->SetText("");
    friends.roomPlayers[i]->SetText("");
    friends.roomAddress[i]->SetText("");
    friends.roomJoinButton[i]->gameObject()->SetActive(false);
  }
}

void GameManager::FillServerList() {
  CleanRoomList();
  GamePlayFriends& friends = *playWithFriends;
  // Only the rooms somebody hosts: a host counts itself, so a phone still in the menus, which
  // answers with no seat taken, is no room. They keep their places, in the order of their
  // hosts' addresses.
  std::vector<ToFrom> rooms;
  for (const ToFrom& room : discovery->servers) {
    if (room.usedSeats >= 1) rooms.push_back(room);
  }
  auto number = [](const ToFrom& r) { return platform::Ipv4Number(r.server).value_or(0); };
  std::stable_sort(rooms.begin(), rooms.end(),
                   [&](const ToFrom& a, const ToFrom& b) { return number(a) < number(b); });
  auto sharesItsName = [&](const ToFrom& room) {
    return std::count_if(rooms.begin(), rooms.end(), [&](const ToFrom& r) {
             return r.serverName == room.serverName;
           }) > 1;
  };

  // Rooms beyond the last row are not shown.
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < rooms.size() && i < friends.roomName.size(); ++i) {
    const ToFrom& room = rooms[i];
    friends.roomName[i]->SetText(room.serverName);
    friends.roomAddress[i]->SetText(sharesItsName(room) ? room.server : "");
    friends.roomPlayers[i]->SetText(std::to_string(room.usedSeats) + " / " +
                                    std::to_string(room.maxPlayers));
    // A full room is listed, but cannot be joined.
    friends.roomJoinButton[i]->gameObject()->SetActive(true);
    friends.roomJoinButton[i]->SetInteractable(room.usedSeats < room.maxPlayers);
    shown.push_back(room.server);
  }
  friends.ShowRooms(std::move(shown));
}

std::int32_t GameManager::GetLocalServerIndexFromIP(const std::string& serverIP) const {
  const std::vector<ToFrom>& rooms = discovery->servers;
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    if (rooms[i].server == serverIP) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t GameManager::GetLocalServerIndexFromIP() const {
  return GetLocalServerIndexFromIP(selectedServerIP);
}

void GameManager::JoinRoom(std::int32_t indexServer) {
  // The row's room, by its host's address: rows are in their own order, not the scan's.
  const std::string& server = At(playWithFriends->RoomsShown(), indexServer, "room list rows");
  const ToFrom room = platform::Deref(discovery->servers.Find(server), "the row's room");
  LeaveJoinedRoom();
  selectedServerIP = room.server;
  selectedServerIndex = GetLocalServerIndexFromIP(room.server);
  uiAnimator->SetTrigger("ShowClientWaitRoom");
  waitRoomTitle->SetText(room.serverName);
  CleanWaitRoom();
  discovery->SendJoin2ServerMsg(room.server);
  playWithFriends->StartWatchingRoom(time().time());
  // The room list's scans stop here, so the list the room was chosen from stays.
  currentState = GameState::MP_CLIENT_WAIT_ROOM;
}

// ---- Create room and wait rooms --------------------------------------------------------------

void GameManager::WatchCreateRoom() {
  createRoomButton->SetInteractable(!IsBlank(playWithFriends->newRoomName->text()));
}

void GameManager::CreateRoom() {
  Discovery& network = *discovery;
  // A new room starts from nothing: no room this phone was in, nobody who joined it while it
  // was in the menus; the host registers first when its wait room opens.
  LeaveJoinedRoom();
  network.CloseRoom();
  network.serverName = playWithFriends->newRoomName->text();
  network.maxPlayers = playWithFriends->maxPlayerConfig;
  network.difficulty = static_cast<std::int32_t>(difficulty);
  network.IsServing = true;
  waitRoomTitle->SetText(network.serverName);
  // The host's own row and the count "1 / N" come with its own joined list, a frame or more on.
  waitRoomCurrentPlayers->SetText("0 /" + std::to_string(network.maxPlayers));
  CleanWaitRoom();
  uiAnimator->SetTrigger("ShowWaitGame");
  currentState = GameState::MP_HOST_WAIT_ROOM;
}

void GameManager::OpenHostWaitRoom() { discovery->RegisterServerAsClient(); }

void GameManager::CleanWaitRoom() {
  GamePlayFriends& friends = *playWithFriends;
  for (std::size_t i = 0; i < friends.waitIcon.size(); ++i) {
    friends.waitIcon[i]->SetEnabled(false);
    friends.readyIcon[i]->SetEnabled(false);
    friends.playerNames[i]->SetText("");
  }
  friends.waitRoomStartedNotice->gameObject()->SetActive(false);
  waitRoomCurrentPlayers->gameObject()->SetActive(true);
  waitRoomButton->SetInteractable(true);
}

void GameManager::HideWaitRoom() {
  if (currentState == GameState::MP_HOST_WAIT_ROOM) {
    // The host closes its room: its players are told, and no scan finds it any more.
    uiAnimator->SetTrigger("HideWaitGame");
    currentState = GameState::MP_CREATE_ROOM;
    discovery->CloseRoom();
    playWithFriends->ClearLocalReadyList();
    discovery->IsServing = false;
  } else {
    // A player leaves the room it joined, and tells it so, back to a fresh scan.
    LeaveJoinedRoom();
    playWithFriends->roomClosedPanel->SetActive(false);
    uiAnimator->SetTrigger("HideClientWaitRoom");
    currentState = GameState::MP_JOIN_ROOM;
  }
}

void GameManager::LeaveJoinedRoom() {
  discovery->LeaveServer();
  playWithFriends->ForgetJoinedRoom();
}

void GameManager::WatchJoinedRoom() {
  GamePlayFriends& friends = *playWithFriends;
  if (friends.roomClosedPanel->activeSelf() || friends.StartedWithoutMe()) return;
  const double now = time().time();
  if (!friends.SeatTaken()) {
    if (now - friends.JoinedAt() >= kSeatWaitSeconds) ShowRoomFull();
  } else if (now - friends.LastRoomListAt() >= kRoomSilenceSeconds) {
    ShowRoomClosed();
  }
}

// When WatchJoinedRoom next has something to decide: the seat's wait running out, or the room's
// silence growing too long (a loop that sleeps between frames wakes for it).
std::int64_t GameManager::JoinedRoomDeadlineMicros() const {
  const GamePlayFriends& friends = *playWithFriends;
  if (friends.roomClosedPanel->activeSelf() || friends.StartedWithoutMe()) return platform::Clock::kNever;
  const double at = friends.SeatTaken() ? friends.LastRoomListAt() + kRoomSilenceSeconds
                                        : friends.JoinedAt() + kSeatWaitSeconds;
  return platform::Clock::ToMicros(at);
}

void GameManager::ShowRoomFull() {
  // The join was not taken: told so over the room list, back to which the player goes.
  LeaveJoinedRoom();
  playWithFriends->roomFullPanel->SetActive(true);
  uiAnimator->SetTrigger("HideClientWaitRoom");
  currentState = GameState::MP_JOIN_ROOM;
}

void GameManager::ShowRoomClosed() {
  // Over the wait room, until the player goes back to the room list; or over a game, until the
  // player goes back to the main menu.
  LeaveJoinedRoom();
  playWithFriends->roomClosedLabel->SetText(ClosedUnderAGame(currentState) ? "Ir al menú"
                                                                            : "Ver salas");
  playWithFriends->roomClosedPanel->SetActive(true);
  waitRoomButton->SetInteractable(false);
}

void GameManager::RoomClosed() {
  if (currentState == GameState::MP_CLIENT_WAIT_ROOM ||
      (currentState == GameState::GAMEPLAY && playWithFriends->PlayingForARoom())) {
    ShowRoomClosed();
  }
}

void GameManager::HideRoomNotice() {
  GamePlayFriends& friends = *playWithFriends;
  friends.roomFullPanel->SetActive(false);
  if (friends.roomClosedPanel->activeSelf() && currentState == GameState::MP_CLIENT_WAIT_ROOM) {
    HideWaitRoom();
  }
  if (friends.roomClosedPanel->activeSelf() && ClosedUnderAGame(currentState)) {
    RestartGame();
    return;
  }
  friends.roomClosedPanel->SetActive(false);
}

void GameManager::ReadyOrStartGame() {
  if (currentState == GameState::MP_CLIENT_WAIT_ROOM) {
    // A room this phone has left (it closed, or had no seat for it) is not told it is ready.
    if (discovery->JoinedServer() != selectedServerIP) {
      platform::log::Line("Not in the room " + selectedServerIP + ": no ready");
      return;
    }
    // This phone's ready mark comes back with the host's ready list.
    discovery->SendReady2ServerMsg(selectedServerIP);
    return;
  }
  // Only a host deals, from its wait room: a phone that watched another's game, now over, is
  // no host.
  if (currentState != GameState::MP_HOST_WAIT_ROOM) {
    platform::log::Line("Not in a host's wait room: no deal");
    return;
  }
  // A host deals once: a second press before its own start message is back would start a
  // second caller on the same deck.
  if (playWithFriends->isServer) {
    platform::log::Line("The game has already started: no second deal");
    return;
  }
  discovery->IsServing = false;
  discovery->IsAcceptingClients = false;
  SendStartData();
}

// ---- The group game --------------------------------------------------------------------------

void GameManager::SendStartData() {
  // The i-th ready player, the host first, gets the board at place i of the host's shuffle, so
  // no two players get the same board. Players beyond the last board get none.
  const std::vector<ToFrom> ready = discovery->clientsThatAreReady;
  for (std::size_t i = 0; i < ready.size() && i < boards.size(); ++i) {
    const Board& dealt = platform::Deref(boards[i].get(), "board record");
    discovery->SendStart2Client(dealt.id, ready[i].client);
  }
  playWithFriends->isServer = true;
  playWithFriends->SingCard();
}

void GameManager::StartPlayWithFriendsGame(const ToFrom& gameData) {
  // The room sends its start more than once: a phone already in the game takes a copy as
  // nothing new.
  if (playWithFriends->started()) {
    platform::log::Line("Start again from the room: this phone's game is already on");
    return;
  }
  bgm->Stop();
  playWithFriends->SetBoard(gameData.playSet);
  // The room's level is looked up in the table before it becomes a Difficulty: one outside it
  // leaves the difficulty, the pitch and the pace as they were.
  if (DifficultyRowOf(gameData.difficulty)) {
    difficulty = static_cast<Difficulty>(gameData.difficulty);
    ApplyDifficulty(*playWithFriends);
  } else {
    platform::log::Line("The room's difficulty " + std::to_string(gameData.difficulty) +
                        " is not in the table: the pace stays as it was");
  }
  gameplayUI->SetActive(true);
  playWithFriends->StartGame();
  currentState = GameState::GAMEPLAY;
}
