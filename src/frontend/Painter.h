#pragma once
// Draws textures and panels for one object at its placement: rectangles given relative to the
// object's centre in canvas units, stretched, turned and faded with it, onto the output at the
// layout's scale. It also reckons the output pixels each object covers; measuring reckons them
// without drawing.
#include <SDL.h>

#include "frontend/Layout.h"
#include "frontend/PanelCache.h"
#include "frontend/Placement.h"

namespace frontend {

class Painter {
 public:
  Painter(SDL_Renderer* renderer, PanelCache& panels) : renderer_(renderer), panels_(panels) {}

  void SetLayout(const Layout& layout) { layout_ = layout; }
  const Layout& layout() const { return layout_; }

  // Starts an object: what it covers is reckoned from here, drawn or (measuring) not.
  void Begin(bool measuring) {
    box_ = SDL_Rect{0, 0, 0, 0};
    measuring_ = measuring;
  }
  // The output pixels the object covered since Begin.
  const SDL_Rect& box() const { return box_; }

  // Draws a texture into a rectangle given relative to the object's centre (canvas units),
  // turned with the object. `snap` puts it on whole pixels when unturned (crisp text, pictures
  // made at output size).
  void Blit(SDL_Texture* tex, const Placement& p, float localX, float localY, float w, float h,
            SDL_Color tint, bool snap);
  // A panel of one colour with rounded corners (radius in canvas units).
  void FillPanel(const Placement& p, float localX, float localY, float w, float h, float radius,
                 SDL_Color colour);

 private:
  SDL_FRect Dest(const Placement& p, float localX, float localY, float w, float h) const;
  void Mark(const SDL_FRect& dst, double angle);

  SDL_Renderer* renderer_;
  PanelCache& panels_;
  Layout layout_;
  SDL_Rect box_{0, 0, 0, 0};
  bool measuring_ = false;
};

}  // namespace frontend
