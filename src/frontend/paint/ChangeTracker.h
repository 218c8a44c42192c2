#pragma once
// What changed on screen since the last update. Each object drawn is remembered by a hash of
// what it looks like (place, size, fade, its components' visible state, pressed, focus,
// caret) and the output pixels it covered; the rectangles of what changed, came or went are
// merged, nearby ones together, into the regions to draw again.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "frontend/paint/ObjectTable.h"
#include "frontend/paint/Placement.h"
#include "platform/object.h"

namespace frontend {

// What an object shows besides its components: the renderer's marks on it.
struct LookMarks {
  bool pressed = false;
  bool focused = false;
  bool caretLit = false;
};

// A hash of what the object looks like at its placement.
std::uint64_t LookOf(const platform::GameObject& go, const Placement& p, LookMarks marks);

class ChangeTracker {
 public:
  // What an object looked like and where it was when it was last drawn.
  struct Drawn {
    std::uint64_t look = 0;
    Placement shown;
    SDL_Rect box{0, 0, 0, 0};     // output pixels it covered
    SDL_Rect opaque{0, 0, 0, 0};  // and those of them it painted over opaque
    std::uint64_t seen = 0;       // the update that last found it on screen
  };
  using Look = std::function<std::uint64_t(const platform::GameObject&, const Placement&)>;
  // The output pixels an object covers at a placement, and those it paints over opaque.
  using Measure = std::function<void(const platform::GameObject&, const Placement&, Drawn&)>;

  // Compares the objects to draw now (in order, at their placements) with how they were last
  // drawn and returns the output rectangles that changed: where a changed object was and is,
  // and where a gone one was. An object turned by less than a pixel at its rim (at `scale`)
  // keeps the angle it was drawn at, so a slow spinner is drawn only as often as it visibly
  // moves. On a `full` redraw nothing is measured: boxes are taken as drawn.
  const std::vector<SDL_Rect>& Compare(
      const std::vector<const platform::GameObject*>& order,
      ObjectTable<Placement>& placements, float scale,
      bool full, const Look& look, const Measure& measure);
  // How the object is drawn now: its placement and, after drawing, its box.
  Drawn& operator[](const platform::GameObject* go) { return drawn_.Get(go); }
  void Clear() {
    drawn_.Clear();
    live_.clear();
  }

 private:
  ObjectTable<Drawn> drawn_;                      // kept from update to update
  std::vector<const platform::GameObject*> live_;  // what the last update drew

  std::vector<SDL_Rect> dirty_;
  std::uint64_t update_ = 0;
};

// The regions to draw again: nearby changes together, clipped to the output; many of them, or
// more than half the output, is one full redraw (as is `full`).
struct Redraw {
  std::vector<SDL_Rect> regions;
  bool full = false;
  bool any = false;  // something is drawn at all
};
Redraw RegionsToDraw(const std::vector<SDL_Rect>& changed, const SDL_Rect& output, bool full);

}  // namespace frontend
