/*
 * Does the pixel work behind the painted pictures: converting to ARGB8888, resampling, laying one
 * picture on another, deriving shadows and grey versions, and finding opaque areas. Functions that
 * derive a picture work on a converted copy, so the source's pixels stay as they were. Resampling
 * a straight-alpha picture runs premultiply, shrink, unpremultiply in that order, and a null from
 * a failed step is passed back to the caller. The opaque rectangle found in a surface can be
 * packed into a texture's user data and read back later from the texture alone.
 */
#include "frontend/art/Pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace frontend {

float Lightness(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }

// Lightness has 45 percent of the say and a grey of 150 the rest, so the result stays in a narrow
// middle band: black comes out at about 83 and white at 197.
std::uint8_t GreyLevel(float r, float g, float b) {
  const float v = Lightness(r, g, b) * 0.45f + 150.f * 0.55f;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 255.f)));
}

// Sides below 1 are raised to 1, so an empty size still gives a surface. SDL clears the pixels,
// which makes the new picture fully transparent.
SurfacePtr NewSurface(int w, int h) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32,
                                                   SDL_PIXELFORMAT_ARGB8888));
}

// Converts even when the format already matches, so the caller owns a copy it may change. The
// const_cast is there because SDL takes a plain pointer.
SurfacePtr Argb(const SDL_Surface* s) {
  if (s == nullptr) return nullptr;
  return SurfacePtr(
      SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(s), SDL_PIXELFORMAT_ARGB8888, 0));
}

// A matching surface is handed straight back without copying, and null comes back as null.
// Otherwise the old surface is freed on return, once the converted one has been made.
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
    // Adding 127 rounds to the nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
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
    // Rounds to the nearest, so 100 at alpha 128 gives 199, a shade off the 200 it may have come
    // from. The cap matters where a colour exceeds its alpha: the quotient would otherwise spill
    // into the next channel.
    auto ch = [a](Uint32 v) { return std::min<Uint32>(255, (v * 255 + a / 2) / a); };
    p = (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
  });
}

namespace {

// Takes the premultiplied copy over and shrinks it in place of itself: each step's source is
// let go as soon as the next is made, so at most two steps are held at once.
SurfacePtr Shrunk(SurfacePtr cur, int w, int h) {
  // Needed for the loop to end: with a target of 0, a 1x1 picture would count as halvable for
  // ever.
  w = std::max(w, 1);
  h = std::max(h, 1);
  // Both sides must still cover the target after halving. From 1000x1400 to 200x280 it goes
  // through 500x700 and 250x350, then stops because 125 is under 200.
  while (cur && cur->w / 2 >= w && cur->h / 2 >= h) {
    SurfacePtr half = NewSurface(cur->w / 2, cur->h / 2);
    // A failed halving is not fatal: the last good step goes on to the final stretch.
    if (!half || SDL_SoftStretchLinear(cur.get(), nullptr, half.get(), nullptr) != 0) break;
    cur = std::move(half);
  }
  if (!cur || (cur->w == w && cur->h == h)) return cur;
  SurfacePtr out = NewSurface(w, h);
  if (!out || SDL_SoftStretchLinear(cur.get(), nullptr, out.get(), nullptr) != 0) return nullptr;
  return out;
}

}  // namespace

// The pixels must come in premultiplied already, as they are only copied and shrunk. A null src
// gives null.
SurfacePtr ResampledPremultiplied(const SDL_Surface* src, int w, int h) {
  return Shrunk(Argb(src), w, h);
}

SurfacePtr Resampled(const SDL_Surface* src, int w, int h) {
  SurfacePtr pre = Argb(src);
  if (!pre) return nullptr;
  Premultiply(pre.get());
  SurfacePtr out = Shrunk(std::move(pre), w, h);
  if (out) Unpremultiply(out.get());
  return out;
}

// Changes src in one respect despite the const: its blend mode is set to BLEND and stays so.
// Nothing is drawn when either surface is null.
void BlitAt(const SDL_Surface* src, SDL_Surface* dst, int x, int y) {
  if (src == nullptr || dst == nullptr) return;
  auto* s = const_cast<SDL_Surface*>(src);
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  SDL_Rect at{x, y, src->w, src->h};
  // SDL's blend reckons the alpha in 256ths, so a picture laid over an opaque pixel leaves it
  // a shade see-through (251 to 254): over an opaque pixel, what is laid stays opaque.
  SDL_Rect area{};
  // The part of dst the blit can reach, worked out first because SDL writes the clipped rectangle
  // back into `at`. On an unclipped dst, a 10x10 picture at x = -3 gives an area 7 wide from x =
  // 0, so the row reads below stay inside dst.
  const bool keepOpaque = dst->format != nullptr && dst->format->format == SDL_PIXELFORMAT_ARGB8888 &&
                          SDL_IntersectRect(&at, &dst->clip_rect, &area) == SDL_TRUE;
  // One flag per pixel of the area, row by row. It must be filled before the blit, which alters
  // the very alphas it records.
  std::vector<Uint8> opaque;
  const auto rowOf = [dst](int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + static_cast<std::ptrdiff_t>(y) * dst->pitch);
  };
  if (keepOpaque) {
    opaque.resize(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h));
    for (int yy = 0; yy < area.h; ++yy) {
      const Uint32* row = rowOf(area.y + yy) + area.x;
      for (int xx = 0; xx < area.w; ++xx) {
        opaque[static_cast<std::size_t>(yy) * area.w + xx] = (row[xx] >> 24) == 0xFF;
      }
    }
  }
  SDL_BlitSurface(s, nullptr, dst, &at);
  if (keepOpaque) {
    for (int yy = 0; yy < area.h; ++yy) {
      Uint32* row = rowOf(area.y + yy) + area.x;
      for (int xx = 0; xx < area.w; ++xx) {
        // Only the alpha is put back; the colours stay as blended.
        if (opaque[static_cast<std::size_t>(yy) * area.w + xx]) row[xx] |= 0xFF000000u;
      }
    }
  }
}

// The corner is what gets rounded: a picture 5 wide centred on 10 would start at 7.5, so it starts
// at 8.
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
    // `alpha` has to lie in 0 to 1: above that the product can pass 255 and lose its high bits in
    // the shift.
    const auto a = static_cast<Uint32>(std::lround(static_cast<float>(p >> 24) * alpha));
    p = (a << 24) | rgb;
  });
  return out;
}

// `s` must be a non-null ARGB8888 surface. With no ink the starting values remain and the box gets
// a negative width and height, so it is of use only when the result is true.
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

// Reduces each row to one run through the centre column, so a rectangle that misses that column is
// not considered. A null, empty or non-ARGB8888 surface gives an empty rectangle.
SDL_Rect OpaqueInside(const SDL_Surface* s) {
  if (s == nullptr || s->format == nullptr || s->format->format != SDL_PIXELFORMAT_ARGB8888 ||
      s->w <= 0 || s->h <= 0) {
    return SDL_Rect{0, 0, 0, 0};
  }
  const int cx = s->w / 2, cy = s->h / 2;
  // Each row's run of opaque pixels through the centre column ([left, right), empty if the
  // centre is not opaque).
  std::vector<int> left(static_cast<std::size_t>(s->h)), right(left.size());
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    int l = cx, r = cx;
    if ((row[cx] >> 24) == 0xFF) {
      while (l > 0 && (row[l - 1] >> 24) == 0xFF) --l;
      r = cx + 1;
      while (r < s->w && (row[r] >> 24) == 0xFF) ++r;
    }
    left[static_cast<std::size_t>(y)] = l;
    right[static_cast<std::size_t>(y)] = r;
  }
  // Grown a row at a time from the centre row, up or down, whichever keeps it wider; the
  // largest of the rectangles passed is kept.
  int top = cy, bottom = cy + 1;
  int l = left[static_cast<std::size_t>(cy)], r = right[static_cast<std::size_t>(cy)];
  SDL_Rect best{l, top, r - l, 1};
  if (r <= l) return SDL_Rect{0, 0, 0, 0};
  while (top > 0 || bottom < s->h) {
    const auto width = [&](int y) {
      return std::min(r, right[static_cast<std::size_t>(y)]) - std::max(l, left[static_cast<std::size_t>(y)]);
    };
    // What a row offers is the width left after cutting the rectangle to its run: 0 if its centre
    // is not opaque, -1 past the edge, so an existing row is preferred to a missing one.
    const int up = top > 0 ? width(top - 1) : -1, down = bottom < s->h ? width(bottom) : -1;
    // `top` is the first row included and `bottom` the first one past the end, hence one steps
    // before it is read and the other after.
    const int y = up >= down ? --top : bottom++;
    l = std::max(l, left[static_cast<std::size_t>(y)]);
    r = std::min(r, right[static_cast<std::size_t>(y)]);
    // The wider side was chosen, so no width here means the other side offers none either.
    if (r <= l) break;
    const SDL_Rect grown{l, top, r - l, bottom - top};
    // Growing can lower the area for a while: 100x10 beats 80x11, but 80x13 beats both. So growth
    // goes on past a smaller step, and the best is held apart.
    if (static_cast<long long>(grown.w) * grown.h > static_cast<long long>(best.w) * best.h) best = grown;
  }
  return best;
}

// The rectangle is kept in the texture's user data itself, 15 bits a side, under a tag.
namespace {
// Four tag bits over four 15-bit sides fill the 64: x starts at bit 45, y at 30, w at 15 and h at
// 0.
constexpr std::uint64_t kInsideTag = 0xAull << 60;
constexpr int kSideBits = 15;
constexpr std::uint64_t kSideMask = (1u << kSideBits) - 1;
}  // namespace

void MarkOpaque(SDL_Texture* tex, const SDL_Rect& inside) {
  // A narrower pointer cannot carry the code, so no texture is marked there and MarkedInside finds
  // no tag.
  if constexpr (sizeof(void*) < 8) return;
  const auto fits = [](int v) { return v >= 0 && static_cast<std::uint64_t>(v) <= kSideMask; };
  // An empty rectangle, or one with a value over 32767, is not stored, and whatever mark the
  // texture had stays.
  if (tex == nullptr || inside.w <= 0 || inside.h <= 0 || !fits(inside.x) || !fits(inside.y) ||
      !fits(inside.w) || !fits(inside.h)) {
    return;
  }
  // For x 0, y 0, w 2, h 3 the code is 0xA000000000010003.
  const std::uint64_t code = kInsideTag | static_cast<std::uint64_t>(inside.x) << (3 * kSideBits) |
                             static_cast<std::uint64_t>(inside.y) << (2 * kSideBits) |
                             static_cast<std::uint64_t>(inside.w) << kSideBits |
                             static_cast<std::uint64_t>(inside.h);
  SDL_SetTextureUserData(tex, reinterpret_cast<void*>(static_cast<std::uintptr_t>(code)));
}

SDL_Rect MarkedInside(SDL_Texture* tex) {
  if (tex == nullptr) return SDL_Rect{0, 0, 0, 0};
  const auto code = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(tex)));
  // Unset user data reads as 0, which lacks the tag. The slot has to be left to these marks:
  // another value whose top four bits were 0xA would be read as a rectangle.
  if ((code & (0xFull << 60)) != kInsideTag) return SDL_Rect{0, 0, 0, 0};
  const auto side = [code](int at) { return static_cast<int>((code >> (at * kSideBits)) & kSideMask); };
  return SDL_Rect{side(3), side(2), side(1), side(0)};
}

bool MarkedOpaque(SDL_Texture* tex) {
  const SDL_Rect inside = MarkedInside(tex);
  int w = 0, h = 0;
  // The width is tested first, so a null or unmarked texture ends here before it is queried.
  return inside.w > 0 && SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) == 0 && inside.x == 0 &&
         inside.y == 0 && inside.w == w && inside.h == h;
}

}  // namespace frontend
