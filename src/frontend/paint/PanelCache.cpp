/*
 * Makes white textures on first request, keeps them, and lends out raw pointers that hold only
 * until the cache drops them.
 */
#include "frontend/paint/PanelCache.h"

#include "frontend/art/Svg.h"

namespace frontend {

namespace {

constexpr std::size_t kPanelsKept = 96;

}  // namespace

SDL_Texture* PanelCache::Panel(int w, int h, int radius) {
  const auto key = std::make_tuple(w, h, radius);
  if (auto it = panels_.find(key); it != panels_.end()) return it->second.get();
  SurfacePtr s = MakeRoundedRectSurface(w, h, static_cast<float>(radius));
  TexturePtr tex;
  if (s) tex.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
  if (tex) SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
  SDL_Texture* raw = tex.get();
  // A failed panel is kept as null too, so it isn't tried again until the map is emptied.
  panels_.emplace(key, std::move(tex));
  return raw;
}

SDL_Texture* PanelCache::White() {
  if (!white_) {
    SurfacePtr one(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    if (one) {
      *static_cast<Uint32*>(one->pixels) = 0xFFFFFFFFu;
      white_.reset(SDL_CreateTextureFromSurface(renderer_, one.get()));
      if (white_) SDL_SetTextureBlendMode(white_.get(), SDL_BLENDMODE_BLEND);
    }
  }
  return white_.get();
}

void PanelCache::Trim() {
  // Panel itself never evicts, so pointers lent during an update stay good; 96 panels are kept, a
  // 97th drops them all here.
  if (panels_.size() > kPanelsKept) panels_.clear();
}

void PanelCache::Clear() {
  panels_.clear();
  white_.reset();
}

}  // namespace frontend
