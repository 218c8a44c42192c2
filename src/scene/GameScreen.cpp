// The game screen, shown when a game starts: the board in play with a bean place over each of
// its 4x4 cells, the card panel and the strip of the cards called before it, the bean counter,
// the Loteria button, the exit menu and the two end panels. Solo play and the group game both
// play on it.
#include <string>

#include "scene/SceneBuilder.h"
#include "scene/Screens.h"
#include "shell/GameManager.h"
#include "solo/CalledCardsStrip.h"
#include "group/GamePlayFriends.h"
#include "solo/GamePlayAlone.h"

namespace scene {

using platform::Color;
using platform::GameObject;
using platform::Rect;
using platform::Scene;

namespace {

constexpr float W = Scene::kCanvasWidth;
constexpr float H = Scene::kCanvasHeight;

// The board picture: 4x4 cells of 150x240 with gaps of 6 inside a frame of 16 (650x1010).
constexpr float kBoardArtWidth = 650;
constexpr float kBoardArtHeight = 1010;
constexpr float kCellW = 150, kCellH = 240, kCellGap = 6, kBoardFrame = 16;
constexpr int kCells = 16;
constexpr int kStripCards = 4;

// Where the board sits, and the cells over its picture.
constexpr Rect kBoard{40, 194, 680, 680 * kBoardArtHeight / kBoardArtWidth};
Rect Cell(int i) {
  const float s = kBoard.w / kBoardArtWidth;
  const auto col = static_cast<float>(i % 4);
  const auto row = static_cast<float>(i / 4);
  return Rect{s * (kBoardFrame + col * (kCellW + kCellGap)),
              s * (kBoardFrame + row * (kCellH + kCellGap)), s * kCellW, s * kCellH};
}

// A sheet over a shade that takes every press: the exit menu and the end panels.
struct Sheet {
  GameObject* panel;
  GameObject* sheet;
};
Sheet ModalSheet(Builder& b, const std::string& name, GameObject* parent, Rect sheetRect,
                 const std::string& title, Color titleColour, const std::string& text) {
  GameObject* panel = b.Panel(name, parent, {0, 0, W, H}, kShade)->gameObject();
  GameObject* sheet = b.Panel(name + ".sheet", panel, sheetRect, kCream, 60)->gameObject();
  b.Label(name + ".title", sheet, {0, 50, sheetRect.w, 130}, title, 96, titleColour, true);
  b.Label(name + ".text", sheet, {60, 200, sheetRect.w - 120, 180}, text, 50);
  panel->SetActive(false);
  return {panel, sheet};
}

}  // namespace

void BuildGameScreen(Builder& b, GameManager& gm, GamePlayAlone& solo, GamePlayFriends& friends) {
  GameObject* gameplayUI = b.Panel("gameplayUI", b.scene.root(), {0, 0, W, H}, kNight)->gameObject();
  gameplayUI->SetActive(false);
  b.Picture("gameBackdrop", gameplayUI, {0, 0, W, H}, "ui:background");

  // Top bar: the exit button and the board's title.
  platform::Button* exitButton =
      b.MakeButton("exitButton", gameplayUI, {30, 40, 120, 120}, "×", kNight, 84);
  platform::Text* boardTitle =
      b.Label("boardTitle", gameplayUI, {170, 40, 740, 120}, "", 80, kCream, true);

  // The board, a bean place over each cell; a placed bean is the toggle's graphic.
  platform::Image* backgroundBoard = b.Picture("backgroundBoard", gameplayUI,
                                               {kBoard.x - 18, kBoard.y - 18, kBoard.w + 36,
                                                kBoard.h + 36},
                                               "ui:boardBackground");
  backgroundBoard->preserveAspect = false;
  platform::Image* board = b.Picture("board", gameplayUI, kBoard, "");
  std::vector<platform::Toggle*> toggles;
  for (int i = 0; i < kCells; ++i) {
    const Rect cell = Cell(i);
    platform::Image* place = b.Panel("beansToggles" + Index(i), board->gameObject(), cell,
                                     Color{0, 0, 0, 0});
    auto* toggle = place->gameObject()->AddComponent<platform::Toggle>();
    const float bean = cell.w * 0.62f;
    GameObject* graphic = b.Picture("beansToggles" + Index(i) + ".bean", place->gameObject(),
                                    {(cell.w - bean) / 2, (cell.h - bean) / 2, bean, bean},
                                    "ui:bean")
                              ->gameObject();
    graphic->SetActive(false);
    toggle->graphic = graphic;
    toggles.push_back(toggle);
  }

  // The card panel, and beside it the cards called before the one it shows.
  constexpr Rect kPanel{752, 194, 306, 478};
  GameObject* cardPanel = b.Panel("cardPanel", gameplayUI, kPanel, kCream, 28)->gameObject();
  platform::Image* card =
      b.Picture("card", cardPanel, {11, 11, kPanel.w - 22, kPanel.h - 22}, "");
  auto* animCard = cardPanel->AddComponent<platform::Animator>();
  animCard->AddState("Hidden");
  animCard->AddState("Shown");
  animCard->AddTransition(platform::Animator::kAnyState, "ShowCard", "Shown");
  animCard->AddTransition(platform::Animator::kAnyState, "HideCard", "Hidden");
  cardPanel->SetActive(false);

  GameObject* stripArea = b.Group("calledCardsStrip", gameplayUI, {752, 690, 306, 560});
  b.Label("calledCardsTitle", stripArea, {0, 0, 306, 56}, "Ya salieron", 40, kCream, true);
  auto* strip = stripArea->AddComponent<CalledCardsStrip>();
  for (int i = 0; i < kStripCards; ++i) {
    const Rect r{static_cast<float>(i % 2) * 158, 64 + static_cast<float>(i / 2) * 246, 148, 236};
    platform::Image* picture = b.Picture("calledCards" + Index(i), stripArea, r, "");
    picture->gameObject()->SetActive(false);
    strip->pictures.push_back(picture);
  }
  strip->callers = {&solo, &friends};
  strip->cardPanel = cardPanel;

  // The bean counter: one bean for each place still without one.
  b.Panel("beansCounterTray", gameplayUI, {40, 1290, 1000, 100}, Color{20, 8, 30, 120}, 50);
  std::vector<platform::Image*> counter;
  for (int i = 0; i < kCells; ++i) {
    counter.push_back(b.Picture("beansCounter" + Index(i), gameplayUI,
                                {55 + 61.0f * static_cast<float>(i), 1313, 54, 54}, "ui:bean"));
  }

  b.Label("loteriaHint", gameplayUI, {40, 1690, 1000, 70},
          "Toca una carta de tu tabla para ponerle un frijol", 40, kCream);
  platform::Button* loteriaButton = b.MakeButton("loteriaButton", gameplayUI,
                                                 {190, 1440, 700, 210}, "¡Lotería!", kRosa, 100);
  loteriaButton->gameObject()->SetActive(false);  // shown once every place holds a bean

  // The exit menu holds the caller while it is open.
  const Sheet exit = ModalSheet(b, "exitPanel", gameplayUI, {140, 620, 800, 640}, "Pausa", kRosa,
                                "El gritón espera. ¿Sigues jugando?");
  platform::Button* resumeButton =
      b.MakeButton("resumeButton", exit.sheet, {100, 400, 600, 130}, "Seguir", kTeal, 60);
  platform::Button* leaveButton =
      b.MakeButton("exitLeaveButton", exit.sheet, {220, 550, 360, 76}, "Salir", kNight, 44);
  auto* animExit = exit.panel->AddComponent<platform::Animator>();
  animExit->AddState("Open");
  animExit->AddState("Closing");
  animExit->AddTransition(platform::Animator::kAnyState, "HideExitMenu", "Closing");

  // The verdicts.
  const Sheet win = ModalSheet(b, "winPanel", gameplayUI, {110, 600, 860, 640}, "¡Lotería!",
                               kRosa, "¡Ganaste! Todas tus cartas ya habían salido.");
  platform::Button* winRestart = b.MakeButton("winRestartButton", win.sheet,
                                              {130, 440, 600, 140}, "Jugar otra vez", kRosa, 60);
  const Sheet lose = ModalSheet(b, "losePanel", gameplayUI, {110, 600, 860, 640}, "¡Ay, no!",
                                kNight, "Esta vez no ganaste. ¡La próxima es tuya!");
  // In a group game the host cannot leave while it still calls the cards for the others.
  platform::Button* loseButton = b.MakeButton("loseButton", lose.sheet, {130, 440, 600, 140},
                                              "Jugar otra vez", kRosa, 60);

  // Both game controllers play on these widgets.
  for (GamePlayAlone* game : {&solo, static_cast<GamePlayAlone*>(&friends)}) {
    game->animCard = animCard;
    game->animExit = animExit;
    // Two calls of the caller and the front end's fanfare.
    game->winAudios = {platform::AudioClip{"sfx:win:0", "¡Lotería!"},
                       platform::AudioClip{"sfx:win:1", "¡Lotería! ¡Ganaste!"},
                       platform::AudioClip{kFanfareKey, ""}};
    game->backgroundBoard = backgroundBoard;
    game->board = board;
    game->boardTitle = boardTitle;
    game->beansToggles = toggles;
    game->beansCounter = counter;
    game->loteriaButton = loteriaButton;
    game->card = card;
    game->cardPanel = cardPanel;
    game->winPanel = win.panel;
    game->losePanel = lose.panel;
    game->exitPanel = exit.panel;
  }
  friends.loseButton = loseButton;
  gm.gameplayUI = gameplayUI;

  GameManager* shell = &gm;
  // The exit menu belongs to the game in play.
  auto inPlay = [solo = &solo, group = &friends]() -> GamePlayAlone& {
    return group->started() ? *group : *solo;
  };
  exitButton->onClick.AddListener([inPlay] { inPlay().ExitGame(); });
  resumeButton->onClick.AddListener([inPlay] { inPlay().HidePanel(); });
  leaveButton->onClick.AddListener([shell] { shell->RestartGame(); });
  loteriaButton->onClick.AddListener([shell] { shell->CheckLoteriaButton(); });
  winRestart->onClick.AddListener([shell] { shell->RestartGame(); });
  loseButton->onClick.AddListener([shell] { shell->RestartGame(); });
}

}  // namespace scene
