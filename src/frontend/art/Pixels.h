#pragma once
// Pixel operations on SDL surfaces. Every surface here is ARGB8888; pictures are kept in
// straight alpha, and resampling is done in premultiplied form so that soft edges keep their
// colour.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "scene/CardDesign.h"

namespace frontend {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Colours as the card design writes them (scene/CardDesign.h).
using scene::Hex;
using scene::Mix;
using scene::Rgb;

// The flat grey a widget takes when it cannot be used: its lightness (0.299 R + 0.587 G +
// 0.114 B), pulled towards a mid grey so that every colour ends up obviously dull.
float Lightness(float r, float g, float b);
std::uint8_t GreyLevel(float r, float g, float b);

SurfacePtr NewSurface(int w, int h);
// A copy in ARGB8888.
SurfacePtr Argb(const SDL_Surface* s);
// Takes a surface over, converted to ARGB8888 if it is not already.
SurfacePtr Argb(SurfacePtr s);

// Calls f(pixel&) for every pixel of an ARGB8888 surface.
template <class F>
void EachPixel(SDL_Surface* s, F f) {
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) f(row[x]);
  }
  SDL_UnlockSurface(s);
}

void Premultiply(SDL_Surface* s);
void Unpremultiply(SDL_Surface* s);
// Premultiplied pixels resampled to w x h: halved (each pixel the mean of four) while that
// still covers the size, then bilinear, so a picture shrunk a lot does not shimmer.
SurfacePtr ResampledPremultiplied(const SDL_Surface* src, int w, int h);
// A straight-alpha picture resampled to w x h.
SurfacePtr Resampled(const SDL_Surface* src, int w, int h);

// Draws src over dst with its top-left corner at (x, y).
void BlitAt(const SDL_Surface* src, SDL_Surface* dst, int x, int y);
// Draws src over dst centred on (cx, cy).
void BlitCentred(const SDL_Surface* src, SDL_Surface* dst, float cx, float cy);

// The same shape in one flat colour (a drop shadow).
SurfacePtr Silhouette(const SDL_Surface* src, Rgb c, float alpha);
// The box of pixels that are not (nearly) transparent; false when there are none.
bool InkBounds(SDL_Surface* s, SDL_Rect* box);
// Every pixel at its GreyLevel, keeping the alpha: the look of a widget that cannot be used.
SurfacePtr Greyed(const SDL_Surface* src);

// The largest upright rectangle of an ARGB8888 picture's pixels about its centre that are all
// opaque (all of it for an opaque picture, a rounded card's inside for a rounded card), or an
// empty one.
SDL_Rect OpaqueInside(const SDL_Surface* s);
// Marks on a texture (in its user data) the rectangle of its pixels that are opaque, for the
// painter: it copies an opaque picture rather than blends it where that gives the same pixels,
// and what is drawn under the opaque part of a picture need not be drawn.
void MarkOpaque(SDL_Texture* tex, const SDL_Rect& inside);
// The rectangle marked, or an empty one.
SDL_Rect MarkedInside(SDL_Texture* tex);
// Whether all of the texture is marked opaque.
bool MarkedOpaque(SDL_Texture* tex);

}  // namespace frontend
