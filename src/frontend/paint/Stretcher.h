#pragma once
// A picture stretched and faded onto SDL's software renderer's output, pixel for pixel as
// SDL_RenderCopyF draws it there, at a fraction of SDL 2's cost: SDL blends two source rows for
// every pixel it writes, into a picture it allocates (and clears) for each copy, then blends
// that with a per-pixel C loop when the picture is faded. Here each source row is blended once,
// into a reused buffer (StretchLinear.h), and the blends run in the processor's lanes
// (Blend.h). The Stretcher decides what it draws itself and reckons SDL's rectangles for it.
#include <SDL.h>

#include <vector>

namespace frontend {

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
