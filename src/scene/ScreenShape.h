#pragma once
// Screens that fill a landscape window. Upright every screen lays out on the 1080x1920 canvas;
// the caller screen and the game screen also have a landscape layout, and while one of them
// shows in a window wider than high, its ScreenShape turns the canvas to 1920x1080 and puts its
// objects in their landscape places (the caller: the card on the left at the full height, the
// name, the verse and the controls beside it; the game: the board on the left, the called card
// large beside it, the strip, the beans and the Loteria button on the right). The call record
// opened over either turns with it (its tabs on the left, its cards beside them); the check
// keeps its upright layout: while it is open the canvas stands upright again. Any other
// screen leaves the canvas upright.
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/ref.h"
#include "platform/scene.h"

namespace scene {

// An object of a screen and its place on each canvas.
struct CallerPlace {
  std::string name;
  platform::Rect upright;
  platform::Rect wide;
};
const std::vector<CallerPlace>& CallerPlaces();
// The game screen's objects and their places on the landscape canvas; upright they keep the
// places the game screen's builder gave them.
struct WidePlace {
  std::string name;
  platform::Rect wide;
};
const std::vector<WidePlace>& GameScreenWidePlaces();
// The call record's objects on the landscape canvas (its cards it lays out itself).
const std::vector<WidePlace>& RecordWidePlaces();

// A card panel (ui:card_frame) keeps the card art's shape, 306x478: its height over its width.
inline constexpr float kCardShape = 478.0f / 306;

// A window at least this much wider than high is landscape.
inline constexpr float kLandscapeAspect = 1.2f;

class ScreenShape : public platform::Component {
 public:
  platform::Ref<platform::GameObject> screen{"screen"};
  // Panels over the screen that keep their upright layout while open.
  platform::RefArray<platform::GameObject> uprightPanels{"uprightPanels"};
  // Every object that moves, and its place on the landscape canvas.
  std::vector<WidePlace> places;
  // Whether this shape turns the canvas, or only moves its objects on a canvas that the
  // screen under it turns (the record over the caller or the game).
  bool turnsCanvas = true;

  void Update() override;
  bool wide() const { return wide_; }

 private:
  bool wide_ = false;
  std::vector<platform::Rect> upright_;  // the places the builder gave, taken at the first turn
};

}  // namespace scene
