/*
 * Finds what has to be drawn again by comparing each object's look hash and angle with the record
 * of its last drawing. Compare collects the old and new boxes of whatever changed, then the boxes
 * of objects no longer in the order; RegionsToDraw merges and clips such boxes, or falls back to
 * one full redraw. The vector Compare returns is its own and is refilled by the next call.
 */
#include "frontend/paint/ChangeTracker.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <type_traits>

#include "platform/widgets.h"

namespace frontend {

namespace {

using platform::Color;
using platform::GameObject;

// How far the rim of a turning object moves, in output pixels, before it is drawn again.
constexpr double kSpinStepPixels = 1;

// A 64-bit running hash (FNV-1a) of what an object looks like.
struct LookHash {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <class T>
  void Add(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  void Add(const std::string& s) {
    Add(s.size());
    Bytes(s.data(), s.size());
  }
  void Add(Color c) {
    Add(std::uint32_t{c.r} << 24 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 8 | c.a);
  }
};

}  // namespace

// The angle is left out of the hash: Compare judges it separately, with a tolerance that depends
// on the object's size.
std::uint64_t LookOf(const GameObject& go, const Placement& p, LookMarks marks) {
  LookHash h;
  h.Add(p.cx);
  h.Add(p.cy);
  h.Add(p.w);
  h.Add(p.h);
  h.Add(p.sx);
  h.Add(p.sy);
  h.Add(static_cast<int>(std::lround(p.alpha * 1000)));
  h.Add(p.disabled);
  h.Add(marks.pressed);
  h.Add(marks.focused);
  h.Add(marks.caretLit);
  for (const auto& c : go.components()) {
    // Hashed before the skip, so switching a component on or off counts as a change while edits to
    // a disabled one do not.
    h.Add(c->enabled());
    if (!c->enabled()) continue;
    const platform::Component* comp = c.get();
    if (auto* image = dynamic_cast<const platform::Image*>(comp)) {
      h.Add(image->sprite().key);
      h.Add(image->color);
      h.Add(image->cornerRadius);
      h.Add(image->preserveAspect);
    } else if (auto* text = dynamic_cast<const platform::Text*>(comp)) {
      h.Add(text->text());
      h.Add(text->fontSize);
      h.Add(text->color);
      h.Add(text->align);
      h.Add(text->bold);
      h.Add(text->wrap);
    } else if (auto* slider = dynamic_cast<const platform::Slider*>(comp)) {
      h.Add(slider->value());
      h.Add(slider->minValue());
      h.Add(slider->maxValue());
      h.Add(slider->wholeNumbers());
    } else if (auto* toggle = dynamic_cast<const platform::Toggle*>(comp)) {
      h.Add(toggle->isOn());
      h.Add(toggle->graphic == nullptr);
    }
  }
  return h.h;
}

const std::vector<SDL_Rect>& ChangeTracker::Compare(
    const std::vector<const GameObject*>& order,
    ObjectTable<Placement>& placements, float scale, bool full,
    const Look& look, const Measure& measure) {
  ++update_;
  dirty_.clear();
  for (const GameObject* go : order) {
    Placement& p = placements.Get(go);
    const std::uint64_t now = look(*go, p);
    bool added = false;
    Drawn& d = drawn_.Get(go, &added);
    bool changed = added || d.look != now;
    if (!changed) {
      // Half the diagonal is the rim's distance from the centre: 300 by 400 at scale 1 gives 250
      // pixels, so a step of about 0.23 degrees.
      const double radius = 0.5 * std::hypot(p.w * p.sx, p.h * p.sy) * scale;
      const double step = radius > 1 ? kSpinStepPixels * 180.0 / std::numbers::pi / radius : 0;
      changed = std::fabs(p.angle - d.shown.angle) >= std::max(step, 1e-6);
      // Small turns add up against the angle last drawn, which stays put until they reach the
      // step.
      if (!changed) p.angle = d.shown.angle;
    }
    d.seen = update_;
    if (changed) {
      // The old box has to be saved before measure overwrites it.
      if (!added) dirty_.push_back(d.box);
      d.look = now;
      d.shown = p;
      if (!full) {
        measure(*go, p, d);
        dirty_.push_back(d.box);
      }
    }
  }
  // The previous update's objects are still read here, so they must outlive this call unless Clear
  // came first.
  for (const GameObject* go : live_) {
    const Drawn* d = drawn_.Find(go);
    if (d == nullptr || d->seen == update_) continue;
    dirty_.push_back(d->box);  // gone from the screen
    drawn_.Erase(go);
  }
  live_ = order;
  return dirty_;
}

Redraw RegionsToDraw(const std::vector<SDL_Rect>& changed, const SDL_Rect& output, bool full) {
  Redraw redraw;
  for (const SDL_Rect& r : changed) {
    if (Area(r) == 0) continue;
    SDL_Rect grown{r.x - 2, r.y - 2, r.w + 4, r.h + 4};
    // A union can reach regions already passed over, so the search starts again after each merge
    // until none overlaps.
    for (bool merged = true; merged;) {
      merged = false;
      for (auto it = redraw.regions.begin(); it != redraw.regions.end(); ++it) {
        if (Overlap(*it, grown)) {
          grown = Union(*it, grown);
          redraw.regions.erase(it);
          merged = true;
          break;
        }
      }
    }
    redraw.regions.push_back(grown);
  }
  long long area = 0;
  for (SDL_Rect& r : redraw.regions) {
    SDL_IntersectRect(&r, &output, &r);
    area += Area(r);
  }
  // On a 1080 by 1920 output, more than 1036800 changed pixels make it full.
  redraw.full = full || redraw.regions.size() > 8 || area * 2 > Area(output);
  if (redraw.full) redraw.regions.assign(1, output);
  redraw.any = redraw.full || area > 0;
  return redraw;
}

}  // namespace frontend
