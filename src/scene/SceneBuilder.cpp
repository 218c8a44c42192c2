#include "scene/SceneBuilder.h"

#include <cmath>
#include <string>
#include <vector>

#include "net/Discovery.h"
#include "platform/animator.h"
#include "platform/widgets.h"
#include "shell/ElementoGiratorio.h"
#include "shell/GameManager.h"

namespace scene {

using platform::Color;
using platform::GameObject;
using platform::Rect;
using platform::Scene;
using platform::Sprite;
using platform::TextAlign;

std::string CardKey(int id) { return "card:" + std::to_string(id); }
std::string BoardKey(int id) { return "board:" + std::to_string(id); }

const char* DifficultyLabel(int level) {
  switch (level) {
    case 0: return "Fácil";
    case 1: return "Normal";
    case 2: return "Difícil";
    default: return "";
  }
}

namespace {

// The palette: rosa mexicano, marigold, a deep night blue and the cream of a printed card.
constexpr Color kRosa{228, 0, 124, 255};
constexpr Color kMarigold{255, 166, 0, 255};
constexpr Color kTeal{0, 150, 136, 255};
constexpr Color kNight{38, 20, 72, 255};
constexpr Color kCream{255, 245, 225, 255};
constexpr Color kInk{52, 28, 20, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kShade{20, 8, 30, 190};
constexpr Color kWarning{255, 236, 130, 255};

// Small constructors that keep the layout below readable.
struct Builder {
  Scene& scene;

  GameObject* Group(const std::string& name, GameObject* parent, Rect r) {
    return scene.Create(name, parent, r);
  }

  platform::Image* Panel(const std::string& name, GameObject* parent, Rect r, Color c,
                         float radius = 0) {
    GameObject* go = scene.Create(name, parent, r);
    auto* img = go->AddComponent<platform::Image>();
    img->color = c;
    img->cornerRadius = radius;
    return img;
  }

  platform::Image* Picture(const std::string& name, GameObject* parent, Rect r,
                           const std::string& sprite, bool blocks = false) {
    GameObject* go = scene.Create(name, parent, r);
    auto* img = go->AddComponent<platform::Image>();
    img->SetSprite(Sprite{sprite});
    img->raycastTarget = blocks;
    return img;
  }

  platform::Text* Label(const std::string& name, GameObject* parent, Rect r,
                        const std::string& text, float size, Color c = kInk, bool bold = false,
                        TextAlign align = TextAlign::kCenter) {
    GameObject* go = scene.Create(name, parent, r);
    auto* t = go->AddComponent<platform::Text>();
    t->SetText(text);
    t->fontSize = size;
    t->color = c;
    t->bold = bold;
    t->align = align;
    return t;
  }

  platform::Button* MakeButton(const std::string& name, GameObject* parent, Rect r,
                               const std::string& label, Color c = kRosa, float size = 64) {
    GameObject* go = scene.Create(name, parent, r);
    auto* img = go->AddComponent<platform::Image>();
    img->color = c;
    img->cornerRadius = r.h / 2;
    auto* b = go->AddComponent<platform::Button>();
    b->normalColor = c;
    Label(name + ".label", go, Rect{0, 0, r.w, r.h}, label, size, kWhite, true);
    return b;
  }

  platform::InputField* Input(const std::string& name, GameObject* parent, Rect r,
                              const std::string& placeholder, int limit) {
    GameObject* go = scene.Create(name, parent, r);
    auto* img = go->AddComponent<platform::Image>();
    img->color = kCream;
    img->cornerRadius = 28;
    auto* field = go->AddComponent<platform::InputField>();
    field->characterLimit = limit;
    const Rect inner{36, 0, r.w - 72, r.h};
    field->textComponent = Label(name + ".text", go, inner, "", 60, kInk, true)->gameObject();
    field->placeholder =
        Label(name + ".placeholder", go, inner, placeholder, 56, Color{150, 120, 110, 255})
            ->gameObject();
    return field;
  }

  platform::Slider* MakeSlider(const std::string& name, GameObject* parent, Rect r, float min,
                               float max, bool whole) {
    GameObject* go = scene.Create(name, parent, r);
    auto* s = go->AddComponent<platform::Slider>();
    s->SetRange(min, max, whole);
    return s;
  }
};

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

const char* const kInstructionTitles[] = {
    "La lotería",
    "Pon tus frijoles",
    "¡Lotería!",
    "Solo o con amigos",
};

const char* const kInstructionTexts[] = {
    "El gritón saca las cartas de una baraja revuelta, una por una, y canta cada una: "
    "«¡El gallo!», «¡La dama!»… Tú tienes una tabla con 16 dibujos.",
    "Cuando canten una carta que está en tu tabla, tócala para ponerle un frijol. "
    "Si te equivocas, tócala otra vez y el frijol se quita.",
    "Con la tabla llena aparece el botón «¡Lotería!». Tócalo: si todas tus cartas ya "
    "salieron, ¡ganas! Si falta alguna, pierdes. Si la baraja se acaba sin lotería, también "
    "pierdes.",
    "Juega solo y elige qué tan rápido canta el gritón. O juega con amigos en la misma red: "
    "uno crea la sala, los demás se unen y cada quien recibe una tabla distinta.",
};
constexpr int kInstructionPages = 4;

// "5,5" or "7": seconds as a Spanish reader writes them, one decimal at most.
std::string SpanishSeconds(float seconds) {
  const long tenths = std::lround(static_cast<double>(seconds) * 10);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "," + std::to_string(tenths % 10);
  return text;
}

}  // namespace

void BuildLoteriaScene(Scene& scene, const CatalogueData& catalogue) {
  Builder b{scene};
  GameObject* root = scene.root();
  constexpr float W = Scene::kCanvasWidth;
  constexpr float H = Scene::kCanvasHeight;

  // Components first: the shell, the menu animator, the music, the network component.
  GameObject* gmObject = b.Group("gameManager", root, {});
  auto* gm = gmObject->AddComponent<GameManager>();
  gmObject->AddComponent<platform::AudioSource>();  // sfx: the caller and the effects
  auto* uiAnimator = b.Group("uiAnimator", root, {})->AddComponent<platform::Animator>();
  auto* bgm = b.Group("bgm", root, {})->AddComponent<platform::AudioSource>();
  bgm->clip = platform::AudioClip{"music:menu", ""};
  bgm->loop = true;
  auto* discovery = b.Group("discovery", root, {})->AddComponent<Discovery>();

  // Backdrop, the spinning sun and the title.
  b.Picture("background", root, {0, 0, W, H}, "ui:background");
  GameObject* sun = b.Picture("sunDecoration", root, {390, 180, 300, 300}, "ui:sun")->gameObject();
  sun->AddComponent<ElementoGiratorio>()->rotationSpeed = 12;
  b.Label("titleText", root, {0, 230, W, 200}, "Lotería", 170, kCream, true);
  b.Label("subtitleText", root, {0, 430, W, 80}, "¡Corre y se va!", 54, kWarning, true);

  // The name field stays on top of the menu screens.
  GameObject* nameArea = b.Group("nameArea", root, {140, 540, 800, 320});
  b.Label("nameLabel", nameArea, {0, 0, 800, 80}, "¿Cómo te llamas?", 56, kCream, true);
  platform::InputField* nameField = b.Input("nameInputField", nameArea, {0, 90, 800, 130},
                                            "Escribe tu nombre", 16);
  platform::Text* errorName = b.Label("errorName", nameArea, {-50, 230, 900, 80},
                                      "Escribe tu nombre para poder jugar.", 46, kWarning, true);
  errorName->gameObject()->SetActive(false);

  // Main menu.
  GameObject* mainMenu = b.Group("mainMenuPanel", root, {0, 920, W, 1000});
  platform::Button* playButton = b.MakeButton("playButton", mainMenu, {240, 80, 600, 170}, "Jugar",
                                              kRosa, 80);
  playButton->SetInteractable(false);  // the shell allows it once a name is there
  platform::Button* instructionsButton = b.MakeButton(
      "instructionsButton", mainMenu, {290, 300, 500, 130}, "Cómo jugar", kTeal, 56);

  // Play-mode choice (the name field stays shown, not editable).
  GameObject* playMode = b.Group("playModePanel", root, {0, 920, W, 1000});
  platform::Button* soloButton =
      b.MakeButton("soloButton", playMode, {190, 80, 700, 170}, "Jugar solo", kRosa, 72);
  platform::Button* friendsButton = b.MakeButton("friendsButton", playMode, {190, 300, 700, 170},
                                                 "Jugar con amigos", kTeal, 64);
  friendsButton->SetInteractable(false);  // group play is not in this build yet
  b.Label("friendsSoonText", playMode, {90, 480, 900, 70}, "Muy pronto: partidas en red", 44,
          kCream);
  platform::Button* playModeBack =
      b.MakeButton("playModeBackButton", playMode, {340, 620, 400, 120}, "Atrás", kNight, 56);

  // Solo screen: the caller's pace and the start.
  GameObject* solo = b.Panel("soloPanel", root, {90, 880, 900, 900}, kCream, 60)->gameObject();
  b.Label("soloTitle", solo, {0, 40, 900, 100}, "Juego solo", 76, kRosa, true);
  b.Label("difficultyCaption", solo, {0, 150, 900, 70}, "¿Qué tan rápido canta el gritón?", 46);
  platform::Slider* singleSlider =
      b.MakeSlider("singlePlayerSlider", solo, {110, 250, 680, 100}, 0, 2, true);
  for (int level = 0; level < 3; ++level) {
    b.Label("singlePlayerSlider.mark[" + std::to_string(level) + "]", solo,
            {60.0f + 290.0f * static_cast<float>(level), 350, 200, 60}, DifficultyLabel(level), 40);
  }
  platform::Text* soloPace = b.Label("difficultyValueText", solo, {0, 430, 900, 70}, "", 48,
                                     kNight, true);
  platform::Button* startSolo =
      b.MakeButton("startSoloButton", solo, {200, 540, 500, 150}, "Comenzar", kRosa, 72);
  startSolo->SetInteractable(false);  // the caller comes with the solo game
  b.Label("soloSoonText", solo, {0, 700, 900, 60}, "El juego solo llega muy pronto", 40);
  platform::Button* soloBack =
      b.MakeButton("soloBackButton", solo, {300, 780, 300, 100}, "Atrás", kNight, 50);

  // Group play screens. They are built so the shell has every widget it reads; the menu keeps
  // them closed until group play is in.
  GameObject* roomList =
      b.Panel("roomListPanel", root, {60, 560, 960, 1300}, kCream, 60)->gameObject();
  b.Label("roomListTitle", roomList, {0, 30, 960, 100}, "Salas en tu red", 70, kRosa, true);
  for (int i = 0; i < 5; ++i) {
    const std::string idx = "[" + std::to_string(i) + "]";
    GameObject* row = b.Panel("roomRow" + idx, roomList,
                              {40, 150 + 170.0f * static_cast<float>(i), 880, 150},
                              Color{255, 230, 200, 255}, 30)
                          ->gameObject();
    b.Label("roomName" + idx, row, {30, 0, 480, 150}, "", 52, kInk, true, TextAlign::kLeft);
    b.Label("roomPlayers" + idx, row, {500, 0, 150, 150}, "", 48);
    b.MakeButton("roomJoinButton" + idx, row, {660, 25, 200, 100}, "Unirme", kTeal, 44)
        ->gameObject()
        ->SetActive(false);
  }
  platform::Button* openCreateRoom = b.MakeButton(
      "createRoomOpenButton", roomList, {230, 1020, 500, 130}, "Crear sala", kRosa, 60);
  platform::Button* roomListBack =
      b.MakeButton("roomListBackButton", roomList, {330, 1170, 300, 100}, "Atrás", kNight, 50);

  GameObject* createRoom =
      b.Panel("createRoomPanel", root, {60, 560, 960, 1300}, kCream, 60)->gameObject();
  b.Label("createRoomTitle", createRoom, {0, 30, 960, 100}, "Crear sala", 70, kRosa, true);
  b.Label("newRoomNameLabel", createRoom, {80, 150, 800, 70}, "Nombre de la sala", 46);
  platform::InputField* newRoomName =
      b.Input("newRoomName", createRoom, {80, 220, 800, 120}, "La sala de…", 20);
  (void)newRoomName;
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

  GameObject* waitRoom =
      b.Panel("waitRoomPanel", root, {60, 560, 960, 1300}, kCream, 60)->gameObject();
  platform::Text* waitTitle =
      b.Label("waitRoomTitle", waitRoom, {0, 30, 960, 100}, "", 70, kRosa, true);
  platform::Text* waitCount =
      b.Label("waitRoomCurrentPlayers", waitRoom, {0, 130, 960, 70}, "", 50);
  for (int i = 0; i < 8; ++i) {
    const std::string idx = "[" + std::to_string(i) + "]";
    const float y = 220 + 95.0f * static_cast<float>(i);
    b.Label("playerNames" + idx, waitRoom, {120, y, 640, 85}, "", 48, kInk, false,
            TextAlign::kLeft);
    b.Picture("readyIcon" + idx, waitRoom, {780, y + 5, 75, 75}, "ui:ready")->SetEnabled(false);
    b.Picture("waitIcon" + idx, waitRoom, {780, y + 5, 75, 75}, "ui:waiting")->SetEnabled(false);
  }
  platform::Button* waitRoomButton =
      b.MakeButton("waitRoomButton", waitRoom, {230, 1020, 500, 130}, "", kTeal, 60);
  waitRoomButton->image()->color = kWhite;  // its pictures carry their own colours
  b.MakeButton("waitRoomBackButton", waitRoom, {330, 1170, 300, 100}, "Salir", kNight, 50);

  // The game screen, shown when a game starts.
  GameObject* gameplayUI = b.Panel("gameplayUI", root, {0, 0, W, H}, kNight)->gameObject();
  gameplayUI->SetActive(false);

  // Instructions: a sheet over everything, one page at a time.
  GameObject* instructions = b.Panel("instructionsPanel", root, {0, 0, W, H}, kShade)->gameObject();
  b.Panel("instructionsSheet", instructions, {70, 260, 940, 1400}, kCream, 60);
  std::vector<GameObject*> pages;
  for (int p = 0; p < kInstructionPages; ++p) {
    const std::string idx = "[" + std::to_string(p) + "]";
    GameObject* page = b.Group("instructionsPage" + idx, instructions, {70, 260, 940, 1400});
    b.Label("instructionsPageTitle" + idx, page, {40, 60, 860, 120}, kInstructionTitles[p], 76,
            kRosa, true);
    // The rooster, a board to put beans on, the star of a win, the sun of the open air.
    b.Picture("instructionsPagePicture" + idx, page, {320, 200, 300, 480},
              p == 1 ? BoardKey(0) : CardKey(p == 0 ? 0 : p == 2 ? 34 : 45));
    b.Label("instructionsPageText" + idx, page, {60, 700, 820, 420}, kInstructionTexts[p], 48);
    b.Label("instructionsPageNumber" + idx, page, {0, 1130, 940, 60},
            std::to_string(p + 1) + " / " + std::to_string(kInstructionPages), 40);
    pages.push_back(page);
  }
  platform::Button* nextInstructions = b.MakeButton(
      "nextInstructionsButton", instructions, {560, 1480, 400, 130}, "Siguiente", kRosa, 56);
  platform::Button* closeInstructions = b.MakeButton(
      "closeInstructionsButton", instructions, {120, 1480, 400, 130}, "Cerrar", kNight, 56);

  // The menu animator: one state per screen, the objects it puts on screen, its triggers.
  uiAnimator->AddState("MainMenu", {mainMenu});
  for (int p = 0; p < kInstructionPages; ++p) {
    std::vector<GameObject*> shows{instructions, pages[static_cast<std::size_t>(p)]};
    if (p + 1 < kInstructionPages) shows.push_back(nextInstructions->gameObject());
    uiAnimator->AddState("Instructions" + std::to_string(p + 1), shows);
  }
  uiAnimator->AddState("PlayMode", {playMode});
  uiAnimator->AddState("SingleMode", {solo});
  uiAnimator->AddState("MultiplayerMode", {roomList});
  uiAnimator->AddState("CreateRoom", {createRoom});
  uiAnimator->AddState("WaitRoom", {waitRoom});
  uiAnimator->AddTransition("MainMenu", "ShowInstructions", "Instructions1");
  for (int p = 1; p <= kInstructionPages; ++p) {
    const std::string page = "Instructions" + std::to_string(p);
    if (p < kInstructionPages) {
      uiAnimator->AddTransition(page, "NextInstructions", "Instructions" + std::to_string(p + 1));
    }
    uiAnimator->AddTransition(page, "HideInstructions", "MainMenu");
  }
  uiAnimator->AddTransition("MainMenu", "ShowSelectPlayMode", "PlayMode");
  uiAnimator->AddTransition("PlayMode", "HideSelectPlayMode", "MainMenu");
  uiAnimator->AddTransition("PlayMode", "ShowSingleMode", "SingleMode");
  uiAnimator->AddTransition("SingleMode", "HideSingleMode", "PlayMode");
  uiAnimator->AddTransition("PlayMode", "ShowMultiplayerMode", "MultiplayerMode");
  uiAnimator->AddTransition("MultiplayerMode", "HideMultiplayerMode", "PlayMode");
  uiAnimator->AddTransition("MultiplayerMode", "ShowCreateRoom", "CreateRoom");
  uiAnimator->AddTransition("CreateRoom", "HideCreateRoom", "MultiplayerMode");
  uiAnimator->AddTransition("CreateRoom", "ShowWaitGame", "WaitRoom");
  uiAnimator->AddTransition("MultiplayerMode", "ShowWaitGame", "WaitRoom");

  // The shell's fields.
  gm->uiAnimator = uiAnimator;
  gm->bgm = bgm;
  gm->easyTime = 6;
  gm->easyPitch = 0.9f;
  gm->mediumTime = 4;
  gm->mediumPitch = 1;
  gm->hardTime = 2.5f;
  gm->hardPitch = 1.15f;
  LoadCatalogueInto(*gm, catalogue);
  gm->nameInputField = nameField;
  gm->playButton = playButton;
  gm->errorName = errorName;
  gm->singlePlayerSlider = singleSlider;
  gm->multiPlayerSlider = multiSlider;
  gm->createRoomButton = createRoomButton;
  gm->waitRoomButton = waitRoomButton;
  gm->waitRoomTitle = waitTitle;
  gm->waitRoomCurrentPlayers = waitCount;
  gm->isHostButton = Sprite{"ui:host_button"};
  gm->isClientButton = Sprite{"ui:client_button"};
  gm->gameplayUI = gameplayUI;
  gm->discovery = discovery;
  gm->discoveryTime = 5;

  // Bindings.
  nameField->onValueChanged.AddListener([gm](const std::string&) { gm->UpdatePlayerName(); });
  playButton->onClick.AddListener([gm] { gm->ShowSelectPlayMode(); });
  instructionsButton->onClick.AddListener([gm] { gm->ShowInstructions(); });
  nextInstructions->onClick.AddListener([gm] { gm->NextInstructions(); });
  closeInstructions->onClick.AddListener([gm] { gm->HideInstructions(); });
  soloButton->onClick.AddListener([gm] { gm->ShowSingleMode(); });
  friendsButton->onClick.AddListener([gm] { gm->ShowWithFriendsMode(); });
  playModeBack->onClick.AddListener([gm] { gm->HideSelectPlayMode(); });
  soloBack->onClick.AddListener([gm] { gm->HideSingleMode(); });
  startSolo->onClick.AddListener([gm] { gm->StartSinglePlayerGame(); });
  openCreateRoom->onClick.AddListener([gm] { gm->ShowCreateRoom(); });
  roomListBack->onClick.AddListener([gm] { gm->HideWithFriendsMode(); });
  createRoomBack->onClick.AddListener([gm] { gm->HideCreateRoom(); });
  auto showPace = [gm, soloPace](float value) {
    const int level = static_cast<int>(std::floor(value));
    const float seconds = level == 0 ? gm->easyTime : level == 1 ? gm->mediumTime : gm->hardTime;
    soloPace->SetText(std::string(DifficultyLabel(level)) + ": una carta cada " +
                      SpanishSeconds(seconds + 1.5f) + " s");
  };
  singleSlider->onValueChanged.AddListener([gm](float v) { gm->SetDifficulty(v); });
  singleSlider->onValueChanged.AddListener(showPace);
  multiSlider->onValueChanged.AddListener([gm](float v) { gm->SetDifficulty(v); });
  showPace(static_cast<float>(gm->difficulty));
}

}  // namespace scene
