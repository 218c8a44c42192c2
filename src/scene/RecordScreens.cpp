// The call record and the board check: two sheets over the whole screen. The record opens from
// the caller screen and from the strip of called cards in a game; the check from the caller
// screen.
#include "caller/BoardCheck.h"
#include "scene/BoardLayout.h"
#include "scene/SceneBuilder.h"
#include "scene/ScreenShape.h"
#include "scene/Screens.h"
#include "scene/SoundKeys.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"

namespace scene {

using platform::Color;
using platform::GameObject;
using platform::Rect;
using platform::Scene;

namespace {

constexpr float W = Scene::kCanvasWidth;
constexpr float H = Scene::kCanvasHeight;
constexpr Color kLit{20, 8, 30, 170};

GameObject* FullSheet(Builder& b, const std::string& name, const std::string& title) {
  GameObject* panel = b.Panel(name, b.scene.root(), {0, 0, W, H}, kNight)->gameObject();
  b.Picture(name + ".backdrop", panel, {0, 0, W, H}, "ui:background")->preserveAspect =
      false;  // stretched over either shape
  // The title on a dark plate, readable over the papel picado.
  b.Panel(name + ".plate", panel, {120, 46, W - 240, 108}, Color{38, 20, 72, 200}, 54);
  b.Label(name + ".title", panel, {0, 40, W, 120}, title, 76, kCream, true);
  panel->SetActive(false);
  return panel;
}

// The record upright; ScreenShape.cpp has it on its side. Its cards are laid out by the
// record itself, as large as the calls shown let them in the views' box.
CallRecord* BuildRecord(Builder& b, int cards) {
  GameObject* panel = FullSheet(b, "recordPanel", N_("Ya salieron"));
  auto* record = panel->AddComponent<CallRecord>();
  record->recordPanel = panel;
  record->recordCount = b.Label("recordCount", panel, {0, 156, W, 56}, "", 46, kWarning, true);
  platform::Text* waits =
      b.Label("recordWaits", panel, {0, 216, W, 42}, N_("El gritón espera"), 33, kCream, true);
  record->recordWaits = waits->gameObject();
  platform::Button* order =
      b.MakeButton("recordOrderButton", panel, {140, 262, 380, 96}, N_("En orden"), kRosa, 48);
  platform::Button* grid =
      b.MakeButton("recordGridButton", panel, {560, 262, 380, 96}, N_("Todas"), kRosa, 48);
  record->recordOrderTab = order->image();
  record->recordGridTab = grid->image();
  record->selectedTabColour = kRosa;
  record->otherTabColour = Color{90, 60, 110, 255};
  record->recordTabMark =
      b.Panel("recordTabMark", panel, {0, 0, 0, 0}, kMarigold, 6)->gameObject();
  record->cardShape = kCardShape;
  record->gap = 8;
  const Rect area{20, 390, W - 40, 1362};
  GameObject* orderView = b.Group("recordOrderView", panel, area);
  GameObject* gridView = b.Group("recordGridView", panel, area);
  for (int i = 0; i < cards; ++i) {
    platform::Image* place = b.Picture("recordOrder" + Index(i), orderView, {}, "");
    place->gameObject()->SetActive(false);
    record->recordOrder.push_back(place);
    GameObject* card = b.Picture("recordGrid" + Index(i), gridView, {}, CardKey(i))->gameObject();
    GameObject* shade = b.Panel("recordGrid" + Index(i) + ".shade", card, {}, kLit, 8)->gameObject();
    shade->GetComponent<platform::Image>()->raycastTarget = false;
    record->recordGridShade.push_back(shade);
  }
  record->recordOrderView = orderView;
  record->recordGridView = gridView;
  platform::Button* close =
      b.MakeButton("recordCloseButton", panel, {340, 1768, 400, 110}, N_("Cerrar"), kNight, 56);
  close->cancels = true;
  order->onClick.AddListener([record] { record->ShowOrder(); });
  grid->onClick.AddListener([record] { record->ShowGrid(); });
  close->onClick.AddListener([record] { record->Close(); });
  return record;
}

BoardCheck* BuildCheck(Builder& b, VerseSetting& cardTexts) {
  GameObject* panel = FullSheet(b, "checkPanel", N_("Revisar una tabla"));
  auto* check = panel->AddComponent<BoardCheck>();
  check->checkPanel = panel;
  check->cardTexts = &cardTexts;
  check->checkBoardNumber = b.Input("checkBoardNumber", panel, {140, 190, 500, 130}, N_("Número"), 4);
  platform::Button* judge =
      b.MakeButton("checkBoardButton", panel, {670, 190, 270, 130}, N_("Revisar"), kRosa, 56);
  judge->submits = true;
  // The verdict names every missing card: room for six lines of them (sixteen names in English).
  // A win has it large on a marigold plate, the board larger below it.
  GameObject* winPlate =
      b.Panel("checkWinPlate", panel, {60, 400, 960, 150}, kMarigold, 75)->gameObject();
  winPlate->SetActive(false);
  check->checkWinPlate = winPlate;
  check->checkVerdict =
      b.Label("checkVerdict", panel, {50, 330, 980, 290}, "", 40, kWarning, true);
  check->verdictColour = kWarning;
  check->verdictSize = 40;
  check->wonVerdictColour = kNight;
  check->wonVerdictSize = 64;
  check->winSound = platform::AudioClip{kFanfareKey, ""};
  check->checkBoardTitle =
      b.Label("checkBoardTitle", panel, {0, 625, W, 80}, "", 60, kCream, true);
  constexpr float kCheckWidth = 580;
  constexpr Rect kCheckBoard{(W - kCheckWidth) / 2, 715, kCheckWidth,
                             kCheckWidth * BoardLayout::kHeight / BoardLayout::kWidth};
  platform::Image* board = b.Picture("checkBoard", panel, kCheckBoard, "");
  check->checkBoard = board;
  constexpr float kWonWidth = 680;
  check->wonBoardScale = kWonWidth / kCheckWidth;
  check->wonBoardTop = 640;
  // The figure judged, faint under the marks.
  for (int i = 0; i < BoardLayout::kCells; ++i) {
    platform::Image* figure =
        b.Panel("checkPatternCells" + Index(i), board->gameObject(),
                BoardLayout::Cell(kCheckBoard.w, i), Color{255, 236, 130, 120}, 10);
    figure->raycastTarget = false;
    figure->SetEnabled(false);
    check->checkPatternCells.push_back(figure);
  }
  for (int i = 0; i < BoardLayout::kCells; ++i) {
    const Rect cell = BoardLayout::Cell(kCheckBoard.w, i);
    GameObject* mark = b.Panel("checkMarks" + Index(i), board->gameObject(), cell,
                               Color{38, 20, 72, 70}, 10)->gameObject();
    const float beanW = cell.w * 0.86f, beanH = beanW * 0.8f;
    b.Picture("checkMarks" + Index(i) + ".bean", mark,
              {(cell.w - beanW) / 2, (cell.h - beanH) / 2, beanW, beanH}, "ui:placed_bean");
    mark->SetActive(false);
    check->checkMarks.push_back(mark);
  }
  platform::Button* close =
      b.MakeButton("checkCloseButton", panel, {340, 1740, 400, 120}, N_("Cerrar"), kNight, 56);
  close->cancels = true;
  judge->onClick.AddListener([check] { check->Check(); });
  close->onClick.AddListener([check] { check->Close(); });
  return check;
}

}  // namespace

RecordScreens BuildRecordScreens(Builder& b, int cards, VerseSetting& cardTexts) {
  // Values in braces are evaluated from left to right, so the record sheet is always added to the
  // root before the check sheet.
  return {BuildRecord(b, cards), BuildCheck(b, cardTexts)};
}

}  // namespace scene
