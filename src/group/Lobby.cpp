// The lobby's part of the shell's states, the room list and its pages, and the notices of a room
// that was full or is gone. The create-room screen, the wait rooms and the deal are in
// WaitRoom.cpp.
#include "group/Lobby.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "group/GamePlayFriends.h"
#include "group/SavedGames.h"
#include "net/Discovery.h"
#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/language.h"
#include "platform/log.h"
#include "rules/Pattern.h"
#include "platform/parse.h"
#include "shell/GameManager.h"
#include "shell/PlayOptions.h"

using platform::At;

namespace {

// A room that closes under a game leaves nothing to play: its notice leads to the main menu, as
// after a game. Over the wait room it leads back to the room list.
bool ClosedUnderAGame(GameState state) {
  return state == GameState::GAMEPLAY || state == GameState::ENDGAME;
}


}  // namespace

// ---- The shell's states ----------------------------------------------------------------------

void Lobby::EnterState(GameState state) {
  switch (state) {
    case GameState::MP_JOIN_ROOM:
      OpenRoomList();
      break;
    case GameState::MP_CREATE_ROOM:
      RecallRoomChoices();
      break;
    case GameState::MP_HOST_WAIT_ROOM:
      ShowWaitRoomButton(hostPicture, N_("Comenzar"));
      // The host registers first, so its own row and count come with its first joined list; a
      // room that plays another game is there already, its page served as it was.
      if (!discovery->HostsRoom()) {
        discovery->RegisterServerAsClient();
        OpenWebTable();
      }
      break;
    case GameState::MP_CLIENT_WAIT_ROOM:
      ShowWaitRoomButton(playerPicture, N_("Estoy listo"));
      break;
    default:
      break;
  }
}

// The wait room's one button: the host's play arrow and "Comenzar", or a player's tick and
// "Estoy listo", the caption beside the picture's own sign.
void Lobby::ShowWaitRoomButton(const platform::Sprite& picture, const char* caption) {
  platform::Deref(waitRoomButton->image(), "waitRoomButton picture").SetSprite(picture);
  waitRoomButtonLabel->SetMessage(caption);
}

void Lobby::RunState(GameState state) {
  switch (state) {
    case GameState::MP_JOIN_ROOM:
      RescanRoomList();
      break;
    case GameState::MP_CREATE_ROOM:
      WatchCreateRoom();
      break;
    case GameState::MP_CLIENT_WAIT_ROOM:
      WatchJoinedRoom();
      break;
    case GameState::GAMEPLAY:
      game->WatchRoomInGame();  // a group game's only
      break;
    default:
      break;
  }
}

// In the room list, the next scan (every discoveryTime seconds); in a player's wait room, the
// next look at whether the seat was taken or the room fell silent; in a group game, when the
// room's silence would close it.
std::int64_t Lobby::StateDeadlineMicros(GameState state) const {
  switch (state) {
    case GameState::MP_JOIN_ROOM:
      return platform::Clock::Later(platform::Clock::ToMicros(discoverTimer),
                                    platform::Clock::ToMicros(discoveryTime));
    case GameState::MP_CLIENT_WAIT_ROOM:
      return JoinedRoomDeadlineMicros();
    case GameState::GAMEPLAY:
      return game->RoomInGameDeadlineMicros();
    default:
      return platform::Clock::kNever;
  }
}

void Lobby::NameThisPhone(const std::string& name) { discovery->clientName = name; }

void Lobby::LeaveAnyRoom() {
  discovery->CloseRoom();
  discovery->LeaveServer();
  // A game left is not taken back; but for a room that fell silent under it.
  if (!keepSeatOnLeaving) saved::Forget(engine().prefs(), saved::kSeatKey);
  saved::Forget(engine().prefs(), saved::kRoomKey);
}

// ---- Room list -------------------------------------------------------------------------------

void Lobby::OpenRoomList() {
  CleanRoomList();
  roomsListed.clear();
  page_ = 0;
  ShowPageButtons();
  discoverTimer = time().time();
  discovery->ForgetServers();
  discovery->DiscoverServers();
}

void Lobby::RescanRoomList() {
  const platform::Clock& clock = time();
  if (clock.timeMicros() - platform::Clock::ToMicros(discoverTimer) >=
      platform::Clock::ToMicros(discoveryTime)) {
    discovery->DiscoverServers();
    discoverTimer = clock.time();
  }
}

void Lobby::CleanRoomList() {
  for (std::size_t i = 0; i < roomName.size(); ++i) {
    roomName[i]->SetText("");
    roomPlayers[i]->SetText("");
    if (i < roomPattern.size()) roomPattern[i]->SetText("");
    roomAddress[i]->SetText("");
    roomJoinButton[i]->gameObject()->SetActive(false);
    roomState[i]->SetText("");
    roomRejoinButton[i]->gameObject()->SetActive(false);
  }
}

void Lobby::FillServerList() {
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
  roomsListed = std::move(rooms);
  // The page shown stays, unless rooms went and it is gone: then the last one.
  page_ = std::min(page_, RoomPages() - 1);
  ShowRoomPage();
}

std::size_t Lobby::RoomPages() const {
  const std::size_t rows = std::max<std::size_t>(roomName.size(), 1);
  return std::max<std::size_t>((roomsListed.size() + rows - 1) / rows, 1);
}

void Lobby::NextRoomPage() {
  if (page_ + 1 >= RoomPages()) return;
  ++page_;
  ShowRoomPage();
}

void Lobby::PreviousRoomPage() {
  if (page_ == 0) return;
  --page_;
  ShowRoomPage();
}

void Lobby::ShowRoomPage() {
  CleanRoomList();
  auto sharesItsName = [&](const ToFrom& room) {
    return std::count_if(roomsListed.begin(), roomsListed.end(), [&](const ToFrom& r) {
             return r.serverName == room.serverName;
           }) > 1;
  };
  std::vector<std::string> shown;
  const std::size_t first = page_ * roomName.size();
  for (std::size_t i = 0; i < roomName.size() && first + i < roomsListed.size(); ++i) {
    const ToFrom& room = roomsListed[first + i];
    ShowRoomRow(i, room, sharesItsName(room));
    shown.push_back(room.server);
  }
  roomsShown = std::move(shown);
  ShowPageButtons();
}

namespace {

// What a room's row says of how it plays: its pattern and what an older phone plays there; for
// a full-board room, its quick round and its "Sin ayudas" (the row has room for one line). A
// message and what fills it; no message for today's game.
struct RoomWays {
  const char* msgid = nullptr;
  std::vector<std::string> args;
};

RoomWays RoomWaysOf(const ToFrom& room, const platform::Engine& engine) {
  const std::optional<rules::Pattern> pattern = rules::PatternFromNumber(room.pattern);
  if (pattern && *pattern != rules::Pattern::kFull) {
    return {N_("%s (jugadores con versión antigua: tabla llena)"),
            {engine.Tr(PatternText(*pattern))}};
  }
  if (room.quickRound && room.noHelps) return {N_("Ronda rápida, sin ayudas"), {}};
  if (room.quickRound) return {N_("Ronda rápida"), {}};
  if (room.noHelps) return {N_("Sin ayudas"), {}};
  return {};
}

}  // namespace

void Lobby::ShowRoomRow(std::size_t i, const ToFrom& room, bool twinName) {
  roomName[i]->SetText(room.serverName);
  // The way the room plays under its name; the host's address first when the name is a twin's.
  const RoomWays ways = RoomWaysOf(room, engine());
  const std::string waysShown =
      ways.msgid == nullptr ? "" : platform::Fill(engine().Tr(ways.msgid), ways.args);
  roomAddress[i]->SetText(
      twinName ? room.server + (waysShown.empty() ? "" : " · " + waysShown) : "");
  if (i < roomPattern.size()) {
    if (twinName || ways.msgid == nullptr) {
      roomPattern[i]->SetText("");
    } else {
      roomPattern[i]->SetMessage(ways.msgid, ways.args);
    }
  }
  if (room.playing) {
    // A game under way takes no join; a phone that kept its seat there may take it back.
    roomPlayers[i]->SetText("");
    roomState[i]->SetMessage(N_("Partida en curso\n(%s jugando)"), {std::to_string(room.usedSeats)});
    const bool rejoin = SeatKeptIn(room).has_value();
    roomRejoinButton[i]->gameObject()->SetActive(rejoin);
    // The state takes the join's place; beside Volver it takes the count's, and the way the
    // room plays, which the phone that played there knows, gives it the room.
    platform::GameObject& state = *roomState[i]->gameObject();
    state.rect.x = rejoin ? kStateBesideVolverX : roomJoinButton[i]->gameObject()->rect.x;
    if (rejoin && i < roomPattern.size()) roomPattern[i]->SetText("");
    return;
  }
  roomPlayers[i]->SetText(std::to_string(room.usedSeats) + " / " + std::to_string(room.maxPlayers));
  // A full room is listed, but cannot be joined.
  roomJoinButton[i]->gameObject()->SetActive(true);
  roomJoinButton[i]->SetInteractable(room.usedSeats < room.maxPlayers);
}

// The page buttons and "2 / 3" show only while the rooms take more than one page; a button that
// would lead past the first or the last page cannot be pressed.
void Lobby::ShowPageButtons() {
  const std::size_t pages = RoomPages();
  const bool paged = pages > 1;
  roomPagePrevButton->gameObject()->SetActive(paged);
  roomPageNextButton->gameObject()->SetActive(paged);
  roomPageText->gameObject()->SetActive(paged);
  roomPagePrevButton->SetInteractable(page_ > 0);
  roomPageNextButton->SetInteractable(page_ + 1 < pages);
  roomPageText->SetText(paged ? std::to_string(page_ + 1) + " / " + std::to_string(pages) : "");
}

std::int32_t Lobby::GetLocalServerIndexFromIP(const std::string& serverIP) const {
  const std::vector<ToFrom>& rooms = discovery->servers;
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    if (rooms[i].server == serverIP) return static_cast<std::int32_t>(i);
  }
  return -1;
}

void Lobby::JoinRoom(std::int32_t indexServer) {
  // The row's room, by its host's address: rows are in their own order, not the scan's.
  const std::string& server = At(roomsShown, indexServer, "room list rows");
  const ToFrom room = platform::Deref(discovery->servers.Find(server), "the row's room");
  LeaveJoinedRoom();
  selectedServer = room.server;
  role_ = Role::kPlayer;
  shell->uiAnimator->SetTrigger("ShowClientWaitRoom");
  waitRoomTitle->SetText(room.serverName);
  CleanWaitRoom();
  discovery->SendJoin2ServerMsg(room.server);
  StartWatchingRoom(time().time());
  // The room list's scans stop here, so the list the room was chosen from stays.
  shell->SetState(GameState::MP_CLIENT_WAIT_ROOM);
}

// ---- A seat taken back, a room gone on with ----------------------------------------------------

std::optional<room::SavedSeat> Lobby::SeatKeptIn(const ToFrom& room) const {
  std::optional<room::SavedSeat> kept = saved::LoadSeat(engine().prefs(), *shell);
  // The host keeps its address; this phone may have come back on another.
  if (kept && (kept->host == room.server || (!room.room.empty() && kept->roomId == room.room))) {
    return kept;
  }
  return std::nullopt;
}

void Lobby::RejoinRoom(std::int32_t indexServer) {
  const std::string& server = At(roomsShown, indexServer, "room list rows");
  const ToFrom room = platform::Deref(discovery->servers.Find(server), "the row's room");
  std::optional<room::SavedSeat> kept = SeatKeptIn(room);
  if (!room.playing || !kept) {
    platform::log::Line("No seat kept in the room " + server + ": nothing to take back");
    return;
  }
  LeaveJoinedRoom();
  selectedServer = room.server;
  role_ = Role::kPlayer;
  roomSaidClosed = false;
  discovery->SendResume2ServerMsg(room.server, kept->roomId, kept->token);
  resuming = std::move(kept);
}

void Lobby::OfferSavedGame() {
  const std::optional<room::SavedRoom> kept = saved::LoadRoom(engine().prefs(), *shell);
  const bool offer = kept.has_value() && kept->host == discovery->LocalIP();
  resumeRoomButton->gameObject()->SetActive(offer);
  friendsHint->SetActive(!offer);
}

void Lobby::ResumeHostedRoom() {
  std::optional<room::SavedRoom> kept = saved::LoadRoom(engine().prefs(), *shell);
  if (!kept || kept->host != discovery->LocalIP()) {
    platform::log::Line("No room kept on this address: nothing to go on with");
    OfferSavedGame();
    return;
  }
  // The deck in the order the room called it; the rest of its game as it was kept.
  std::vector<CardRef> deck;
  for (std::int32_t id : kept->deck) deck.push_back(At(shell->sortedCards, id, "sortedCards"));
  shell->cards = std::move(deck);
  const std::int32_t board = platform::Deref(kept->room.SeatOf(kept->host), "own seat").board;
  const std::vector<std::int32_t> called = kept->room.called();
  std::optional<room::SavedSeat> own = saved::LoadSeat(engine().prefs(), *shell);
  if (own && own->roomId != kept->room.id()) own.reset();

  LeaveJoinedRoom();
  Discovery& network = *discovery;
  network.serverName = kept->name;
  network.maxPlayers = kept->room.capacity();
  network.difficulty = kept->level;
  network.RestoreRoom(std::move(kept->room));
  role_ = Role::kHost;
  resumeRoomButton->gameObject()->SetActive(false);
  shell->ShowWithFriendsMode();
  game->isHost = true;
  game->options = RoomGame(network.roomPattern, false, network.roomNoHelps);
  shell->StartPlayWithFriendsGame(board, network.difficulty);
  game->ResumeCalling(called, own);
  platform::log::Line("The room goes on after " + std::to_string(called.size()) + " calls");
}

// ---- The lobby's notices ---------------------------------------------------------------------

void Lobby::ShowRoomFull() {
  // The join was not taken: told so over the room list, back to which the player goes.
  LeaveJoinedRoom();
  roomFullPanel->SetActive(true);
  shell->uiAnimator->SetTrigger("HideClientWaitRoom");
  shell->SetState(GameState::MP_JOIN_ROOM);
}

void Lobby::ShowRoomClosed() {
  // Over the wait room, until the player goes back to the room list; or over a game, until the
  // player goes back to the main menu. Who hosted the room, as it told this phone, before the
  // room is left.
  const std::string host = discovery->RoomHostName();
  LeaveJoinedRoom();
  roomClosedLabel->SetMessage(ClosedUnderAGame(shell->currentState) ? N_("Ir al menú")
                                                                        : N_("Ver salas"));
  // Who closed the room, or went silent: the host, by its name.
  if (host.empty()) {
    roomClosedText->SetMessage(N_("La sala se cerró"));
  } else if (roomSaidClosed) {
    roomClosedText->SetMessage(N_("%s cerró la sala"), {host});
  } else {
    roomClosedText->SetMessage(N_("%s se desconectó"), {host});
  }
  game->rematchBar->SetActive(false);
  roomClosedPanel->SetActive(true);
  waitRoomButton->SetInteractable(false);
}

bool Lobby::ShowsRoomClosed() const { return roomClosedPanel->activeSelf(); }

void Lobby::RoomClosed() {
  const GameState state = shell->currentState;
  // A player waiting at its end panel for the room's next game hears it too.
  const bool waitsForAnother = state == GameState::ENDGAME && role_ == Role::kPlayer &&
                               !discovery->JoinedServer().empty();
  if (state == GameState::MP_CLIENT_WAIT_ROOM || waitsForAnother ||
      (state == GameState::GAMEPLAY && game->PlayingForARoom())) {
    roomSaidClosed = true;
    ShowRoomClosed();
  }
}

bool Lobby::RoomMayComeBack() const { return ShowsRoomClosed() && !roomSaidClosed; }

void Lobby::HideRoomNotice() {
  roomFullPanel->SetActive(false);
  if (roomClosedPanel->activeSelf() && shell->currentState == GameState::MP_CLIENT_WAIT_ROOM) {
    HideWaitRoom();
  }
  if (roomClosedPanel->activeSelf() && ClosedUnderAGame(shell->currentState)) {
    // A room that only fell silent (a link down, say) may be there again: its seat stays kept.
    keepSeatOnLeaving = RoomMayComeBack();
    shell->RestartGame();
    return;
  }
  roomClosedPanel->SetActive(false);
}
