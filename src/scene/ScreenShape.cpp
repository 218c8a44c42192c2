/*
 * Holds the tables of landscape rectangles for the caller screen, the game screen and the call
 * record, and the component that switches between the two layouts. Each table is built on the
 * first call of its getter and handed out by reference afterwards. Update decides from the
 * window's aspect and the open panels which layout applies; on a change it looks up the objects by
 * name, turns the canvas if this shape is the one that does so, and writes the rectangles. The
 * upright ones are recorded from the objects themselves before the first landscape layout
 * overwrites them.
 */
#include "scene/ScreenShape.h"

#include "platform/engine.h"
#include "platform/fault.h"
#include "scene/BoardLayout.h"

namespace scene {

using platform::Rect;

namespace {

// Both names belong to the upright canvas, so in landscape they swap: {0, 0, H, W} below is the
// full 1920x1080 canvas.
constexpr float W = platform::Scene::kCanvasWidth;   // the upright canvas
constexpr float H = platform::Scene::kCanvasHeight;
constexpr Rect kUprightCard{230, 180, 620, 620 * kCardShape};
// Here the height is fixed and the width follows from the card's shape: 870 / (478 / 306) is about
// 557, so the card ends near x = 657, left of the name and the controls.
constexpr Rect kWideCard{100, 170, 870 / kCardShape, 870};

// The controls: three rows of three, along the bottom upright, beside the card wide; each
// wide enough for its caption on one line.
Rect Control(bool wide, int row, int column) {
  // The last wide column starts at 900 + 680 = 1580 and ends at 1900, inside the 1920 canvas; the
  // last upright row starts at 1425 + 240 = 1665 and ends at 1773, above the print result at 1788.
  const auto c = static_cast<float>(column), r = static_cast<float>(row);
  return wide ? Rect{900 + 340 * c, 600 + 135 * r, 320, 115}
              : Rect{40 + 340 * c, 1425 + 120 * r, 320, 108};
}
// Relative to the card panel, not the canvas, so the same margins serve both layouts.
Rect CardInside(const Rect& card) { return Rect{30, 30, card.w - 60, card.h - 72}; }
// A control's caption: over the whole button, or right of a toggle's box.
Rect Caption(const Rect& control, bool toggle) {
  // A toggle's box is taken as a square as high as the control: an upright control of 320x108
  // leaves its caption 212 wide, from x = 108.
  return toggle ? Rect{control.h, 0, control.w - control.h, control.h}
                : Rect{0, 0, control.w, control.h};
}
// A band across the middle of the card's picture.
Rect Across(const Rect& card) { return Rect{0, card.h / 2 - 95, card.w, 150}; }

std::vector<CallerPlace> MakePlaces() {
  // Each entry gives the upright rectangle first, then the wide one. Names with a suffix such as
  // ".label" or ".sheet" are placed from their parent's corner.
  std::vector<CallerPlace> places = {
      {"callerScreen", {0, 0, W, H}, {0, 0, H, W}},
      {"callerBackdrop", {0, 0, W, H}, {0, 0, H, W}},
      {"callerExitButton", {30, 40, 120, 120}, {30, 30, 120, 120}},
      {"callerCountPlate", {180, 46, 400, 108}, {180, 36, 400, 108}},
      {"callerCount", {180, 40, 400, 120}, {180, 30, 400, 120}},
      {"callerPacePlate", {600, 46, 450, 108}, {600, 36, 450, 108}},
      {"callerPace", {600, 40, 450, 120}, {600, 30, 450, 120}},
      {"callerCardPanel", kUprightCard, kWideCard},
      {"callerCard", CardInside(kUprightCard), CardInside(kWideCard)},
      {"callerPaused", Across(kUprightCard), Across(kWideCard)},
      {"callerPaused.text", {0, 0, kUprightCard.w, 150}, {0, 0, kWideCard.w, 150}},
      {"callerCountdown", {0, 520, W, 420}, {kWideCard.x, 330, kWideCard.w, 420}},
      {"callerCardName", {0, 1158, W, 122}, {870, 200, 1040, 150}},
      {"callerVersePlate", {50, 1284, 980, 132}, {900, 360, 980, 220}},
      {"callerVerse", {60, 1282, 960, 136}, {915, 370, 950, 200}},
      {"callerPrintResult", {40, 1788, 1000, 50}, {900, 1005, 980, 50}},
      // Tall enough for the next round's pattern choice; over the card, clear of the controls.
      {"callerDeckEnd", {110, 340, 860, 800}, {10, 160, 860, 800}},
      // Left of the card's top upright, at the end of the top row wide: clear of the deck's end.
      {"callerPhonesButton", {15, 180, 205, 150}, {1480, 36, 410, 108}},
      {"callerPhonesButton.label", {0, 0, 205, 150}, {0, 0, 410, 108}},
      {"callerPhonesPanel", {0, 0, W, H}, {0, 0, H, W}},
      {"callerPhonesPanel.sheet", {60, 400, 960, 1000}, {480, 40, 960, 1000}},
      {"callerExitPanel", {0, 0, W, H}, {0, 0, H, W}},
      {"callerExitPanel.sheet", {110, 600, 860, 640}, {530, 220, 860, 640}},
  };
  // The position in this grid is the position on the screen, in both layouts.
  const char* controls[3][3] = {{"callerSlowerButton", "callerPauseButton", "callerFasterButton"},
                                {"callerRepeatButton", "callerRecordButton", "callerCheckButton"},
                                {"callerPrintButton", "callerVersesToggle", "callerMuteToggle"}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const std::string name = controls[row][column];
      const Rect upright = Control(false, row, column), wide = Control(true, row, column);
      places.push_back({name, upright, wide});
      // A button's caption fills it; a toggle's lies right of its box.
      const bool toggle = name.find("Toggle") != std::string::npos;
      // The kind of control is read from its name, so a toggle added to the grid needs "Toggle" in
      // its name or its caption will be laid over its box.
      places.push_back({name + ".label", Caption(upright, toggle), Caption(wide, toggle)});
    }
  }
  return places;
}

// The game screen on the landscape canvas: the board on the left at the full height, the card
// panel large beside it, and on the right the strip of called cards, the bean counter in two
// rows, the Loteria button and the verse. The modal sheets sit in the middle.
constexpr float kWideBoardH = 880;
// The width follows from the height by the board's own proportions, so the cells keep their shape;
// the bottom edge is at 170 + 880 = 1050.
constexpr Rect kWideBoard{40, 170, kWideBoardH * BoardLayout::kWidth / BoardLayout::kHeight,
                          kWideBoardH};
// About 551 wide, so it ends near x = 1191, just short of the right column at kRight.
constexpr Rect kWidePanel{640, 170, 860 / kCardShape, 860};
// The right column runs from 1210 to 1900, leaving 20 free at the canvas edge.
constexpr float kRight = 1210, kRightW = 690;
// Its top at 300 leaves room for winSun, which ends at 290, and its left edge at 530 for
// winningBoard, which ends at 470.
constexpr Rect kWideSheet{530, 300, 860, 640};

void AddBoardCells(std::vector<WidePlace>& places) {
  for (int i = 0; i < BoardLayout::kCells; ++i) {
    // Cells are computed from the board's width alone and are relative to the board, so moving
    // kWideBoard needs no change here.
    const Rect cell = BoardLayout::Cell(kWideBoard.w, i);
    const std::string name = "beansToggles[" + std::to_string(i) + "]";
    // The bean takes 86% of the cell's width and is 0.8 as high as wide; half of what remains on
    // each side centres it.
    const float beanW = cell.w * 0.86f, beanH = beanW * 0.8f;
    places.push_back({name, cell});
    places.push_back({name + ".mark", {0, 0, cell.w, cell.h}});
    places.push_back({name + ".bean", {(cell.w - beanW) / 2, (cell.h - beanH) / 2, beanW, beanH}});
  }
}

void AddStripAndCounter(std::vector<WidePlace>& places) {
  places.push_back({"calledCardsStrip", {kRight, 140, kRightW, 330}});
  places.push_back({"calledCardsTitle", {0, 0, kRightW, 56}});
  places.push_back({"calledCardsButton", {0, 0, kRightW, 330}});  // the title inside it
  // Relative to the strip: the fourth card starts at 516 and ends at 676, within the strip's 690.
  for (int i = 0; i < 4; ++i) {
    places.push_back({"calledCards[" + std::to_string(i) + "]",
                      {static_cast<float>(i) * 172, 64, 160, 255}});
  }
  // The tray's label on its left, the beans in two rows beside it.
  places.push_back({"beansCounterTray", {kRight, 470, kRightW, 150}});
  // Unlike the strip's cards, the label and the beans are given in canvas coordinates, not from
  // the tray's corner.
  places.push_back({"beansTrayLabel", {kRight + 10, 470, 170, 150}});
  constexpr float kStep = 61, kRow = 8, kLabelW = 180;
  // Eight beans of 54 with seven gaps of 7 make 8 * 61 - 7 = 481; centred in the 510 right of the
  // label, they start at 1404.5.
  const float left = kRight + kLabelW + (kRightW - kLabelW - (kRow * kStep - 7)) / 2;
  for (int i = 0; i < BoardLayout::kCells; ++i) {
    places.push_back({"beansCounter[" + std::to_string(i) + "]",
                      {left + kStep * static_cast<float>(i % 8),
                       483 + 70 * static_cast<float>(i / 8), 54, 54}});
  }
}

std::vector<WidePlace> MakeGamePlaces() {
  // The verse, the table's players and the early claim notice share one rectangle under the
  // Loteria button.
  std::vector<WidePlace> places = {
      {"gameplayUI", {0, 0, H, W}},
      {"gameBackdrop", {0, 0, H, W}},
      {"exitButton", {30, 30, 120, 120}},
      {"boardTitlePlate", {170, 36, 560, 108}},
      {"boardTitle", {170, 30, 560, 120}},
      {"backgroundBoard",
       {kWideBoard.x - 18, kWideBoard.y - 18, kWideBoard.w + 36, kWideBoard.h + 36}},
      {"board", kWideBoard},
      {"countdownPlate", {kWideBoard.x + (kWideBoard.w - 440) / 2, kWideBoard.y + (kWideBoard.h - 440) / 2, 440, 440}},
      {"countdownText", kWideBoard},
      {"cardPanel", kWidePanel},
      {"calledCountPlate", {kWidePanel.x + 60, 46, kWidePanel.w - 120, 96}},
      {"calledCountText", {kWidePanel.x + 60, 36, kWidePanel.w - 120, 116}},
      {"card", {14, 14, kWidePanel.w - 28, kWidePanel.h - 36}},
      {"loteriaHint", {kRight, 650, kRightW, 190}},
      {"loteriaButton", {kRight - 5, 635, 700, 222}},
      {"loteriaButton.label", {0, 0, 700, 222}},
      {"cardVerse", {kRight, 865, kRightW, 170}},
      {"tablePlayersText", {kRight, 865, kRightW, 170}},
      {"earlyClaimNotice", {kRight, 865, kRightW, 170}},
  };
  AddBoardCells(places);
  AddStripAndCounter(places);
  // The three modals share one layout: a full-canvas panel and the same sheet on it.
  for (const char* modal : {"exitPanel", "winPanel", "losePanel"}) {
    places.push_back({modal, {0, 0, H, W}});
    places.push_back({std::string(modal) + ".sheet", kWideSheet});
  }
  places.push_back({"winSun", {835, 40, 250, 250}});
  places.push_back({"winningBoard", {110, 260, 360, 560}});
  return places;
}

}  // namespace

const std::vector<WidePlace>& RecordWidePlaces() {
  // These objects are moved by a shape of their own, on a canvas turned by the screen underneath.
  static const std::vector<WidePlace> places = {
      {"recordPanel", {0, 0, H, W}},
      {"recordPanel.backdrop", {0, 0, H, W}},
      {"recordPanel.plate", {120, 36, H - 240, 108}},
      {"recordPanel.title", {0, 30, H, 120}},
      {"recordCount", {40, 190, 480, 70}},
      {"recordWaits", {40, 262, 480, 60}},
      {"recordOrderButton", {90, 370, 380, 96}},
      {"recordGridButton", {90, 510, 380, 96}},
      {"recordOrderView", {540, 170, 1350, 880}},
      {"recordGridView", {540, 170, 1350, 880}},
      {"recordCloseButton", {80, 900, 400, 110}},
  };
  return places;
}

const std::vector<WidePlace>& GameScreenWidePlaces() {
  static const std::vector<WidePlace> places = MakeGamePlaces();
  return places;
}

const std::vector<CallerPlace>& CallerPlaces() {
  static const std::vector<CallerPlace> places = MakePlaces();
  return places;
}

void ScreenShape::Update() {
  // An aspect of exactly 1.2 still counts as upright, and a hidden screen always does, so leaving
  // the screen turns the canvas back.
  bool wide = engine().viewAspect > kLandscapeAspect && screen->activeInHierarchy();
  for (std::size_t i = 0; i < uprightPanels.size() && wide; ++i) {
    if (uprightPanels[i]->activeSelf()) wide = false;
  }
  // Rectangles are written only on a change of layout; between turns, other code may move these
  // objects without being overridden here.
  if (wide == wide_) return;
  wide_ = wide;
  std::vector<platform::GameObject*> objects;
  for (const WidePlace& place : places) {
    // Looked up afresh on each turn, in the order of places, so that one index serves objects,
    // places and upright_.
    objects.push_back(&platform::Deref(scene().Find(place.name), place.name.c_str()));
  }
  // wide_ starts false, so the first turn is always to landscape and the rectangles still hold the
  // builder's values. They are taken once, so places must not be reordered or resized after that.
  if (upright_.empty()) {
    for (const platform::GameObject* go : objects) upright_.push_back(go->rect);
  }
  // Skipped for a shape laid over another screen, which would otherwise turn the canvas upright on
  // closing while the screen below is still wide.
  if (turnsCanvas) scene().SetCanvasSize(wide ? H : W, wide ? W : H);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    objects[i]->rect = wide ? places[i].wide : upright_[i];
  }
  scene().Touch();
}

}  // namespace scene
