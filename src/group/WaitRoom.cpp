// The lobby's create-room screen and wait rooms: the room's size, the host's room, the room a
// player joined with the watch over its seat and its silence, the player rows with their marks,
// and the host's deal.
#include <algorithm>
#include <string>
#include <vector>

#include "group/GamePlayFriends.h"
#include "group/Lobby.h"
#include "group/SavedGames.h"
#include "net/Discovery.h"
#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/parse.h"
#include "platform/prefs.h"
#include "rules/Pattern.h"
#include "shell/Blank.h"
#include "shell/GameManager.h"

using platform::At;

namespace {

// A join is taken when the first joined list names this phone; none within this time, and it
// was not. Lists come every 3 s: none for this long, and the room is gone.
constexpr double kSeatWaitSeconds = 2;
constexpr double kRoomSilenceSeconds = 7;

}  // namespace

// ---- Create room -----------------------------------------------------------------------------

void Lobby::maxPlayerIncrement() {
  if (maxPlayerConfig > 7) return;
  ++maxPlayerConfig;
  ShowRoomSize();
}

void Lobby::maxPlayerDecrement() {
  if (maxPlayerConfig < 3) return;
  --maxPlayerConfig;
  ShowRoomSize();
}

void Lobby::ShowRoomSize() {
  maxPlayersText->SetMessage(N_("%s Jugadores"), {std::to_string(maxPlayerConfig)});
  // A phone that answers scans before it creates its room announces the size chosen so far.
  discovery->maxPlayers = maxPlayerConfig;
}

void Lobby::WatchCreateRoom() { createRoomButton->SetInteractable(!IsBlank(newRoomName->text())); }

void Lobby::CreateRoom() {
  Discovery& network = *discovery;
  // A new room starts from nothing: no room this phone was in, nobody who joined it while it
  // was in the menus; the host registers first when its wait room opens.
  LeaveJoinedRoom();
  network.CloseRoom();
  // A room kept from a game that died is given up for the new one.
  saved::Forget(engine().prefs(), saved::kRoomKey);
  network.serverName = newRoomName->text();
  network.maxPlayers = maxPlayerConfig;
  network.difficulty = static_cast<std::int32_t>(shell->difficulty);
  // The room tells the pattern its next game plays, and its options.
  if (shell->playOptions) {
    network.roomPattern = rules::Number(shell->playOptions->NextPattern());
    network.roomQuickRound = shell->playOptions->quickRound();
  }
  network.roomNoHelps = roomNoHelpsToggle && roomNoHelpsToggle->isOn();
  network.IsServing = true;
  role_ = Role::kHost;
  // The next room starts with this one's size and pace.
  engine().prefs().SetString(kRoomSizeKey, std::to_string(maxPlayerConfig));
  engine().prefs().SetString(kRoomPaceKey, std::to_string(network.difficulty));
  ShowScore({});
  waitRoomTitle->SetText(network.serverName);
  // The host's own row and the count "1 / N" come with its own joined list, a frame or more on.
  waitRoomCurrentPlayers->SetText("0 /" + std::to_string(network.maxPlayers));
  CleanWaitRoom();
  shell->uiAnimator->SetTrigger("ShowWaitGame");
  shell->SetState(GameState::MP_HOST_WAIT_ROOM);
}

// ---- Wait rooms ------------------------------------------------------------------------------

void Lobby::CleanWaitRoom() {
  for (std::size_t i = 0; i < waitIcon.size(); ++i) {
    waitIcon[i]->SetEnabled(false);
    readyIcon[i]->SetEnabled(false);
    playerNames[i]->SetText("");
  }
  waitRoomStartedNotice->gameObject()->SetActive(false);
  waitRoomCurrentPlayers->gameObject()->SetActive(true);
  waitRoomButton->SetInteractable(true);
}

void Lobby::HideWaitRoom() {
  if (shell->currentState == GameState::MP_HOST_WAIT_ROOM) {
    // The host closes its room: its players are told, and no scan finds it any more.
    shell->uiAnimator->SetTrigger("HideWaitGame");
    shell->SetState(GameState::MP_CREATE_ROOM);
    discovery->CloseRoom();
    ClearLocalReadyList();
    discovery->IsServing = false;
    role_ = Role::kNone;
  } else {
    // A player leaves the room it joined, and tells it so, back to a fresh scan.
    LeaveJoinedRoom();
    roomClosedPanel->SetActive(false);
    shell->uiAnimator->SetTrigger("HideClientWaitRoom");
    shell->SetState(GameState::MP_JOIN_ROOM);
  }
}

void Lobby::StartWatchingRoom(double now) {
  roomSaidClosed = false;
  seatTaken = false;
  startedWithoutMe = false;
  joinedAt = lastRoomListAt = now;
}

// Leaving drops all this phone holds of the room: its rows' addresses, its stored ready marks.
void Lobby::LeaveJoinedRoom() {
  discovery->LeaveServer();
  localReadyList = {};
  playersIP.clear();
  resuming.reset();
  seatTaken = false;
  startedWithoutMe = false;
  if (role_ == Role::kPlayer) role_ = Role::kNone;
}

void Lobby::WatchJoinedRoom() {
  if (roomClosedPanel->activeSelf() || startedWithoutMe) return;
  const double now = time().time();
  if (!seatTaken) {
    if (now - joinedAt >= kSeatWaitSeconds) ShowRoomFull();
  } else if (now - lastRoomListAt >= kRoomSilenceSeconds) {
    ShowRoomClosed();
  }
}

// When WatchJoinedRoom next has something to decide: the seat's wait running out, or the room's
// silence growing too long (a loop that sleeps between frames wakes for it).
std::int64_t Lobby::JoinedRoomDeadlineMicros() const {
  if (roomClosedPanel->activeSelf() || startedWithoutMe) return platform::Clock::kNever;
  const double at = seatTaken ? lastRoomListAt + kRoomSilenceSeconds : joinedAt + kSeatWaitSeconds;
  return platform::Clock::ToMicros(at);
}

void Lobby::GameStartedWithoutMe() {
  if (startedWithoutMe || shell->currentState != GameState::MP_CLIENT_WAIT_ROOM) return;
  startedWithoutMe = true;
  waitRoomStartedNotice->gameObject()->SetActive(true);
  waitRoomCurrentPlayers->gameObject()->SetActive(false);
  waitRoomButton->SetInteractable(false);
}

void Lobby::RecallRoomChoices() {
  if (roomChoicesRecalled) return;
  roomChoicesRecalled = true;
  const platform::PrefStore& prefs = engine().prefs();
  const std::optional<double> size = platform::ParseNumber(prefs.GetString(kRoomSizeKey));
  if (size && *size >= 2 && *size <= 8 && *size == static_cast<std::int32_t>(*size)) {
    maxPlayerConfig = static_cast<std::int32_t>(*size);
  }
  const std::optional<double> pace = platform::ParseNumber(prefs.GetString(kRoomPaceKey));
  if (pace && *pace >= 0 && *pace <= 2 && *pace == static_cast<std::int32_t>(*pace) &&
      shell->DifficultyRowOf(static_cast<std::int32_t>(*pace))) {
    shell->SetDifficulty(static_cast<float>(*pace));
  }
  ShowRoomSize();
}

std::string Lobby::ScoreLine(const std::vector<ToFrom>& score) {
  std::string line;
  for (const ToFrom& seat : score) {
    if (seat.wins <= 0 || seat.clientName.empty()) continue;
    if (!line.empty()) line += ", ";
    line += seat.clientName + " " + std::to_string(seat.wins);
  }
  return line;
}

void Lobby::ShowScore(const std::vector<ToFrom>& score) {
  const std::string line = ScoreLine(score);
  scoreText->SetText(line);
  scoreText->gameObject()->SetActive(!line.empty());
}

void Lobby::Rematch() {
  if (role_ != Role::kHost || !game->CallingOver()) {
    platform::log::Line("No game over in a room this phone hosts: no other game");
    return;
  }
  Discovery& network = *discovery;
  // The next game plays the room's next pattern, and the room takes joins again.
  if (shell->playOptions) {
    network.roomPattern = rules::Number(shell->playOptions->NextPattern());
    network.roomQuickRound = shell->playOptions->quickRound();
  }
  network.IsServing = true;
  network.IsAcceptingClients = true;
  if (!network.Rematch()) return;
  game->EndRound();
  // A new deck and new boards for the new game.
  shell->ShuffleAgain();
  shell->gameplayUI->SetActive(false);
  CleanWaitRoom();
  localReadyList = {};
  std::vector<ToFrom> score;
  for (const room::Score& s : network.Score()) {
    ToFrom r;
    r.client = s.client;
    r.clientName = s.name;
    r.wins = s.wins;
    score.push_back(r);
  }
  ShowScore(score);
  shell->SetState(GameState::MP_HOST_WAIT_ROOM);
  platform::log::Line("The room plays another game");
}

void Lobby::BackToWaitRoom(const std::vector<ToFrom>& score) {
  const GameState state = shell->currentState;
  if (role_ != Role::kPlayer || discovery->JoinedServer() != selectedServer ||
      roomClosedPanel->activeSelf() ||
      (state != GameState::ENDGAME && state != GameState::GAMEPLAY &&
       state != GameState::MP_CLIENT_WAIT_ROOM)) {
    platform::log::Line("Another game in a room this phone does not wait in: nothing changes");
    return;
  }
  game->EndRound();
  shell->gameplayUI->SetActive(false);
  CleanWaitRoom();
  localReadyList = {};
  startedWithoutMe = false;
  lastRoomListAt = time().time();
  ShowScore(score);
  if (state == GameState::MP_CLIENT_WAIT_ROOM) {
    ShowWaitRoomButton(playerPicture, N_("Estoy listo"));
  } else {
    shell->SetState(GameState::MP_CLIENT_WAIT_ROOM);
  }
  platform::log::Line("The room plays another game: back in its wait room");
}

void Lobby::ClearLocalReadyList() {
  localReadyList = {};
  discovery->ClearClientLists();
}

bool Lobby::TakesTheSeat(const std::vector<ToFrom>& clientList) {
  lastRoomListAt = time().time();
  if (seatTaken) return true;
  // The first list tells whether the join was taken: a room that is full leaves it out.
  const std::string& self = discovery->LocalIP();
  if (std::none_of(clientList.begin(), clientList.end(),
                   [&](const ToFrom& r) { return r.client == self; })) {
    ShowRoomFull();
    return false;
  }
  seatTaken = true;
  return true;
}

void Lobby::UpdatePlayersJoinList(const std::vector<ToFrom>& clientList) {
  const bool player = shell->currentState == GameState::MP_CLIENT_WAIT_ROOM;
  if (player && !TakesTheSeat(clientList)) return;

  // 1-2. One row a player, in the order they joined, each waiting until the ready marks come
  // back; the rows past the list are emptied, since a player that left is gone from it.
  const std::size_t rows = playerNames.size();
  playersIP.assign(rows, std::string());
  for (std::size_t i = 0; i < rows; ++i) {
    const bool held = i < clientList.size();
    playerNames[i]->SetText(held ? clientList[i].clientName : "");
    // A phone at the web table whose socket is down keeps its seat, marked.
    if (held && webTable_ && web::WebSeats::IsSeatAddress(clientList[i].client) &&
        !webTable_->seats().Online(clientList[i].client)) {
      playerNames[i]->SetMessage(N_("%s (sin conexión)"), {clientList[i].clientName});
    }
    if (held) playersIP[i] = clientList[i].client;
    waitIcon[i]->SetEnabled(held);
    readyIcon[i]->SetEnabled(false);
  }

  // 3. The room's size: as the room announced it when this phone found it, or this phone's own.
  std::int32_t maximum = discovery->maxPlayers;
  if (player) {
    const std::int32_t k = GetLocalServerIndexFromIP(selectedServer);
    if (k == -1) {
      // The room is gone from the list this phone joined it from: back to the room list.
      HideWaitRoom();
      return;
    }
    maximum = At(discovery->servers, k, "servers").maxPlayers;
  }

  // 4-5. The count covers the whole list (the phones in a browser, which sit on top of the
  // room's size, counted apart); the ready marks shown last come back.
  const auto browsers = std::count_if(clientList.begin(), clientList.end(),
                                      [](const ToFrom& c) { return room::IsBrowserSeat(c.client); });
  const std::string desktops = std::to_string(clientList.size() - static_cast<std::size_t>(browsers));
  if (browsers == 0) {
    waitRoomCurrentPlayers->SetText(desktops + " / " + std::to_string(maximum));
  } else {
    waitRoomCurrentPlayers->SetMessage(N_("%s / %s y %s en el teléfono"),
                                       {desktops, std::to_string(maximum), std::to_string(browsers)});
  }
  if (!localReadyList.empty()) UpdatePlayersReadyList(std::vector<ToFrom>(localReadyList));
}

void Lobby::UpdatePlayersReadyList(const std::vector<ToFrom>& readyList) {
  if (shell->currentState == GameState::MP_CLIENT_WAIT_ROOM) lastRoomListAt = time().time();
  // Each row with a player shows whether the list holds it: a player that joined again, or
  // left, is not ready any more. A row without a player (no address) is never marked.
  for (std::size_t i = 0; i < playersIP.size() && i < waitIcon.size(); ++i) {
    const std::string& ip = playersIP[i];
    if (ip.empty()) continue;
    const bool ready = std::any_of(readyList.begin(), readyList.end(),
                                   [&](const ToFrom& r) { return r.client == ip; });
    waitIcon[i]->SetEnabled(!ready);
    readyIcon[i]->SetEnabled(ready);
  }
  localReadyList = readyList;
}

std::vector<std::string> Lobby::TableNames() const {
  std::vector<std::string> names;
  for (const ToFrom& player : localReadyList) {
    if (!player.clientName.empty()) names.push_back(player.clientName);
  }
  return names;
}

void Lobby::ReadyOrStartGame() {
  const GameState state = shell->currentState;
  if (state == GameState::MP_CLIENT_WAIT_ROOM) {
    // A room this phone has left (it closed, or had no seat for it) is not told it is ready.
    if (discovery->JoinedServer() != selectedServer) {
      platform::log::Line("Not in the room " + selectedServer + ": no ready");
      return;
    }
    // This phone's ready mark comes back with the host's ready list.
    discovery->SendReady2ServerMsg(selectedServer);
    return;
  }
  // Only a host deals, from its wait room: a phone that watched another's game, now over, is
  // no host.
  if (state != GameState::MP_HOST_WAIT_ROOM) {
    platform::log::Line("Not in a host's wait room: no deal");
    return;
  }
  // A host deals once: a second press before its own start message is back would start a
  // second caller on the same deck.
  if (game->isHost) {
    platform::log::Line("The game has already started: no second deal");
    return;
  }
  discovery->IsServing = false;
  discovery->IsAcceptingClients = false;
  SendStartData();
}

// ---- The group game --------------------------------------------------------------------------

GameOptions Lobby::RoomGame(std::int32_t pattern, bool quickRound, bool noHelps) const {
  GameOptions options;
  options.pattern = rules::PatternFromNumber(pattern).value_or(rules::Pattern::kFull);
  options.quickRound = quickRound;
  // The helps are this phone's own choice, unless the room forbids them.
  if (shell->playOptions && !noHelps) {
    options.hint = shell->playOptions->hint();
    options.autoBeans = shell->playOptions->autoBeans();
  }
  return options;
}

void Lobby::SendStartData() {
  // The game dealt now plays the room's pattern: with a new one every game, the next.
  if (shell->playOptions) {
    const GameOptions taken = shell->playOptions->TakeGame();
    discovery->roomPattern = rules::Number(taken.pattern);
    discovery->roomQuickRound = taken.quickRound;
  }
  game->options = RoomGame(discovery->roomPattern, discovery->roomQuickRound, discovery->roomNoHelps);
  // The i-th ready player, the host first, gets the board at place i of the host's shuffle, so
  // no two players get the same board. Players beyond the last board get none.
  const std::vector<ToFrom> ready = discovery->clientsThatAreReady;
  const std::vector<BoardRef>& boards = shell->boards;
  for (std::size_t i = 0; i < ready.size() && i < boards.size(); ++i) {
    const Board& dealt = platform::Deref(boards[i].get(), "board record");
    discovery->SendStart2Client(dealt.id, ready[i].client);
  }
  game->isHost = true;
  game->KeepRoom();
  game->SingCard();
}

void Lobby::StartPlayWithFriendsGame(const ToFrom& gameData) {
  const bool fresh = !game->started();
  // A start from an older host says no pattern: the full board.
  if (fresh) game->options = RoomGame(gameData.pattern, gameData.quickRound, gameData.noHelps);
  shell->StartPlayWithFriendsGame(gameData.dealtBoard(), gameData.difficulty);
  // A seat taken back: its beans and calls come back over the board dealt again.
  if (resuming && fresh && game->started()) game->RestoreSeat(*resuming);
  resuming.reset();
}
