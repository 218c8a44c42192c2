#pragma once
// A picture stretched and faded onto SDL's software renderer's output, pixel for pixel as
// SDL_RenderCopyF draws it there, at a fraction of SDL 2's cost: SDL blends two source rows for
// every pixel it writes, into a picture it allocates (and clears) for each copy, then blends
// that with a per-pixel C loop when the picture is faded. Here each source row is blended once,
// into a reused buffer, and the blends run in the processor's lanes.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace frontend {


// Which of the processor's lanes a stretch runs in (the same pixels in each): the widest it
// has (AVX2 or SSE2 on x86-64), SSE2's, or none (plain C).
enum class Lanes { kWidest, kSse2, kPlain };

// Blends `src` (w x h ARGB8888 pixels in straight alpha, rows of `srcPitch` bytes) onto `dst`
// (ARGB8888 when `dstAlpha`, else XRGB8888 with its unused byte left 0), its alpha scaled by
// `fade` (1 to 254 of 255): each channel rounded as SDL's blitter rounds it.
void BlendFaded(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h,
                Uint8 fade, bool dstAlpha, Lanes lanes = Lanes::kWidest);

// Stretches `src` (sw x sh ARGB8888 pixels, rows of `srcPitch` bytes, at least 2 a side) to
// all of `dst` (dw x dh), smoothed, pixel for pixel as SDL_SoftStretchLinear does: each row of
// the picture is blended between its two nearest rows once, then sampled along it. False, with
// nothing written, for a picture under 2 pixels a side or sizes beyond SDL's 65535.
// Pixels of `dst` within `leave` (in its own coordinates), when given, may be left unwritten.
bool StretchLinear(const Uint32* src, int sw, int sh, int srcPitch, Uint32* dst, int dw, int dh,
                   int dstPitch, Lanes lanes = Lanes::kWidest, const SDL_Rect* leave = nullptr);

// Lays `src` (w x h ARGB8888 pixels in straight alpha) over `dst` (4 bytes a pixel) by its
// alpha, as SDL's blitter does with its processor's lanes: the clear left alone, the opaque
// copied, the rest blended by (colour x alpha) / 256, the fourth byte as the others.
void BlendOver(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h);

// Copies `src` (w x h ARGB8888 pixels) onto `dst` as SDL copies an unblended picture: all of
// it onto ARGB8888 (`dstAlpha`), the colours alone onto XRGB8888.
void CopyRows(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h, bool dstAlpha);

class Stretcher {
 public:
  // Draws `tex` (all of it) into `dst` on `output`, the surface `renderer` (SDL's software
  // renderer) draws onto, as SDL_RenderCopyF(renderer, tex, nullptr, &dst) would, with the
  // renderer's clip, viewport and the texture's colour, alpha and blend modes. True when drawn
  // (or when SDL would draw nothing); an unblended texture (an opaque picture) is copied at its
  // own size, unfaded. False, with nothing drawn, where it is left to SDL: a texture whose
  // pixels cannot be read where they lie (only a streaming ARGB8888 one can), a stretched
  // rectangle over the output's
  // edge, a tinted or unsmoothed texture, an unblended one stretched or faded, a scaled
  // renderer, or an output of another format.
  // Output pixels within `leave` (output coordinates) may be left as they are: what is drawn
  // there is left out where that saves work.
  bool Copy(SDL_Renderer* renderer, SDL_Surface* output, SDL_Texture* tex, const SDL_FRect& dst,
            const SDL_Rect& leave = SDL_Rect{0, 0, 0, 0});

 private:
  std::vector<Uint32> stretched_;  // the last copy's stretched picture, its room kept
};

}  // namespace frontend
