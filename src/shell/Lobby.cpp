// The shell's operations of group play: the room list, the create-room screen, the two wait
// rooms, the host's deal and the start of a group game on every phone dealt a board.
#include <string>
#include <vector>

#include "group/GamePlayFriends.h"
#include "net/Discovery.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "shell/GameManager.h"

using platform::At;

// ---- Room list -------------------------------------------------------------------------------

void GameManager::CleanRoomList() {
  GamePlayFriends& friends = *playWithFriends;
  for (std::size_t i = 0; i < friends.roomName.size(); ++i) {
    friends.roomName[i]->SetText("");
    friends.roomPlayers[i]->SetText("");
    friends.roomJoinButton[i]->gameObject()->SetActive(false);
  }
}

void GameManager::FillServerList() {
  CleanRoomList();
  GamePlayFriends& friends = *playWithFriends;
  // Rooms beyond the last row are not shown.
  const std::vector<ToFrom> rooms = discovery->servers;
  for (std::size_t i = 0; i < rooms.size() && i < friends.roomName.size(); ++i) {
    const ToFrom& room = rooms[i];
    friends.roomName[i]->SetText(room.serverName);
    friends.roomPlayers[i]->SetText(std::to_string(room.usedSeats) + " / " +
                                    std::to_string(room.maxPlayers));
    // A full room is listed, but cannot be joined.
    friends.roomJoinButton[i]->gameObject()->SetActive(true);
    friends.roomJoinButton[i]->SetInteractable(room.usedSeats < room.maxPlayers);
  }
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
  const ToFrom room = At(discovery->servers, indexServer, "servers");
  selectedServerIP = room.server;
  selectedServerIndex = GetLocalServerIndexFromIP(room.server);
  uiAnimator->SetTrigger("ShowClientWaitRoom");
  waitRoomTitle->SetText(room.serverName);
  CleanWaitRoom();
  discovery->SendJoin2ServerMsg(room.server);
  // The room list's scans stop here, so the list the room was chosen from stays.
  currentState = GameState::MP_CLIENT_WAIT_ROOM;
}

// ---- Create room and wait rooms --------------------------------------------------------------

void GameManager::CreateRoom() {
  Discovery& network = *discovery;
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

void GameManager::CleanWaitRoom() {
  GamePlayFriends& friends = *playWithFriends;
  for (std::size_t i = 0; i < friends.waitIcon.size(); ++i) {
    friends.waitIcon[i]->SetEnabled(false);
    friends.readyIcon[i]->SetEnabled(false);
    friends.playerNames[i]->SetText("");
  }
}

void GameManager::HideWaitRoom() {
  if (currentState == GameState::MP_HOST_WAIT_ROOM) {
    // The host closes its room: nobody is told, and no scan finds it any more.
    uiAnimator->SetTrigger("HideWaitGame");
    currentState = GameState::MP_CREATE_ROOM;
    playWithFriends->ClearLocalReadyList();
    discovery->IsServing = false;
  } else {
    // A player leaves the room it joined, unannounced, back to a fresh scan.
    uiAnimator->SetTrigger("HideClientWaitRoom");
    currentState = GameState::MP_JOIN_ROOM;
  }
}

void GameManager::ReadyOrStartGame() {
  if (currentState == GameState::MP_CLIENT_WAIT_ROOM) {
    // This phone's ready mark comes back with the host's ready list.
    discovery->SendReady2ServerMsg(selectedServerIP);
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
  difficulty = static_cast<Difficulty>(gameData.difficulty);
  ApplyDifficulty(*playWithFriends);
  gameplayUI->SetActive(true);
  playWithFriends->StartGame();
  currentState = GameState::GAMEPLAY;
}
