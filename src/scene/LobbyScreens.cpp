// The screens of group play: the room list, the create-room screen and the wait room, which
// shows the host's room and the room a player joined alike, and the lobby's notices. The lobby
// owns their widgets and runs their buttons, but for the menus' own ways on and back, which are
// the shell's.
#include <string>

#include "group/Lobby.h"
#include "platform/names.h"
#include "scene/SceneBuilder.h"
#include "scene/Screens.h"
#include "shell/GameManager.h"
#include "shell/PlayOptions.h"

namespace scene {

namespace {
// The room list's rows of one page; more rooms take more pages.
constexpr int kRoomRows = 8;
// At least the largest room.
constexpr int kPlayerRows = 8;
constexpr platform::Color kRow{255, 230, 200, 255};
// The sheets start high enough to cover the name field's caption, hidden with the field here.
constexpr float kSheetTop = 525;
}  // namespace

using platform::Color;
using platform::GameObject;
using platform::Sprite;
using platform::TextAlign;

namespace {

// The create-room screen's ways to play: the pattern of the room's games, the quick round and
// the room's N_("Sin ayudas").
void RoomWays(Builder& b, GameObject* createRoom, PlayOptions& options, Lobby& lobby) {
  b.Label("roomPatternCaption", createRoom, {0, 860, 960, 56}, N_("¿Cómo se gana?"), 46);
  PatternButtons(b, "roomPatternChoice", createRoom, {40, 924, 880, 390}, 5, options);
  options.quickToggles.push_back(
      OptionToggle(b, "roomQuickRoundToggle", createRoom, {40, 1316, 450, 70}, N_("Ronda rápida")));
  lobby.roomNoHelpsToggle =
      OptionToggle(b, "roomNoHelpsToggle", createRoom, {510, 1316, 420, 70}, N_("Sin ayudas"));
}

}  // namespace

LobbyScreens BuildLobby(Builder& b, GameManager& gm, Lobby& lobby) {
  GameObject* root = b.scene.root();
  LobbyScreens screens;

  screens.roomList =
      b.Panel("roomListPanel", root, {60, kSheetTop, 960, 1300}, kCream, 60)->gameObject();
  GameObject* roomList = screens.roomList;
  // The title sits a little higher than the other sheets' for the page under it.
  b.Label("roomListTitle", roomList, {0, 18, 960, 100}, N_("Salas en tu red"), 70, kRosa, true);
  // The pages of a list longer than its rows: either side of the title, "1 / 2" under it.
  platform::Button* pagePrev =
      b.MakeButton("roomPagePrevButton", roomList, {30, 23, 90, 90}, "‹", kNight, 60);
  platform::Button* pageNext =
      b.MakeButton("roomPageNextButton", roomList, {840, 23, 90, 90}, "›", kNight, 60);
  platform::Text* pageText = b.Label("roomPageText", roomList, {330, 106, 300, 32}, "", 28);
  for (GameObject* paging : {pagePrev->gameObject(), pageNext->gameObject(), pageText->gameObject()}) {
    paging->SetActive(false);
  }
  for (int i = 0; i < kRoomRows; ++i) {
    GameObject* row = b.Panel("roomRow" + Index(i), roomList,
                              {40, 140 + 108.0f * static_cast<float>(i), 880, 98}, kRow, 26)
                          ->gameObject();
    lobby.roomName.push_back(b.Label("roomName" + Index(i), row, {30, 4, 470, 62}, "", 44,
                                       kInk, true, TextAlign::kLeft));
    // The host's address, under the name, when another row has the same name.
    lobby.roomAddress.push_back(b.Label("roomAddress" + Index(i), row, {30, 62, 620, 32}, "",
                                          26, Color{120, 90, 80, 255}, false, TextAlign::kLeft));
    // How the room plays, there too, when its name is its own.
    platform::Text* ways = b.Label("roomPattern" + Index(i), row, {30, 68, 630, 28}, "", 20,
                                   Color{120, 90, 80, 255}, false, TextAlign::kLeft);
    ways->wrap = false;
    lobby.roomPattern.push_back(ways);
    lobby.roomPlayers.push_back(b.Label("roomPlayers" + Index(i), row, {490, 0, 160, 98}, "", 44));
    platform::Button* join =
        b.MakeButton("roomJoinButton" + Index(i), row, {660, 14, 200, 70}, N_("Unirme"), kTeal, 40);
    join->gameObject()->SetActive(false);
    lobby.roomJoinButton.push_back(join);
    // A game under way: its state in place of the join, or beside Volver in place of the
    // count (Lobby::ShowRoomRow moves it).
    platform::Text* state = b.Label("roomState" + Index(i), row,
                                    {Lobby::kStateBesideVolverX, 0, 200, 98}, "", 26, kRosa, true);
    lobby.roomState.push_back(state);
    platform::Button* rejoin =
        b.MakeButton("roomRejoinButton" + Index(i), row, {660, 14, 200, 70}, N_("Volver"), kRosa, 40);
    rejoin->gameObject()->SetActive(false);
    lobby.roomRejoinButton.push_back(rejoin);
  }
  platform::Button* openCreateRoom = b.MakeButton(
      "createRoomOpenButton", roomList, {230, 1020, 500, 130}, N_("Crear sala"), kRosa, 60);
  platform::Button* roomListBack =
      b.MakeButton("roomListBackButton", roomList, {330, 1170, 300, 100}, N_("Atrás"), kNight, 50);

  screens.createRoom =
      b.Panel("createRoomPanel", root, {60, 120, 960, 1680}, kCream, 60)->gameObject();
  GameObject* createRoom = screens.createRoom;
  b.Label("createRoomTitle", createRoom, {0, 30, 960, 100}, N_("Crear sala"), 70, kRosa, true);
  b.Label("newRoomNameLabel", createRoom, {80, 150, 800, 70}, N_("Nombre de la sala"), 46);
  platform::InputField* newRoomName =
      b.Input("newRoomName", createRoom, {80, 220, 800, 120}, N_("La sala de…"),
              platform::names::kRoomNameLength);
  newRoomName->holdsName = true;
  newRoomName->gameObject()->GetComponent<platform::Image>()->color = kRow;  // a box on the sheet
  b.Label("maxPlayersLabel", createRoom, {80, 380, 800, 70}, N_("¿Cuántos juegan?"), 46);
  platform::Button* fewer =
      b.MakeButton("maxPlayerDecrementButton", createRoom, {120, 460, 120, 120}, "−", kNight, 70);
  platform::Text* maxPlayersText =
      b.Label("maxPlayersText", createRoom, {250, 460, 460, 120},
              std::to_string(lobby.maxPlayerConfig) + " Jugadores", 64, kInk, true);
  platform::Button* more =
      b.MakeButton("maxPlayerIncrementButton", createRoom, {720, 460, 120, 120}, "+", kNight, 70);
  b.Label("multiPlayerCaption", createRoom, {80, 620, 800, 70}, N_("Velocidad del gritón"), 46);
  platform::Slider* multiSlider =
      b.MakeSlider("multiPlayerSlider", createRoom, {140, 700, 680, 100}, 0, 2, true);
  DifficultyMarks(b, "multiPlayerSlider", createRoom, multiSlider->gameObject()->rect);
  RoomWays(b, createRoom, *gm.playOptions, lobby);
  platform::Button* createRoomButton =
      b.MakeButton("createRoomButton", createRoom, {230, 1410, 500, 130}, N_("Crear"), kRosa, 64);
  platform::Button* createRoomBack = b.MakeButton("createRoomBackButton", createRoom,
                                                  {330, 1560, 300, 100}, N_("Atrás"), kNight, 50);

  screens.waitRoom =
      b.Panel("waitRoomPanel", root, {60, kSheetTop, 960, 1300}, kCream, 60)->gameObject();
  GameObject* waitRoom = screens.waitRoom;
  platform::Text* waitTitle =
      b.Label("waitRoomTitle", waitRoom, {0, 30, 960, 100}, "", 70, kRosa, true);
  platform::Text* waitCount =
      b.Label("waitRoomCurrentPlayers", waitRoom, {0, 130, 960, 70}, "", 50);
  platform::Text* startedNotice = b.Label("waitRoomStartedNotice", waitRoom, {0, 130, 960, 70},
                                          N_("La partida ya empezó"), 50, kRosa, true);
  startedNotice->gameObject()->SetActive(false);
  for (int i = 0; i < kPlayerRows; ++i) {
    const float y = 220 + 95.0f * static_cast<float>(i);
    lobby.playerNames.push_back(b.Label("playerNames" + Index(i), waitRoom, {120, y, 640, 85},
                                          "", 48, kInk, false, TextAlign::kLeft));
    platform::Image* ready = b.Picture("readyIcon" + Index(i), waitRoom, {780, y + 5, 75, 75}, "ui:ready");
    ready->SetEnabled(false);
    lobby.readyIcon.push_back(ready);
    platform::Image* waiting =
        b.Picture("waitIcon" + Index(i), waitRoom, {780, y + 5, 75, 75}, "ui:waiting");
    waiting->SetEnabled(false);
    lobby.waitIcon.push_back(waiting);
  }
  // The web table's call to join, beside the rows while this phone hosts a room whose page is
  // served: the page's address as text and as a QR code, large enough to scan across a table.
  // It is as tall as what it holds, so that the score line under the rows stays clear of it.
  platform::Image* webPanel = b.Panel("webPanel", waitRoom, {540, 200, 400, 620}, kCream, 0);
  b.Label("webJoinText", webPanel->gameObject(), {0, 0, 400, 130}, N_("Únanse desde el teléfono"),
          46, kRosa, true);
  lobby.webQrImage = b.Picture("webQrImage", webPanel->gameObject(), {0, 140, 400, 400}, "");
  lobby.webUrlText = b.Label("webUrlText", webPanel->gameObject(), {-20, 550, 440, 60}, "", 30);
  lobby.webPanel = webPanel->gameObject();
  webPanel->gameObject()->SetActive(false);
  // The room's score, once a game of it was won.
  platform::Text* score = b.Label("scoreText", waitRoom, {0, 972, 960, 46}, "", 38, kRosa, true);
  score->gameObject()->SetActive(false);
  lobby.scoreText = score;
  // A plain rounded button like every other; its caption says what it does here (the lobby
  // sets it as the room opens).
  platform::Button* waitRoomButton =
      b.MakeButton("waitRoomButton", waitRoom, {230, 1020, 500, 130}, "", kTeal, 56);
  GameObject* caption = waitRoom->scene().Find("waitRoomButton.label");
  platform::Button* waitRoomBack =
      b.MakeButton("waitRoomBackButton", waitRoom, {330, 1170, 300, 100}, N_("Salir"), kNight, 50);

  // The play-mode screen's way back into a game this phone hosted, in place of the hint under
  // "Jugar con amigos" while it shows.
  GameObject* playMode = root->scene().Find("playModePanel");
  platform::Button* resumeRoom = b.MakeButton("resumeRoomButton", playMode, {190, 478, 700, 92},
                                              N_("Seguir la partida"), kRosa, 48);
  resumeRoom->gameObject()->SetActive(false);
  lobby.resumeRoomButton = resumeRoom;
  lobby.friendsHint = platform::Ref<platform::GameObject>("friendsHintText",
                                                          root->scene().Find("friendsHintText"));

  gm.multiPlayerSlider = multiSlider;
  lobby.roomPagePrevButton = pagePrev;
  lobby.roomPageNextButton = pageNext;
  lobby.roomPageText = pageText;
  lobby.newRoomName = newRoomName;
  lobby.maxPlayersText = maxPlayersText;
  lobby.createRoomButton = createRoomButton;
  lobby.waitRoomTitle = waitTitle;
  lobby.waitRoomCurrentPlayers = waitCount;
  lobby.waitRoomStartedNotice = startedNotice;
  lobby.waitRoomButton = waitRoomButton;
  lobby.waitRoomButtonLabel = caption->GetComponent<platform::Text>();
  // No pictures: the button keeps its plain face, as the game's other buttons do.
  lobby.hostPicture = Sprite{};
  lobby.playerPicture = Sprite{};

  GameManager* shell = &gm;
  Lobby* rooms = &lobby;
  for (int i = 0; i < kRoomRows; ++i) {
    lobby.roomJoinButton[i]->onClick.AddListener([rooms, i] { rooms->JoinRoom(i); });
    lobby.roomRejoinButton[i]->onClick.AddListener([rooms, i] { rooms->RejoinRoom(i); });
  }
  pagePrev->onClick.AddListener([rooms] { rooms->PreviousRoomPage(); });
  pageNext->onClick.AddListener([rooms] { rooms->NextRoomPage(); });
  openCreateRoom->onClick.AddListener([shell] { shell->ShowCreateRoom(); });
  roomListBack->onClick.AddListener([shell] { shell->HideWithFriendsMode(); });
  fewer->onClick.AddListener([rooms] { rooms->maxPlayerDecrement(); });
  more->onClick.AddListener([rooms] { rooms->maxPlayerIncrement(); });
  createRoomButton->onClick.AddListener([rooms] { rooms->CreateRoom(); });
  createRoomBack->onClick.AddListener([shell] { shell->HideCreateRoom(); });
  multiSlider->onValueChanged.AddListener([shell](float v) { shell->SetDifficulty(v); });
  waitRoomButton->onClick.AddListener([rooms] { rooms->ReadyOrStartGame(); });
  waitRoomBack->onClick.AddListener([rooms] { rooms->HideWaitRoom(); });
  resumeRoom->onClick.AddListener([rooms] { rooms->ResumeHostedRoom(); });
  return screens;
}

void BuildRoomNotices(Builder& b, Lobby& lobby) {
  GameObject* root = b.scene.root();
  const Sheet full = ModalSheet(b, "roomFullPanel", root, N_("Sin lugar"), kRosa,
                                N_("La sala está llena"));
  platform::Button* fullButton =
      b.MakeButton("roomFullButton", full.sheet, {230, 410, 400, 130}, N_("Aceptar"), kTeal, 60);
  const Sheet closed = ModalSheet(b, "roomClosedPanel", root, N_("Se acabó"), kRosa,
                                  N_("La sala se cerró"));
  platform::Button* closedButton = b.MakeButton("roomClosedButton", closed.sheet,
                                                {130, 410, 600, 130}, N_("Ver salas"), kTeal, 60);
  lobby.roomFullPanel = full.panel;
  lobby.roomFullButton = fullButton;
  lobby.roomClosedPanel = closed.panel;
  lobby.roomClosedText = platform::Ref<platform::Text>(
      "roomClosedPanel.text", b.scene.FindComponent<platform::Text>("roomClosedPanel.text"));
  lobby.roomClosedButton = closedButton;
  lobby.roomClosedLabel = platform::Ref<platform::Text>(
      "roomClosedButton.label", b.scene.FindComponent<platform::Text>("roomClosedButton.label"));

  Lobby* rooms = &lobby;
  fullButton->onClick.AddListener([rooms] { rooms->HideRoomNotice(); });
  closedButton->onClick.AddListener([rooms] { rooms->HideRoomNotice(); });
}

}  // namespace scene
