#include "scene/SceneBuilder.h"

#include <string>
#include <vector>

#include "caller/BoardCheck.h"
#include "caller/CallerPhones.h"
#include "caller/TableCaller.h"
#include "net/Discovery.h"
#include "platform/animator.h"
#include "platform/ref.h"
#include "platform/widgets.h"
#include "scene/ScreenShape.h"
#include "scene/Screens.h"
#include "shell/Catalogue.h"
#include "shell/GameManager.h"
#include "shell/MuteSetting.h"
#include "shell/PlayOptions.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"
#include "group/GamePlayFriends.h"
#include "group/Lobby.h"
#include "solo/GamePlayAlone.h"

namespace scene {

using platform::GameObject;
using platform::Sprite;

std::string CardKey(int id) { return "card:" + std::to_string(id); }
std::string BoardKey(int id) { return "board:" + std::to_string(id); }

const char* DifficultyLabel(int level) {
  switch (level) {
    case 0: return N_("Fácil");
    case 1: return N_("Normal");
    case 2: return N_("Difícil");
    default: return "";
  }
}

void DifficultyMarks(Builder& b, const std::string& name, GameObject* parent,
                     platform::Rect slider) {
  for (int level = 0; level < 3; ++level) {
    b.Label(name + ".mark" + Index(level), parent,
            {slider.x - 50 + 290.0f * static_cast<float>(level), slider.y + slider.h, 200, 60},
            DifficultyLabel(level), 40);
  }
}

namespace {

void LoadCatalogueInto(GameManager& gm, const CatalogueData& catalogue) {
  for (std::size_t i = 0; i < catalogue.cards.size(); ++i) {
    const auto& info = catalogue.cards[i];
    auto card = std::make_shared<Card>();
    // The scene's own numbers are overwritten at start; the file's order is what counts.
    card->id = info.number;
    card->cardSprite = Sprite{CardKey(static_cast<int>(i))};
    card->cardSound = platform::AudioClip{CardKey(static_cast<int>(i)), info.speech};
    gm.cards.push_back(std::move(card));
  }
  for (std::size_t i = 0; i < catalogue.boards.size(); ++i) {
    auto board = std::make_shared<Board>();
    board->id = static_cast<std::int32_t>(i) + 1;
    board->ids = std::make_shared<CardIds>(catalogue.boards[i].begin(), catalogue.boards[i].end());
    board->boardSprite = Sprite{BoardKey(static_cast<int>(i))};
    board->boardBackground = Sprite{"ui:boardBackground"};
    gm.boards.push_back(std::move(board));
  }
}

// How the menu's screens change: going on pushes the next screen in from the right, going back
// brings the one before in from the left; the instructions rise as a sheet over the menu, turn
// their pages to the left and drop away when closed.
using platform::Tween;
constexpr platform::Motion kOn{.enter = Tween::kSlideLeft, .leave = Tween::kSlideLeft, .seconds = 0.32};
constexpr platform::Motion kBack{.enter = Tween::kSlideRight, .leave = Tween::kSlideRight, .seconds = 0.32};
constexpr platform::Motion kSheetUp{.enter = Tween::kRise, .leave = Tween::kFade, .seconds = 0.35};
constexpr platform::Motion kSheetDown{.enter = Tween::kFade, .leave = Tween::kDrop, .seconds = 0.3};

// The menu animator: one state per screen, the objects it puts on screen, its triggers.
void DeclareMenuStates(platform::Animator& ui, const MenuScreens& menus, GameObject* solo,
                       const LobbyScreens& lobby, const InstructionsScreen& instructions) {
  ui.AddState("MainMenu", {menus.mainMenu});
  for (int p = 0; p < kInstructionPages; ++p) {
    std::vector<GameObject*> shows{instructions.panel,
                                   instructions.pages[static_cast<std::size_t>(p)]};
    if (p + 1 < kInstructionPages) shows.push_back(instructions.nextButton);
    if (p > 0) shows.push_back(instructions.previousButton);
    ui.AddState("Instructions" + std::to_string(p + 1), shows);
  }
  ui.AddState("PlayMode", {menus.playMode});
  ui.AddState("SingleMode", {solo});
  ui.AddState("MultiplayerMode", {lobby.roomList});
  ui.AddState("CreateRoom", {lobby.createRoom});
  // One wait room screen: the host's room, or the room this phone joined.
  ui.AddState("WaitRoom", {lobby.waitRoom});
  ui.AddState("ClientWaitRoom", {lobby.waitRoom});
  ui.AddTransition("MainMenu", "ShowInstructions", "Instructions1", kSheetUp);
  for (int p = 1; p <= kInstructionPages; ++p) {
    const std::string page = "Instructions" + std::to_string(p);
    if (p < kInstructionPages) {
      ui.AddTransition(page, "NextInstructions", "Instructions" + std::to_string(p + 1), kOn);
    }
    if (p > 1) {
      ui.AddTransition(page, "PreviousInstructions", "Instructions" + std::to_string(p - 1), kBack);
    }
    ui.AddTransition(page, "HideInstructions", "MainMenu", kSheetDown);
  }
  ui.AddTransition("MainMenu", "ShowSelectPlayMode", "PlayMode", kOn);
  ui.AddTransition("PlayMode", "HideSelectPlayMode", "MainMenu", kBack);
  ui.AddTransition("PlayMode", "ShowSingleMode", "SingleMode", kOn);
  ui.AddTransition("SingleMode", "HideSingleMode", "PlayMode", kBack);
  ui.AddTransition("PlayMode", "ShowMultiplayerMode", "MultiplayerMode", kOn);
  ui.AddTransition("MultiplayerMode", "HideMultiplayerMode", "PlayMode", kBack);
  ui.AddTransition("MultiplayerMode", "ShowCreateRoom", "CreateRoom", kOn);
  ui.AddTransition("CreateRoom", "HideCreateRoom", "MultiplayerMode", kBack);
  ui.AddTransition("CreateRoom", "ShowWaitGame", "WaitRoom", kOn);
  ui.AddTransition("WaitRoom", "HideWaitGame", "CreateRoom", kBack);
  ui.AddTransition("MultiplayerMode", "ShowClientWaitRoom", "ClientWaitRoom", kOn);
  ui.AddTransition("ClientWaitRoom", "HideClientWaitRoom", "MultiplayerMode", kBack);
}

// What the network component tells, and who listens: the room list, the wait rooms and the
// group game.
void SubscribeToTheNetwork(Discovery& discovery, Lobby& lobby, GamePlayFriends& friends) {
  Lobby* rooms = &lobby;
  GamePlayFriends* group = &friends;
  discovery.OnServersUpdate.AddListener([rooms] { rooms->FillServerList(); });
  discovery.OnClientJoinedList.AddListener(
      [rooms](const std::vector<ToFrom>& list) { rooms->UpdatePlayersJoinList(list); });
  discovery.OnClientReadyList.AddListener(
      [rooms](const std::vector<ToFrom>& list) { rooms->UpdatePlayersReadyList(list); });
  discovery.OnClientGameStart.AddListener(
      [rooms](const ToFrom& start) { rooms->StartPlayWithFriendsGame(start); });
  discovery.OnClientGamePlayCard.AddListener([group](const ToFrom& card) { group->ShowCard(card); });
  discovery.OnClientWon.AddListener([group] { group->StopSingCards(); });
  discovery.OnGameStop.AddListener([group] { group->YouLose(); });
  discovery.OnRoomClosed.AddListener([rooms] { rooms->RoomClosed(); });
  discovery.OnClaimMissing.AddListener(
      [group](const ToFrom& told) { group->ClaimTooEarly(told.missing); });
  discovery.OnClientResumed.AddListener([group](const ToFrom&) { group->KeepRoom(); });
  discovery.OnEarlyClaim.AddListener(
      [group](const ToFrom& claimant) { group->SomeoneClaimedEarly(claimant.clientName); });
  discovery.OnRoomAgain.AddListener(
      [rooms](const std::vector<ToFrom>& score) { rooms->BackToWaitRoom(score); });
}

// A tap on the strip of called cards opens the game's record; in solo play it holds the caller
// as the exit menu does, and says so (in a group game that holds nothing, as there).
void OpenRecordFromTheStrip(platform::Button& strip, CallRecord& record, GamePlayAlone& solo,
                            GamePlayFriends& friends) {
  strip.onClick.AddListener([&record, solo = &solo, group = &friends] {
    GamePlayAlone* game = group->started() ? static_cast<GamePlayAlone*>(group) : solo;
    game->OpenRecord();
    record.Open(game->calledCards(), [game] { game->CloseRecord(); }, game == solo);
  });
}

// The keyboard: Enter goes on, Escape goes back, or opens and closes the exit menu. Where a
// screen has two for one key (the instructions' next page and, on the last, close), the key
// presses the first in the scene's order that a player could press.
void DeclareKeys(platform::Scene& scene) {
  constexpr const char* kEnter[] = {
      "playButton",       "nextInstructionsButton", "closeInstructionsButton",
      "soloButton",       "startSoloButton",        "resumeButton",
      "winRestartButton", "loseButton",             "createRoomButton",
      "waitRoomButton",   "roomFullButton",         "roomClosedButton"};
  constexpr const char* kEscape[] = {
      "playModeBackButton", "soloBackButton",       "closeInstructionsButton",
      "exitButton",         "resumeButton",         "roomListBackButton",
      "createRoomBackButton", "waitRoomBackButton"};
  auto button = [&scene](const char* name) {
    return platform::Ref<platform::Button>(name, scene.FindComponent<platform::Button>(name));
  };
  for (const char* name : kEnter) button(name)->submits = true;
  for (const char* name : kEscape) button(name)->cancels = true;
}

}  // namespace

void BuildLoteriaScene(platform::Scene& scene, const CatalogueData& catalogue) {
  Builder b{scene};
  GameObject* root = scene.root();

  // Components first: the shell and the solo controller, the menu animator, the music, the network component.
  GameObject* gmObject = b.Group("gameManager", root, {});
  auto* gm = gmObject->AddComponent<GameManager>();
  // One sound source for the shell and the solo controller: the difficulty's pitch, which the
  // shell sets, reaches the calls the controller plays.
  gmObject->AddComponent<platform::AudioSource>();
  auto* solo = gmObject->AddComponent<GamePlayAlone>();
  // The group controller shares that sound source too.
  auto* friends = gmObject->AddComponent<GamePlayFriends>();
  // The lobby, which brings a room's players to the group controller's game.
  auto* lobby = gmObject->AddComponent<Lobby>();
  auto* uiAnimator = b.Group("uiAnimator", root, {})->AddComponent<platform::Animator>();
  auto* bgm = b.Group("bgm", root, {})->AddComponent<platform::AudioSource>();
  bgm->clip = platform::AudioClip{kMenuMusicKey, ""};
  bgm->loop = true;
  bgm->playOnAwake = true;  // the menus have music; a game stops it
  bgm->volume = 0.6f;
  // The network component with the OSC transport on its own object.
  GameObject* discoveryObject = b.Group("discovery", root, {});
  discoveryObject->AddComponent<platform::OscTransmitter>();
  discoveryObject->AddComponent<platform::OscReceiver>()->port = Discovery::SERVER_PORT;
  auto* discovery = discoveryObject->AddComponent<Discovery>();

  // The shell's own fields: the difficulty table, the catalogue, its components.
  gm->uiAnimator = uiAnimator;
  gm->bgm = bgm;
  gm->difficultyTable = {{{6, 0.9f}, {4, 1}, {2.5f, 1.15f}}};  // EASY, MEDIUM, HARD
  LoadCatalogueInto(*gm, catalogue);
  // The host judges its players' claims on the boards of this catalogue.
  discovery->boardCards = [gm](std::int32_t id) { return catalogue::BoardCards(gm->sortedBoards, id); };
  gm->playAlone = solo;
  gm->playWithFriends = friends;
  gm->lobby = lobby;
  lobby->shell = gm;
  lobby->game = friends;
  lobby->discovery = discovery;
  lobby->discoveryTime = 5;
  friends->lobby = lobby;

  // The cards' names and verses, and the "Con versos" option; the table's caller with its
  // own sound source.
  auto* verses = b.Group("verses", root, {})->AddComponent<VerseSetting>();
  for (const auto& info : catalogue.cards) {
    verses->names.push_back(info.name);
    verses->verses.push_back(info.verse);
  }
  GameObject* callerObject = b.Group("tableCaller", root, {});
  callerObject->AddComponent<platform::AudioSource>();
  auto* caller = callerObject->AddComponent<TableCaller>();
  // Its phones' table, opened by "Tablas en los teléfonos".
  caller->phones = callerObject->AddComponent<CallerPhones>();
  // The solo game's three paces, and one slower and one faster.
  caller->paces = {GamePlayAlone::CallInterval(10)};
  for (const GameManager::DifficultyRow& row : gm->difficultyTable) {
    caller->paces.push_back(GamePlayAlone::CallInterval(row.time));
  }
  caller->paces.push_back(GamePlayAlone::CallInterval(2));
  caller->pace = 2;
  solo->verses = verses;
  friends->verses = verses;
  // The pattern and the helps, chosen on the solo, create-room and caller screens.
  auto* playOptions = b.Group("playOptions", root, {})->AddComponent<PlayOptions>();
  playOptions->chosenColour = kRosa;
  playOptions->otherColour = kNight;
  gm->playOptions = playOptions;

  // The screens, in drawing order.
  const MenuScreens menus = BuildMenus(b, *gm, *caller);
  platform::Toggle* soloVerses = nullptr;
  GameObject* soloScreen = BuildSoloScreen(b, *gm, *playOptions, soloVerses);
  const LobbyScreens lobbyScreens = BuildLobby(b, *gm, *lobby);
  platform::Button* stripButton = BuildGameScreen(b, *gm, *solo, *friends);
  platform::Toggle* callerVerses = nullptr;
  BuildCallerScreen(b, *caller, *verses, *playOptions, callerVerses);
  const RecordScreens records =
      BuildRecordScreens(b, static_cast<int>(catalogue.cards.size()), *verses);
  const InstructionsScreen instructions = BuildInstructions(b, *gm);
  BuildRoomNotices(b, *lobby);

  caller->record = records.record;
  caller->check = records.check;
  records.check->sfx = callerObject->GetComponent<platform::AudioSource>();
  // The caller screen and the game screen fill a landscape window too.
  auto* callerShape = callerObject->AddComponent<ScreenShape>();
  callerShape->screen = scene.Find("callerScreen");
  callerShape->uprightPanels = {scene.Find("checkPanel")};
  for (const CallerPlace& place : CallerPlaces()) callerShape->places.push_back({place.name, place.wide});
  auto* gameShape = gmObject->AddComponent<ScreenShape>();
  gameShape->screen = scene.Find("gameplayUI");
  gameShape->places = GameScreenWidePlaces();
  // The record turns with the screen it was opened over.
  auto* recordShape = scene.Find("recordPanel")->AddComponent<ScreenShape>();
  recordShape->screen = scene.Find("recordPanel");
  recordShape->places = RecordWidePlaces();
  recordShape->turnsCanvas = false;
  verses->toggles = {soloVerses, callerVerses};
  // One sound setting, with a toggle on the main menu, in the pause menu and on the caller.
  auto* mute = scene.FindComponent<MuteSetting>("muteToggle");
  for (const char* name : {"muteToggle", "exitMuteToggle", "callerMuteToggle"}) {
    auto* toggle = scene.FindComponent<platform::Toggle>(name);
    if (name != std::string("muteToggle")) mute->toggles.push_back(toggle);
    toggle->onValueChanged.AddListener([mute](bool on) { mute->Apply(on); });
  }
  for (platform::Toggle* t : {soloVerses, callerVerses}) {
    t->onValueChanged.AddListener([verses](bool on) { verses->Apply(on); });
  }
  for (platform::Toggle* t : playOptions->hintToggles.objects()) {
    t->onValueChanged.AddListener([playOptions](bool on) { playOptions->SetHint(on); });
  }
  for (platform::Toggle* t : playOptions->autoBeansToggles.objects()) {
    t->onValueChanged.AddListener([playOptions](bool on) { playOptions->SetAutoBeans(on); });
  }
  for (platform::Toggle* t : playOptions->quickToggles.objects()) {
    t->onValueChanged.AddListener([playOptions](bool on) { playOptions->SetQuickRound(on); });
  }
  OpenRecordFromTheStrip(*stripButton, *records.record, *solo, *friends);

  DeclareMenuStates(*uiAnimator, menus, soloScreen, lobbyScreens, instructions);
  SubscribeToTheNetwork(*discovery, *lobby, *friends);
  DeclareKeys(scene);
}

}  // namespace scene
