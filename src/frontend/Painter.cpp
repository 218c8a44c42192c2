/*
 * Turns rectangles given relative to an object's centre into output pixels, records what they
 * touch, and draws them unless the caller is only measuring. Dest does the geometry, Mark widens
 * the object's box, and Blit or FillPanel issues the SDL call. FillPanel hands rounded or turned
 * panels to Blit as a tinted texture. A turned picture that has a name is drawn from a copy
 * rotated once by Turned and kept. The layout must be set and the object begun first, since scale,
 * offsets, box and measuring flag are read here.
 */
#include "frontend/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace frontend {

// Rotates just the middle of the rectangle about the object's centre; the result itself is
// unturned, and the caller has SDL turn it about its own centre. With the object at (100, 100),
// turned 90 degrees, scale 1 and no offset, the rectangle (10, -5, 20, 10) has its middle at (20,
// 0), which moves to (0, 20), giving (90, 115, 20, 10).
SDL_FRect Painter::Dest(const Placement& p, float lx, float ly, float w, float h) const {
  lx *= p.sx;
  ly *= p.sy;
  w *= p.sx;
  h *= p.sy;
  const double rad = p.angle * std::numbers::pi / 180.0;
  const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  const float mx = lx + w / 2, my = ly + h / 2;
  const float wx = p.cx + mx * c - my * s;
  const float wy = p.cy + mx * s + my * c;
  return SDL_FRect{layout_.offsetX + (wx - w / 2) * layout_.scale,
                   layout_.offsetY + (wy - h / 2) * layout_.scale, w * layout_.scale,
                   h * layout_.scale};
}

// The half extents come from the absolute cosine and sine, so a 100x50 rectangle turned 90 degrees
// reaches about 25 pixels sideways and 50 up and down.
void Painter::Mark(const SDL_FRect& dst, double angle) {
  // The output pixels a rectangle turned about its centre touches, with a pixel to spare for
  // smoothing.
  const double rad = angle * std::numbers::pi / 180.0;
  const float c = static_cast<float>(std::fabs(std::cos(rad))), s = static_cast<float>(std::fabs(std::sin(rad)));
  const float hw = (dst.w * c + dst.h * s) / 2, hh = (dst.w * s + dst.h * c) / 2;
  const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
  const int x0 = static_cast<int>(std::floor(cx - hw)) - 1, y0 = static_cast<int>(std::floor(cy - hh)) - 1;
  const int x1 = static_cast<int>(std::ceil(cx + hw)) + 1, y1 = static_cast<int>(std::ceil(cy + hh)) + 1;
  box_ = Union(box_, SDL_Rect{x0, y0, x1 - x0, y1 - y0});
}

void Painter::Blit(SDL_Texture* tex, const Placement& p, float lx, float ly, float w, float h,
                   SDL_Color tint, bool snap, const std::string& picture) {
  // The size check also keeps Turned and the SDL calls from seeing an empty rectangle.
  if (tex == nullptr || tint.a == 0 || w <= 0 || h <= 0) return;
  SDL_FRect dst = Dest(p, lx, ly, w, h);
  const bool turned = std::fabs(std::fmod(p.angle, 360.0)) > 1e-3;
  if (snap && !turned) {
    // On whole pixels, at the texture's own size when it was made for this rectangle.
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    // Up to 1.5 pixels of difference is taken as rounding: a 101-pixel texture meant for 100.6
    // pixels is drawn at 101, unscaled. A larger difference means the texture was made for another
    // size, and it stays stretched.
    if (std::fabs(static_cast<float>(tw) - dst.w) <= 1.5f &&
        std::fabs(static_cast<float>(th) - dst.h) <= 1.5f) {
      dst.w = static_cast<float>(tw);
      dst.h = static_cast<float>(th);
    }
    // Rounded from the centre, so a changed width spreads to both sides instead of pushing the
    // picture right.
    dst.x = std::round(cx - dst.w / 2);
    dst.y = std::round(cy - dst.h / 2);
  }
  // Marked before the measuring exit, so measuring and drawing reckon the same box.
  Mark(dst, p.angle);
  if (measuring_) return;
  // The mods stay on a shared texture, so they are set for each draw. Turned returns null only
  // before it touches them, which leaves the tint in place for the direct rotation below.
  SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex, tint.a);
  int tw = 0, th = 0;
  SDL_Texture* once = turned && !picture.empty() ? Turned(tex, picture, dst, p.angle, &tw, &th) : nullptr;
  if (once != nullptr) {
    SDL_SetTextureColorMod(once, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(once, tint.a);
    // The rotated copy is larger than dst, so it is laid centre on centre and then moved to whole
    // pixels.
    const SDL_FRect at{std::round(dst.x + dst.w / 2 - static_cast<float>(tw) / 2),
                       std::round(dst.y + dst.h / 2 - static_cast<float>(th) / 2),
                       static_cast<float>(tw), static_cast<float>(th)};
    SDL_RenderCopyF(renderer_, once, nullptr, &at);
  } else if (turned) {
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, p.angle, nullptr, SDL_FLIP_NONE);
  } else {
    SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
  }
}

// Returns a kept copy of the picture already rotated, or null when none can be made and the caller
// must rotate it itself. A hit compares the name, rounded size and hundredths of a degree but not
// tex, so the name has to stand for the exact pixels: 12.342 and 12.344 degrees share one copy.
SDL_Texture* Painter::Turned(SDL_Texture* tex, const std::string& picture, const SDL_FRect& dst,
                             double angle, int* width, int* height) {
  const int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
  const long long centi = std::llround(std::fmod(angle, 360.0) * 100);
  // Serves as a clock: the copy with the lowest stamp is the one unused for longest.
  ++uses_;
  for (TurnedPicture& t : turned_) {
    if (t.picture == picture && t.w == w && t.h == h && t.centiDegrees == centi) {
      t.used = uses_;
      *width = t.tw;
      *height = t.th;
      return t.texture.get();
    }
  }
  if (SDL_RenderTargetSupported(renderer_) != SDL_TRUE || w <= 0 || h <= 0) return nullptr;
  const double rad = angle * std::numbers::pi / 180.0;
  const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  // The bounding box of the turned rectangle plus two pixels for soft edges: 100x50 at 30 degrees
  // needs 111.6 by 93.3, so the copy is 114x96.
  const int tw = static_cast<int>(std::ceil(w * c + h * s)) + 2;
  const int th = static_cast<int>(std::ceil(w * s + h * c)) + 2;
  TexturePtr made(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    tw, th));
  if (!made) return nullptr;
  // Rotated onto a clear ground as it is (no blending, no tint), so that drawing the result
  // blends and tints it exactly once.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  // Changing the render target can lose the clip, so the caller's is read first and put back at
  // the end.
  SDL_Rect clip{};
  SDL_RenderGetClipRect(renderer_, &clip);
  const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(tex, &blend);
  if (SDL_SetRenderTarget(renderer_, made.get()) != 0) return nullptr;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  const SDL_FRect local{(static_cast<float>(tw) - dst.w) / 2, (static_cast<float>(th) - dst.h) / 2,
                        dst.w, dst.h};
  SDL_RenderCopyExF(renderer_, tex, nullptr, &local, angle, nullptr, SDL_FLIP_NONE);
  // The blend mode goes back, while the colour and alpha mods stay at 255; Blit sets those again
  // before it draws.
  SDL_SetTextureBlendMode(tex, blend);
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  SDL_SetTextureBlendMode(made.get(), SDL_BLENDMODE_BLEND);
  // Makes room before adding, by dropping the copy that was used longest ago.
  if (turned_.size() >= kTurnedKept) {
    turned_.erase(std::min_element(turned_.begin(), turned_.end(),
                                   [](const TurnedPicture& a, const TurnedPicture& b) {
                                     return a.used < b.used;
                                   }));
  }
  // Taken before the move. The kept list owns the texture, so the pointer holds until its entry is
  // dropped.
  SDL_Texture* raw = made.get();
  turned_.push_back(TurnedPicture{picture, w, h, centi, std::move(made), tw, th, uses_});
  *width = tw;
  *height = th;
  return raw;
}

void Painter::FillPanel(const Placement& p, float lx, float ly, float w, float h, float radius,
                        SDL_Color colour) {
  if (colour.a == 0 || w <= 0 || h <= 0) return;
  // The rounded corners are made at the panel's size at rest and stretched with the object.
  const int pw = std::max(1, static_cast<int>(std::lround(w * layout_.scale)));
  const int ph = std::max(1, static_cast<int>(std::lround(h * layout_.scale)));
  // Held to half the shorter side: a 40x10 panel with radius 8 at scale 2 gets min(8, 5) * 2 = 10
  // pixels.
  const int pr = static_cast<int>(std::lround(std::min(radius, std::min(w, h) / 2) * layout_.scale));
  const bool turned = std::fabs(std::fmod(p.angle, 360.0)) > 1e-3;
  // Square corners need no texture, but SDL's rectangle fill cannot turn, so a turned panel goes
  // on to Blit.
  if (pr < 1 && !turned) {
    const SDL_FRect r = Dest(p, lx, ly, w, h);
    Mark(r, 0);
    if (measuring_) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  SDL_Texture* tex = nullptr;
  // A panel beyond this many pixels is not made as a texture; the white one is stretched instead
  // and its corners come out square.
  if (pr >= 1 && static_cast<long long>(pw) * ph <= 4096LL * 4096LL) tex = panels_.Panel(pw, ph, pr);
  if (tex == nullptr) tex = panels_.White();
  Blit(tex, p, lx, ly, w, h, colour, false);
}

}  // namespace frontend
