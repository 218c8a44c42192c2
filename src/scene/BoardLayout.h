#pragma once
// The board's geometry (rules/BoardLayout.h) in the scene's own rectangles, for the screens and
// the front end that place things in platform::Rect.
#include "platform/object.h"
#include "rules/BoardLayout.h"

namespace scene {

struct BoardLayout : rules::BoardLayout {
  static constexpr platform::Rect ToRect(rules::CellRect r) {
    return platform::Rect{r.x, r.y, r.w, r.h};
  }
  static constexpr platform::Rect Cell(int i) { return ToRect(rules::BoardLayout::Cell(i)); }
  static constexpr platform::Rect Cell(float width, int i) {
    return ToRect(rules::BoardLayout::Cell(width, i));
  }
};

}  // namespace scene
