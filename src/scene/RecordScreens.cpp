// The call record and the board check: two sheets over the whole screen. The record opens from
// the caller screen and from the strip of called cards in a game; the check from the caller
// screen.
#include "caller/BoardCheck.h"
#include "scene/BoardLayout.h"
#include "scene/SceneBuilder.h"
#include "scene/Screens.h"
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
constexpr int kRecordColumns = 9;
constexpr float kPlaceW = 104, kPlaceH = 166, kPlaceGap = 8;
constexpr Color kLit{20, 8, 30, 170};

// Place i of a record view: row by row, kRecordColumns a row.
Rect RecordPlace(int i) {
  return Rect{static_cast<float>(i % kRecordColumns) * (kPlaceW + kPlaceGap),
              static_cast<float>(i / kRecordColumns) * (kPlaceH + kPlaceGap), kPlaceW, kPlaceH};
}

GameObject* FullSheet(Builder& b, const std::string& name, const std::string& title) {
  GameObject* panel = b.Panel(name, b.scene.root(), {0, 0, W, H}, kNight)->gameObject();
  b.Picture(name + ".backdrop", panel, {0, 0, W, H}, "ui:background");
  // The title on a dark plate, readable over the papel picado.
  b.Panel(name + ".plate", panel, {120, 46, W - 240, 108}, Color{38, 20, 72, 200}, 54);
  b.Label(name + ".title", panel, {0, 40, W, 120}, title, 76, kCream, true);
  panel->SetActive(false);
  return panel;
}

CallRecord* BuildRecord(Builder& b, int cards) {
  GameObject* panel = FullSheet(b, "recordPanel", N_("Ya salieron"));
  auto* record = panel->AddComponent<CallRecord>();
  record->recordPanel = panel;
  record->recordCount = b.Label("recordCount", panel, {0, 160, W, 80}, "", 56, kWarning, true);
  platform::Button* order =
      b.MakeButton("recordOrderButton", panel, {140, 260, 380, 110}, N_("En orden"), kRosa, 50);
  platform::Button* grid =
      b.MakeButton("recordGridButton", panel, {560, 260, 380, 110}, N_("Todas"), kTeal, 50);
  const Rect area{(W - (kRecordColumns * (kPlaceW + kPlaceGap) - kPlaceGap)) / 2, 410, 1000, 1040};
  GameObject* orderView = b.Group("recordOrderView", panel, area);
  GameObject* gridView = b.Group("recordGridView", panel, area);
  for (int i = 0; i < cards; ++i) {
    platform::Image* place = b.Picture("recordOrder" + Index(i), orderView, RecordPlace(i), "");
    place->gameObject()->SetActive(false);
    record->recordOrder.push_back(place);
    GameObject* card =
        b.Picture("recordGrid" + Index(i), gridView, RecordPlace(i), CardKey(i))->gameObject();
    GameObject* shade =
        b.Panel("recordGrid" + Index(i) + ".shade", card, {0, 0, kPlaceW, kPlaceH}, kLit, 8)
            ->gameObject();
    shade->GetComponent<platform::Image>()->raycastTarget = false;
    record->recordGridShade.push_back(shade);
  }
  record->recordOrderView = orderView;
  record->recordGridView = gridView;
  platform::Button* close =
      b.MakeButton("recordCloseButton", panel, {340, 1760, 400, 120}, N_("Cerrar"), kNight, 56);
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
  check->checkVerdict =
      b.Label("checkVerdict", panel, {50, 330, 980, 290}, "", 40, kWarning, true);
  check->checkBoardTitle =
      b.Label("checkBoardTitle", panel, {0, 625, W, 80}, "", 60, kCream, true);
  constexpr float kCheckWidth = 580;
  constexpr Rect kCheckBoard{(W - kCheckWidth) / 2, 715, kCheckWidth,
                             kCheckWidth * BoardLayout::kHeight / BoardLayout::kWidth};
  platform::Image* board = b.Picture("checkBoard", panel, kCheckBoard, "");
  check->checkBoard = board;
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
      b.MakeButton("checkCloseButton", panel, {340, 1640, 400, 120}, N_("Cerrar"), kNight, 56);
  close->cancels = true;
  judge->onClick.AddListener([check] { check->Check(); });
  close->onClick.AddListener([check] { check->Close(); });
  return check;
}

}  // namespace

RecordScreens BuildRecordScreens(Builder& b, int cards, VerseSetting& cardTexts) {
  return {BuildRecord(b, cards), BuildCheck(b, cardTexts)};
}

}  // namespace scene
