/*
 * Works on the pixels of 32-bit ARGB surfaces: converting, shrinking, greying, blitting and
 * measuring them. Resampled runs Argb, Premultiply, Shrunk and Unpremultiply in turn, while
 * ResampledPremultiplied skips the two alpha steps because its input already carries them. The
 * loops read alpha from the top byte of each word, so a surface must be ARGB8888 before it reaches
 * them. The functions that take a const source and return a surface work on a copy, and give null
 * when that copy cannot be made.
 */
#include "frontend/Pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace frontend {

// The weights add up to 1, so a pure grey keeps its own level.
float Lightness(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }

// Pulls the lightness towards 150, so black comes out near 83 and white at 197: a disabled picture
// loses contrast but keeps its shapes.
std::uint8_t GreyLevel(float r, float g, float b) {
  const float v = Lightness(r, g, b) * 0.45f + 150.f * 0.55f;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 255.f)));
}

// A size below 1 is raised to 1, so a surface that could be made has at least one pixel.
SurfacePtr NewSurface(int w, int h) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32,
                                                   SDL_PIXELFORMAT_ARGB8888));
}

SurfacePtr Argb(const SDL_Surface* s) {
  if (s == nullptr) return nullptr;
  return SurfacePtr(
      SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(s), SDL_PIXELFORMAT_ARGB8888, 0));
}

// Takes ownership, and hands the same surface back without a copy when the format already fits.
SurfacePtr Argb(SurfacePtr s) {
  if (!s || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  return Argb(s.get());
}

// (An opaque pixel stays as it is either way, and a clear one becomes 0: most of a picture's
// pixels are one or the other, and skip the sums.)
void Premultiply(SDL_Surface* s) {
  EachPixel(s, [](Uint32& p) {
    const Uint32 a = p >> 24;
    if (a == 255) return;
    if (a == 0) {
      p = 0;
      return;
    }
    // Adding 127 rounds to the nearest: 200 at alpha 128 becomes 100.
    auto ch = [a](Uint32 v) { return (v * a + 127) / 255; };
    p = (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
  });
}

void Unpremultiply(SDL_Surface* s) {
  EachPixel(s, [](Uint32& p) {
    const Uint32 a = p >> 24;
    if (a == 0) {
      p = 0;
      return;
    }
    if (a == 255) return;
    // Filtering and rounding can leave a channel above its alpha, hence the cap at 255. The trip
    // there and back is not exact: 200 at alpha 128 is stored as 100 and returns as 199.
    auto ch = [a](Uint32 v) { return std::min<Uint32>(255, (v * 255 + a / 2) / a); };
    p = (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
  });
}

namespace {

// Takes the premultiplied copy over and shrinks it in place of itself: each step's source is
// let go as soon as the next is made, so at most two steps are held at once.
SurfacePtr Shrunk(SurfacePtr cur, int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  // A linear stretch reads only neighbouring pixels, so one big shrink would skip most of the
  // source. 1000x800 to 200x150 goes through 500x400 and 250x200, stops as 125 is below 200, and
  // takes the last step directly.
  while (cur && cur->w / 2 >= w && cur->h / 2 >= h) {
    SurfacePtr half = NewSurface(cur->w / 2, cur->h / 2);
    // A halving that fails is not fatal: the final stretch starts from the last good step.
    if (!half || SDL_SoftStretchLinear(cur.get(), nullptr, half.get(), nullptr) != 0) break;
    cur = std::move(half);
  }
  if (!cur || (cur->w == w && cur->h == h)) return cur;
  SurfacePtr out = NewSurface(w, h);
  if (!out || SDL_SoftStretchLinear(cur.get(), nullptr, out.get(), nullptr) != 0) return nullptr;
  return out;
}

}  // namespace

// The source must already be premultiplied, and so is the result.
SurfacePtr ResampledPremultiplied(const SDL_Surface* src, int w, int h) {
  return Shrunk(Argb(src), w, h);
}

SurfacePtr Resampled(const SDL_Surface* src, int w, int h) {
  SurfacePtr pre = Argb(src);
  if (!pre) return nullptr;
  // Without this the hidden colour of clear pixels would bleed into the edges while shrinking.
  Premultiply(pre.get());
  SurfacePtr out = Shrunk(std::move(pre), w, h);
  if (out) Unpremultiply(out.get());
  return out;
}

// The source's pixels stay as they are, but its blend mode is changed and remains so.
void BlitAt(const SDL_Surface* src, SDL_Surface* dst, int x, int y) {
  if (src == nullptr || dst == nullptr) return;
  auto* s = const_cast<SDL_Surface*>(src);
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  SDL_Rect at{x, y, src->w, src->h};
  SDL_BlitSurface(s, nullptr, dst, &at);
}

void BlitCentred(const SDL_Surface* src, SDL_Surface* dst, float cx, float cy) {
  if (src == nullptr) return;
  BlitAt(src, dst, static_cast<int>(std::lround(cx - static_cast<float>(src->w) / 2)),
         static_cast<int>(std::lround(cy - static_cast<float>(src->h) / 2)));
}

SurfacePtr Silhouette(const SDL_Surface* src, Rgb c, float alpha) {
  SurfacePtr out = Argb(src);
  if (!out) return out;
  const Uint32 rgb = (static_cast<Uint32>(c.r) << 16) | (static_cast<Uint32>(c.g) << 8) |
                     static_cast<Uint32>(c.b);
  EachPixel(out.get(), [&](Uint32& p) {
    // Alpha is meant to lie in 0 to 1: 200 at 0.5 gives 100, while a product above 255 would lose
    // its top bits in the shift.
    const auto a = static_cast<Uint32>(std::lround(static_cast<float>(p >> 24) * alpha));
    p = (a << 24) | rgb;
  });
  return out;
}

// Pixels with alpha 5 or less count as empty. When nothing is found it returns false and the box
// has a negative size, so check the result before using the box.
bool InkBounds(SDL_Surface* s, SDL_Rect* box) {
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] >> 24) > 5) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  SDL_UnlockSurface(s);
  *box = SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return x1 >= 0;
}

SurfacePtr Greyed(const SDL_Surface* src) {
  SurfacePtr grey = Argb(src);
  if (!grey) return grey;
  EachPixel(grey.get(), [](Uint32& p) {
    const Uint32 v = GreyLevel(static_cast<float>((p >> 16) & 0xFF),
                               static_cast<float>((p >> 8) & 0xFF), static_cast<float>(p & 0xFF));
    p = (p & 0xFF000000u) | (v << 16) | (v << 8) | v;
  });
  return grey;
}

bool Opaque(const SDL_Surface* s) {
  // Another pixel format is answered with false, even if its pixels happen to be solid.
  if (s == nullptr || s->format == nullptr || s->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] >> 24) != 0xFF) return false;
    }
  }
  return true;
}

namespace {
char opaqueMark;  // its address marks a texture's user data
}  // namespace

// The mark takes the texture's single user data slot, so nothing else may be stored there.
void MarkOpaque(SDL_Texture* tex) { SDL_SetTextureUserData(tex, &opaqueMark); }

bool MarkedOpaque(SDL_Texture* tex) { return SDL_GetTextureUserData(tex) == &opaqueMark; }

}  // namespace frontend
