// The screens of group play: the room list, the create-room screen and the wait room. They are
// built so the shell has every widget it reads; the menu keeps them closed until group play is in.
#include "scene/Screens.h"
#include "shell/GameManager.h"

namespace scene {

using platform::Color;
using platform::GameObject;
using platform::Sprite;
using platform::TextAlign;

LobbyScreens BuildLobby(Builder& b, GameManager& gm) {
  GameObject* root = b.scene.root();
  LobbyScreens screens;

  screens.roomList =
      b.Panel("roomListPanel", root, {60, 560, 960, 1300}, kCream, 60)->gameObject();
  GameObject* roomList = screens.roomList;
  b.Label("roomListTitle", roomList, {0, 30, 960, 100}, "Salas en tu red", 70, kRosa, true);
  for (int i = 0; i < 5; ++i) {
    GameObject* row = b.Panel("roomRow" + Index(i), roomList,
                              {40, 150 + 170.0f * static_cast<float>(i), 880, 150},
                              Color{255, 230, 200, 255}, 30)
                          ->gameObject();
    b.Label("roomName" + Index(i), row, {30, 0, 480, 150}, "", 52, kInk, true, TextAlign::kLeft);
    b.Label("roomPlayers" + Index(i), row, {500, 0, 150, 150}, "", 48);
    b.MakeButton("roomJoinButton" + Index(i), row, {660, 25, 200, 100}, "Unirme", kTeal, 44)
        ->gameObject()
        ->SetActive(false);
  }
  platform::Button* openCreateRoom = b.MakeButton(
      "createRoomOpenButton", roomList, {230, 1020, 500, 130}, "Crear sala", kRosa, 60);
  platform::Button* roomListBack =
      b.MakeButton("roomListBackButton", roomList, {330, 1170, 300, 100}, "Atrás", kNight, 50);

  screens.createRoom =
      b.Panel("createRoomPanel", root, {60, 560, 960, 1300}, kCream, 60)->gameObject();
  GameObject* createRoom = screens.createRoom;
  b.Label("createRoomTitle", createRoom, {0, 30, 960, 100}, "Crear sala", 70, kRosa, true);
  b.Label("newRoomNameLabel", createRoom, {80, 150, 800, 70}, "Nombre de la sala", 46);
  b.Input("newRoomName", createRoom, {80, 220, 800, 120}, "La sala de…", 20);
  b.Label("maxPlayersLabel", createRoom, {80, 380, 800, 70}, "Jugadores", 46);
  b.MakeButton("maxPlayerDecrementButton", createRoom, {250, 460, 120, 120}, "−", kNight, 70);
  b.Label("maxPlayersText", createRoom, {380, 460, 200, 120}, "2", 80, kInk, true);
  b.MakeButton("maxPlayerIncrementButton", createRoom, {590, 460, 120, 120}, "+", kNight, 70);
  b.Label("multiPlayerCaption", createRoom, {80, 620, 800, 70}, "Velocidad del gritón", 46);
  platform::Slider* multiSlider =
      b.MakeSlider("multiPlayerSlider", createRoom, {140, 700, 680, 100}, 0, 2, true);
  platform::Button* createRoomButton =
      b.MakeButton("createRoomButton", createRoom, {230, 1020, 500, 130}, "Crear", kRosa, 64);
  platform::Button* createRoomBack = b.MakeButton("createRoomBackButton", createRoom,
                                                  {330, 1170, 300, 100}, "Atrás", kNight, 50);

  screens.waitRoom =
      b.Panel("waitRoomPanel", root, {60, 560, 960, 1300}, kCream, 60)->gameObject();
  GameObject* waitRoom = screens.waitRoom;
  platform::Text* waitTitle =
      b.Label("waitRoomTitle", waitRoom, {0, 30, 960, 100}, "", 70, kRosa, true);
  platform::Text* waitCount =
      b.Label("waitRoomCurrentPlayers", waitRoom, {0, 130, 960, 70}, "", 50);
  for (int i = 0; i < 8; ++i) {
    const float y = 220 + 95.0f * static_cast<float>(i);
    b.Label("playerNames" + Index(i), waitRoom, {120, y, 640, 85}, "", 48, kInk, false,
            TextAlign::kLeft);
    b.Picture("readyIcon" + Index(i), waitRoom, {780, y + 5, 75, 75}, "ui:ready")
        ->SetEnabled(false);
    b.Picture("waitIcon" + Index(i), waitRoom, {780, y + 5, 75, 75}, "ui:waiting")
        ->SetEnabled(false);
  }
  platform::Button* waitRoomButton =
      b.MakeButton("waitRoomButton", waitRoom, {230, 1020, 500, 130}, "", kTeal, 60);
  waitRoomButton->image()->color = kWhite;  // its pictures carry their own colours
  b.MakeButton("waitRoomBackButton", waitRoom, {330, 1170, 300, 100}, "Salir", kNight, 50);

  gm.multiPlayerSlider = multiSlider;
  gm.createRoomButton = createRoomButton;
  gm.waitRoomButton = waitRoomButton;
  gm.waitRoomTitle = waitTitle;
  gm.waitRoomCurrentPlayers = waitCount;
  gm.isHostButton = Sprite{"ui:host_button"};
  gm.isClientButton = Sprite{"ui:client_button"};

  GameManager* shell = &gm;
  openCreateRoom->onClick.AddListener([shell] { shell->ShowCreateRoom(); });
  roomListBack->onClick.AddListener([shell] { shell->HideWithFriendsMode(); });
  createRoomBack->onClick.AddListener([shell] { shell->HideCreateRoom(); });
  multiSlider->onValueChanged.AddListener([shell](float v) { shell->SetDifficulty(v); });
  return screens;
}

}  // namespace scene
