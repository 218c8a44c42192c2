#pragma once
// A picture stretched, smoothed, pixel for pixel as SDL_SoftStretchLinear stretches it, at a
// fraction of SDL 2's cost: each source row is blended between its two nearest rows once, into
// a reused buffer, then sampled along in the processor's lanes.
#include <SDL.h>

#include "frontend/paint/Lanes.h"

namespace frontend {

// Stretches `src` (sw x sh ARGB8888 pixels, rows of `srcPitch` bytes, at least 2 a side) to
// all of `dst` (dw x dh), smoothed, pixel for pixel as SDL_SoftStretchLinear does: each row of
// the picture is blended between its two nearest rows once, then sampled along it. False, with
// nothing written, for a picture under 2 pixels a side or sizes beyond SDL's 65535.
// Pixels of `dst` within `leave` (in its own coordinates), when given, may be left unwritten.
bool StretchLinear(const Uint32* src, int sw, int sh, int srcPitch, Uint32* dst, int dw, int dh,
                   int dstPitch, Lanes lanes = Lanes::kWidest, const SDL_Rect* leave = nullptr);

}  // namespace frontend
