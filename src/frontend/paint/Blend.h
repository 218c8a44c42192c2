#pragma once
// Pictures laid over SDL's software renderer's output, pixel for pixel as SDL's blitter lays
// them: by their alpha, faded, or copied. Each runs in the processor's lanes where it has them.
#include <SDL.h>

#include "frontend/paint/Lanes.h"

namespace frontend {

// Blends `src` (w x h ARGB8888 pixels in straight alpha, rows of `srcPitch` bytes) onto `dst`
// (ARGB8888 when `dstAlpha`, else XRGB8888 with its unused byte left 0), its alpha scaled by
// `fade` (1 to 254 of 255): each channel rounded as SDL's blitter rounds it.
void BlendFaded(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h,
                Uint8 fade, bool dstAlpha, Lanes lanes = Lanes::kWidest);

// Lays `src` (w x h ARGB8888 pixels in straight alpha) over `dst` (4 bytes a pixel) by its
// alpha, as SDL's blitter does with its processor's lanes: the clear left alone, the opaque
// copied, the rest blended by (colour x alpha) / 256, the fourth byte as the others.
void BlendOver(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h);

// Copies `src` (w x h ARGB8888 pixels) onto `dst` as SDL copies an unblended picture: all of
// it onto ARGB8888 (`dstAlpha`), the colours alone onto XRGB8888.
void CopyRows(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h, bool dstAlpha);

}  // namespace frontend
