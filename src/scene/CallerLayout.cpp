/*
 * Holds one table of named objects with a rectangle for each canvas shape, and moves the caller
 * screen between the two. BuildCallerScreen looks up its upright places in the same table, which
 * matches wide_ starting as false. After that, Update compares the window and the open panels with
 * wide_; on a change it swaps the canvas size and has LayOutCaller write the other column into the
 * objects.
 */
#include "scene/CallerLayout.h"

#include "platform/engine.h"
#include "platform/fault.h"

namespace scene {

using platform::Rect;

namespace {

constexpr float W = platform::Scene::kCanvasWidth;   // the upright canvas
constexpr float H = platform::Scene::kCanvasHeight;
// The card frame keeps the card art's shape (306x478).
constexpr float kCardShape = 478.0f / 306;
constexpr Rect kUprightCard{190, 180, 700, 700 * kCardShape};
constexpr Rect kWideCard{100, 170, 870 / kCardShape, 870};

// The controls: two rows of four, along the bottom upright, beside the card wide.
Rect Control(bool wide, int row, int column) {
  const auto c = static_cast<float>(column), r = static_cast<float>(row);
  return wide ? Rect{760 + 270 * c, 640 + 170 * r, 230, 140}
              : Rect{40 + 250 * c, 1570 + 165 * r, 230, 140};
}
// The "Con versos" box sits in the last control's place, at a toggle's height.
Rect VersesBox(bool wide) {
  // The 90 high box is centred in the 140 high control: 25 + 90 + 25. Upright that gives {790,
  // 1760, 230, 90}.
  const Rect box = Control(wide, 1, 3);
  return Rect{box.x, box.y + 25, box.w, 90};
}
// Relative to the card panel, the picture's parent, so card.x and card.y play no part. The margins
// are 30 left, right and top, and 42 at the bottom.
Rect CardInside(const Rect& card) { return Rect{30, 30, card.w - 60, card.h - 72}; }

// A name added here must also exist in the scene, as LayOutCaller looks up every entry.
// Full-canvas entries swap W and H for the wide column.
std::vector<CallerPlace> MakePlaces() {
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
      {"callerCountdown", {0, 520, W, 420}, {kWideCard.x, 330, kWideCard.w, 420}},
      {"callerCardName", {0, 1290, W, 130}, {720, 220, 1160, 150}},
      {"callerVerse", {60, 1420, 960, 140}, {740, 390, 1120, 180}},
      {"callerVersesToggle", VersesBox(false), VersesBox(true)},
      {"callerPrintResult", {40, 1872, 1000, 44}, {740, 1000, 1140, 44}},
      {"callerDeckEnd", {110, 560, 860, 560}, {920, 60, 860, 560}},
      {"callerExitPanel", {0, 0, W, H}, {0, 0, H, W}},
      {"callerExitPanel.sheet", {110, 600, 860, 640}, {530, 220, 860, 640}},
  };
  const char* controls[2][3] = {{"callerSlowerButton", "callerPauseButton", "callerFasterButton"},
                                {"callerRecordButton", "callerCheckButton", "callerPrintButton"}};
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      places.push_back({controls[row][column], Control(false, row, column),
                        Control(true, row, column)});
    }
  }
  places.push_back({"callerRepeatButton", Control(false, 0, 3), Control(true, 0, 3)});
  return places;
}

}  // namespace

const std::vector<CallerPlace>& CallerPlaces() {
  static const std::vector<CallerPlace> places = MakePlaces();
  return places;
}

void LayOutCaller(platform::Scene& scene, bool wide) {
  for (const CallerPlace& place : CallerPlaces()) {
    platform::GameObject& go = platform::Deref(scene.Find(place.name), place.name.c_str());
    go.rect = wide ? place.wide : place.upright;
  }
  scene.Touch();
}

void CallerLayout::Update() {
  const bool wide = engine().viewAspect > kLandscapeAspect && callerScreen->activeInHierarchy() &&
                    !recordPanel->activeSelf() && !checkPanel->activeSelf();
  // Rectangles are rewritten only when the shape flips. An aspect of exactly 1.2 still counts as
  // upright.
  if (wide == wide_) return;
  wide_ = wide;
  scene().SetCanvasSize(wide ? H : W, wide ? W : H);
  LayOutCaller(scene(), wide);
}

}  // namespace scene
