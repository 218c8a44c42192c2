// The game screen, shown when a game starts: the board in play with a bean place over each of
// its 4x4 cells, the card panel and the strip of the cards called before it, the bean counter,
// the Loteria button, the exit menu and the two end panels. Solo play and the group game both
// play on it.
#include <string>

#include "scene/BoardLayout.h"
#include "scene/SceneBuilder.h"
#include "scene/ScreenShape.h"
#include "scene/Screens.h"
#include "shell/ElementoGiratorio.h"
#include "shell/GameManager.h"
#include "solo/CalledCardsStrip.h"
#include "solo/CountdownDisplay.h"
#include "group/GamePlayFriends.h"
#include "group/GameScreenInfo.h"
#include "group/Lobby.h"
#include "solo/GamePlayAlone.h"

namespace scene {

using platform::Color;
using platform::GameObject;
using platform::Rect;
using platform::Scene;

namespace {

constexpr float W = Scene::kCanvasWidth;
constexpr float H = Scene::kCanvasHeight;

constexpr int kCells = BoardLayout::kCells;
constexpr int kStripCards = 4;

// The upright layout (ScreenShape.cpp has the landscape one): the called card large at the
// top right with the count of the calls under it, and left of it the exit button, the board's
// title, the verse (or, in a group game, who plays), the Loteria button (over its hint) and
// the bean counter; the board below them, and the strip of the cards called before in a
// column on its right.
constexpr Rect kPanel{597, 30, 436, 436 * kCardShape};
constexpr float kLeftW = 590 - 30 - 40;  // the column left of the card
constexpr Rect kBoard{40, 806, 680, 680.0f * BoardLayout::kHeight / BoardLayout::kWidth};
constexpr float kColumn = 752, kColumnW = 306;  // the column right of the board
Rect Cell(int i) { return BoardLayout::Cell(kBoard.w, i); }

}  // namespace

platform::Button* BuildGameScreen(Builder& b, GameManager& gm, GamePlayAlone& solo,
                                  GamePlayFriends& friends) {
  GameObject* gameplayUI = b.Panel("gameplayUI", b.scene.root(), {0, 0, W, H}, kNight)->gameObject();
  gameplayUI->SetActive(false);
  b.Picture("gameBackdrop", gameplayUI, {0, 0, W, H}, "ui:background")->preserveAspect = false;

  // Left of the card, at the top: the exit button and the board's title.
  platform::Button* exitButton =
      b.MakeButton("exitButton", gameplayUI, {40, 40, 120, 120}, "×", kNight, 84);
  constexpr Rect kTitle{180, 46, kLeftW - 140, 108};
  b.Panel("boardTitlePlate", gameplayUI, kTitle, Color{38, 20, 72, 200}, 54);
  platform::Text* boardTitle = b.Label("boardTitle", gameplayUI,
                                       {kTitle.x, kTitle.y - 6, kTitle.w, kTitle.h + 12}, "", 58,
                                       kCream, true);

  // The board, a bean place over each cell. A placed bean is the toggle's graphic: the cell
  // darkened a little, and the bean ringed in cream over it.
  platform::Image* backgroundBoard = b.Picture("backgroundBoard", gameplayUI,
                                               {kBoard.x - 18, kBoard.y - 18, kBoard.w + 36,
                                                kBoard.h + 36},
                                               "ui:boardBackground");
  backgroundBoard->preserveAspect = false;
  platform::Image* board = b.Picture("board", gameplayUI, kBoard, "");
  // Under the beans: the pattern's figure, the cells outside it dimmed, and the soft glow of a
  // called card without a bean.
  std::vector<platform::Image*> patternCells, hintGlows;
  for (int i = 0; i < kCells; ++i) {
    const Rect cell = Cell(i);
    platform::Image* figure = b.Panel("patternCells" + Index(i), board->gameObject(), cell,
                                      Color{20, 8, 30, 120}, 10);
    platform::Image* glow = b.Panel("hintGlows" + Index(i), board->gameObject(),
                                    {cell.x + 6, cell.y + 6, cell.w - 12, cell.h - 12},
                                    Color{255, 236, 130, 120}, 14);
    for (platform::Image* p : {figure, glow}) {
      p->raycastTarget = false;
      p->SetEnabled(false);
    }
    patternCells.push_back(figure);
    hintGlows.push_back(glow);
  }
  std::vector<platform::Toggle*> toggles;
  for (int i = 0; i < kCells; ++i) {
    const Rect cell = Cell(i);
    platform::Image* place = b.Panel("beansToggles" + Index(i), board->gameObject(), cell,
                                     Color{0, 0, 0, 0});
    auto* toggle = place->gameObject()->AddComponent<platform::Toggle>();
    GameObject* graphic = b.Panel("beansToggles" + Index(i) + ".mark", place->gameObject(),
                                  {0, 0, cell.w, cell.h}, Color{38, 20, 72, 70}, 10)
                              ->gameObject();
    graphic->GetComponent<platform::Image>()->raycastTarget = false;
    const float beanW = cell.w * 0.86f, beanH = beanW * 0.8f;
    b.Picture("beansToggles" + Index(i) + ".bean", graphic,
              {(cell.w - beanW) / 2, (cell.h - beanH) / 2, beanW, beanH}, "ui:placed_bean");
    graphic->SetActive(false);
    toggle->graphic = graphic;
    toggles.push_back(toggle);
  }

  // The countdown before the first card, over the board, on a dark plate that keeps the
  // digits readable over the cards.
  constexpr float kPlate = 440;
  GameObject* countdownPlate =
      b.Panel("countdownPlate", gameplayUI,
              {kBoard.x + (kBoard.w - kPlate) / 2, kBoard.y + (kBoard.h - kPlate) / 2, kPlate, kPlate},
              Color{38, 20, 72, 215}, kPlate / 2)
          ->gameObject();
  countdownPlate->SetActive(false);
  platform::Text* countdownText = b.Label("countdownText", gameplayUI, kBoard, "", 420, kWarning,
                                          true);
  countdownText->gameObject()->SetActive(false);
  auto* countdown = gameplayUI->AddComponent<CountdownDisplay>();
  countdown->countdownText = countdownText;
  countdown->countdownPlate = countdownPlate;
  // The pattern to cover, large over the board's top before the first card.
  platform::Text* patternBanner =
      b.Label("patternBanner", gameplayUI, {kBoard.x, kBoard.y + 10, kBoard.w, 260}, "", 96,
              kWarning, true);
  patternBanner->gameObject()->SetActive(false);

  // The card panel, and below it, beside the board, the cards called before the one it shows.
  GameObject* cardPanel = b.Framed("cardPanel", gameplayUI, kPanel, "ui:card_frame")->gameObject();
  platform::Image* card =
      b.Picture("card", cardPanel, {20, 20, kPanel.w - 40, kPanel.h - 52}, "");
  auto* animCard = cardPanel->AddComponent<platform::Animator>();
  animCard->AddState("Hidden");
  animCard->AddState("Shown");
  // The called card turns face up with a little bounce, and later tucks away downwards,
  // towards the cards called before it.
  animCard->AddTransition(platform::Animator::kAnyState, "ShowCard", "Shown",
                          {.self = platform::Tween::kFlip, .seconds = 0.5});
  animCard->AddTransition(platform::Animator::kAnyState, "HideCard", "Hidden",
                          {.self = platform::Tween::kTuck, .selfLeaves = true, .seconds = 0.45});
  cardPanel->SetActive(false);
  // How many cards have been called, under the card.
  constexpr Rect kCount{kPanel.x, kPanel.y + kPanel.h + 6, kPanel.w, 66};
  b.Panel("calledCountPlate", gameplayUI, kCount, Color{38, 20, 72, 200}, 35);
  platform::Text* countText =
      b.Label("calledCountText", gameplayUI, {kCount.x, kCount.y - 6, kCount.w, kCount.h + 12},
              "", 48, kCream, true);

  GameObject* stripArea =
      b.Group("calledCardsStrip", gameplayUI, {kColumn, kBoard.y, kColumnW, kBoard.h});
  // A tap on the strip, its title included, opens the whole record of the game.
  GameObject* stripTap = b.Panel("calledCardsButton", stripArea, {0, 0, kColumnW, kBoard.h},
                                 Color{0, 0, 0, 0})->gameObject();
  auto* stripButton = stripTap->AddComponent<platform::Button>();
  platform::Text* stripTitle =
      b.Label("calledCardsTitle", stripTap, {0, 0, kColumnW, 56}, N_("Ya salieron"), 40, kCream, true);
  stripTitle->gameObject()->SetActive(false);
  auto* strip = stripArea->AddComponent<CalledCardsStrip>();
  strip->title = stripTitle->gameObject();
  for (int i = 0; i < kStripCards; ++i) {
    const Rect r{(kColumnW - 150) / 2, 64 + static_cast<float>(i) * 246, 150, 236};
    platform::Image* picture = b.Picture("calledCards" + Index(i), stripArea, r, "");
    picture->gameObject()->SetActive(false);
    strip->pictures.push_back(picture);
  }
  strip->cardPanel = cardPanel;

  // The bean counter above the board, under its label, in two rows: one bean for each place
  // still without one.
  constexpr float kStep = 54, kBean = 48, kTrayY = 626;
  b.Panel("beansCounterTray", gameplayUI, {40, kTrayY, kLeftW, 156}, Color{20, 8, 30, 120}, 40);
  b.Label("beansTrayLabel", gameplayUI, {40, kTrayY + 2, kLeftW, 42}, N_("Tus frijoles"), 30,
          kCream, true);
  std::vector<platform::Image*> counter;
  for (int i = 0; i < kCells; ++i) {
    const float x = 40 + (kLeftW - (8 * kStep - (kStep - kBean))) / 2 +
                    kStep * static_cast<float>(i % 8);
    counter.push_back(b.Picture("beansCounter" + Index(i), gameplayUI,
                                {x, kTrayY + 46 + 52 * static_cast<float>(i / 8), kBean, kBean},
                                "ui:bean"));
  }

  // The hint lies where the Loteria button comes up, and the button covers it.
  constexpr Rect kLoteria{40, kTrayY - 10 - kLeftW * 222 / 700, kLeftW, kLeftW * 222 / 700};
  b.Label("loteriaHint", gameplayUI, kLoteria, N_("Toca una carta que ya salió para ponerle un frijol"),
          38, kCream);
  platform::Button* loteriaButton =
      b.MakeButton("loteriaButton", gameplayUI, kLoteria, N_("¡Lotería!"), kRosa, 80);
  loteriaButton->image()->color = kWhite;  // its picture carries its own colours
  loteriaButton->image()->SetSprite(platform::Sprite{"ui:loteria_button"});
  loteriaButton->gameObject()->SetActive(false);  // shown once the beans cover the pattern

  // With verses on, the called card's verse, beside the card above the Loteria button.
  constexpr Rect kVerse{40, 196, kLeftW, kLoteria.y - 212};
  platform::Text* cardVerse = b.Label("cardVerse", gameplayUI, kVerse, "", 46, kWarning, true);
  // In a group game, in the verse's place: who plays at the table.
  platform::Text* players = b.Label("tablePlayersText", gameplayUI, kVerse, "", 44, kCream, true);
  players->gameObject()->SetActive(false);

  // The exit menu holds the caller while it is open.
  const Builder::Sheet exit =
      b.ModalSheet("exitPanel", gameplayUI, N_("Pausa"), kRosa, N_("El gritón espera.\n¿Sigues jugando?"));
  platform::Button* resumeButton =
      b.MakeButton("resumeButton", exit.sheet, {90, 400, 330, 124}, N_("Seguir"), kTeal, 60);
  platform::Button* leaveButton =
      b.MakeButton("exitLeaveButton", exit.sheet, {440, 400, 330, 124}, N_("Salir"), kNight, 60);
  // Sound off, the main menu's own setting (SceneBuilder.cpp joins them).
  GameObject* muteObject = b.Group("exitMuteToggle", exit.sheet, {240, 536, 380, 64});
  muteObject->AddComponent<platform::Toggle>();
  b.Label("exitMuteToggle.label", muteObject, {80, 0, 300, 64}, N_("Sin sonido"), 42, kInk, true,
          platform::TextAlign::kLeft);
  auto* animExit = exit.panel->AddComponent<platform::Animator>();
  animExit->AddState("Open");
  animExit->AddState("Closing");
  // Closing fades the menu out well within the second the caller waits for it.
  animExit->AddTransition(platform::Animator::kAnyState, "HideExitMenu", "Closing",
                          {.self = platform::Tween::kFade, .selfLeaves = true, .seconds = 0.4});

  // The verdicts.
  const Builder::Sheet win = b.ModalSheet("winPanel", gameplayUI, N_("¡Lotería!"), kRosa,
                               N_("¡Ganaste! Todas tus cartas\nya habían salido."));
  platform::Button* winRestart = b.MakeButton("winRestartButton", win.sheet,
                                              {130, 410, 600, 140}, N_("Jugar otra vez"), kRosa, 60);
  // A sun crowns the win, turning a little faster than the menu's.
  b.Picture("winSun", win.panel, {415, 330, 250, 250}, "ui:sun")
      ->gameObject()
      ->AddComponent<ElementoGiratorio>()
      ->rotationSpeed = 40;
  const Builder::Sheet lose = b.ModalSheet("losePanel", gameplayUI, N_("¡Ay, no!"), kNight,
                                N_("Esta vez no ganaste.\n¡La próxima es tuya!"));
  // In a group game, who won, in the place of the loss's two lines (the longest name takes
  // three), and below the sheet the board that won with its called cards marked.
  platform::Text* winnerName =
      b.Label("winnerNameText", lose.sheet, {70, 220, kSheet.w - 140, 182}, "", 46, kRosa, true);
  winnerName->gameObject()->SetActive(false);
  constexpr float kWonW = 360;
  platform::Image* wonBoard = b.Picture(
      "winningBoard", lose.panel,
      {(platform::Scene::kCanvasWidth - kWonW) / 2, kSheet.y + kSheet.h + 40, kWonW,
       kWonW * BoardLayout::kHeight / BoardLayout::kWidth},
      "");
  std::vector<platform::Image*> wonBeans;
  for (int i = 0; i < kCells; ++i) {
    const platform::Rect cell = BoardLayout::Cell(kWonW, i);
    wonBeans.push_back(b.Picture("winningBoardBeans" + Index(i), wonBoard->gameObject(),
                                 {cell.x + cell.w / 2 - 24, cell.y + cell.h / 2 - 24, 48, 48},
                                 "ui:bean"));
  }
  wonBoard->gameObject()->SetActive(false);
  // In a group game the host cannot leave while it still calls the cards for the others.
  platform::Button* loseButton = b.MakeButton("loseButton", lose.sheet, {130, 410, 600, 140},
                                              N_("Jugar otra vez"), kRosa, 60);

  // A group game's claim too early: what the board still lacks, and the way to watch on.
  const Builder::Sheet early = b.ModalSheet("claimTooEarlyPanel", gameplayUI, N_("¡Todavía no!"),
                                            kNight, "");
  platform::Text* missingText = b.Label("missingCardsText", early.sheet, {40, 210, kSheet.w - 80, 190},
                                        "", 46, kInk, true);
  platform::Button* keepWatching = b.MakeButton("keepWatchingButton", early.sheet,
                                                {130, 410, 600, 140}, N_("Seguir mirando"), kTeal, 60);
  // Another phone's claim too early, for a few seconds in the place of who plays at the table
  // (GameScreenInfo puts that line away meanwhile).
  platform::Text* earlyNotice = b.Label("earlyClaimNotice", gameplayUI, kVerse, "", 46, kWarning, true);
  earlyNotice->gameObject()->SetActive(false);
  // The end panels of a room of ours: the host's Otra partida, or a player's wait for it, on the
  // sheet's button row beside its Salir (the panel's own button, moved right).
  GameObject* rematchBar = b.Group("rematchBar", gameplayUI, {kSheet.x, kSheet.y + 410, 420, 140});
  platform::Button* rematchButton = b.MakeButton("rematchButton", rematchBar, {60, 0, 350, 140},
                                                 N_("Otra partida"), kRosa, 56);
  platform::Text* rematchWait = b.Label("rematchWaitText", rematchBar, {30, 0, 410, 140}, "", 40,
                                        kInk, true);
  rematchBar->SetActive(false);
  // The host's Salir in a group game under way asks first.
  const Builder::Sheet endAll = b.ModalSheet("endForAllPanel", gameplayUI, N_("Salir"), kRosa,
                                             N_("¿Terminar la partida para todos?"));
  platform::Button* endAllYes = b.MakeButton("endForAllYesButton", endAll.sheet, {60, 410, 360, 140},
                                             N_("Sí, terminar"), kRosa, 56);
  platform::Button* endAllNo = b.MakeButton("endForAllNoButton", endAll.sheet, {440, 410, 360, 140},
                                            N_("No"), kTeal, 56);

  // Both game controllers play on these widgets.
  for (GamePlayAlone* game : {&solo, static_cast<GamePlayAlone*>(&friends)}) {
    game->animCard = animCard;
    game->animExit = animExit;
    // Two calls of the caller and the front end's fanfare.
    game->winAudios = {platform::AudioClip{"sfx:win:0", N_("¡Lotería!")},
                       platform::AudioClip{"sfx:win:1", N_("¡Lotería! ¡Ganaste!")},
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
  for (GamePlayAlone* game : {&solo, static_cast<GamePlayAlone*>(&friends)}) {
    game->patternCells = patternCells;
    game->hintGlows = hintGlows;
    game->patternBanner = patternBanner;
  }
  solo.cardVerse = cardVerse;
  solo.countdown = countdown;
  friends.loseButton = loseButton;
  friends.winnerNameText = winnerName;
  friends.loseText = b.scene.Find("losePanel.text");
  friends.winningBoard = wonBoard;
  friends.winningBoardBeans = wonBeans;
  friends.claimTooEarlyPanel = early.panel;
  friends.missingCardsText = missingText;
  friends.earlyClaimNotice = earlyNotice;
  friends.rematchBar = rematchBar;
  friends.rematchButton = rematchButton;
  friends.rematchWaitText = rematchWait;
  friends.winRestartButton = winRestart;
  friends.endForAllPanel = endAll.panel;
  gm.gameplayUI = gameplayUI;
  auto* info = gameplayUI->AddComponent<GameScreenInfo>();
  info->gameplayUI = gameplayUI;
  info->calledCountText = countText;
  info->tablePlayersText = players;
  info->loteriaHint = b.scene.Find("loteriaHint");
  info->exitText = b.scene.FindComponent<platform::Text>("exitPanel.text");
  info->beansToggles = toggles;
  info->friends = &friends;
  info->lobby = friends.lobby;

  GameManager* shell = &gm;
  // The exit menu belongs to the game in play.
  exitButton->onClick.AddListener([shell] { shell->InPlay().ExitGame(); });
  resumeButton->onClick.AddListener([shell] { shell->InPlay().HidePanel(); });
  GamePlayFriends* group = &friends;
  // A host leaving its group game under way ends it for everybody: it asks first.
  leaveButton->onClick.AddListener([shell, group] {
    if (&shell->InPlay() == static_cast<GameController*>(group) && group->AsksBeforeLeaving()) {
      group->endForAllPanel->SetActive(true);
      return;
    }
    shell->RestartGame();
  });
  endAllYes->onClick.AddListener([shell] { shell->RestartGame(); });
  endAllNo->onClick.AddListener([group] { group->endForAllPanel->SetActive(false); });
  keepWatching->onClick.AddListener([group] { group->KeepWatching(); });
  rematchButton->onClick.AddListener([group] { group->lobby->Rematch(); });
  loteriaButton->onClick.AddListener([shell] { shell->CheckLoteriaButton(); });
  winRestart->onClick.AddListener([shell] { shell->RestartGame(); });
  loseButton->onClick.AddListener([shell] { shell->RestartGame(); });
  return stripButton;
}

}  // namespace scene
