#pragma once
// Rounded panel textures by pixel size and corner radius (white, tinted when drawn), and a
// plain white pixel for panels with square corners or too big to keep.
#include <SDL.h>

#include <map>
#include <tuple>

#include "frontend/art/Pixels.h"

namespace frontend {

class PanelCache {
 public:
  explicit PanelCache(SDL_Renderer* renderer) : renderer_(renderer) {}

  // A w x h panel with corners of `radius` pixels, or null when it cannot be made.
  SDL_Texture* Panel(int w, int h, int radius);
  // One white pixel, stretched where no panel texture serves.
  SDL_Texture* White();
  // Keeps the cache small: many sizes (a window being resized) are dropped at once.
  void Trim();
  void Clear();

 private:
  SDL_Renderer* renderer_;
  std::map<std::tuple<int, int, int>, TexturePtr> panels_;
  TexturePtr white_;
};

}  // namespace frontend
