#pragma once
// Where an object is drawn at this update: its place at rest on the canvas, what a tween does
// to it, its turn, its fade, and whether it is drawn greyed. Output rectangles are merged and
// compared with the helpers below.
#include <SDL.h>

#include <algorithm>

namespace frontend {

struct Placement {
  float cx = 0, cy = 0, w = 0, h = 0;  // centre and size on the canvas, at rest
  float sx = 1, sy = 1;                // drawn stretched about the centre (tweens)
  double angle = 0;                    // degrees clockwise on screen
  float alpha = 1;                     // fade
  bool disabled = false;
};

inline long long Area(const SDL_Rect& r) {
  return r.w > 0 && r.h > 0 ? static_cast<long long>(r.w) * r.h : 0;
}

inline bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
         a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether `outer` holds all of `inner` (which is not empty).
inline bool Holds(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.w > 0 && inner.h > 0 && inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;
}

// The smallest rectangle holding both (an empty one holds nothing).
inline SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace frontend
