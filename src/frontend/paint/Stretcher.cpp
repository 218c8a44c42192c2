#include "frontend/paint/Stretcher.h"

#include <cmath>
#include <cstddef>

#include "frontend/paint/Blend.h"
#include "frontend/paint/StretchLinear.h"

namespace frontend {

namespace {

// The texture's pixels where they lie, while it is locked.
struct Locked {
  explicit Locked(SDL_Texture* t) : tex(t) {
    if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) pixels = nullptr;
  }
  ~Locked() {
    if (pixels != nullptr) SDL_UnlockTexture(tex);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  SDL_Texture* tex;
  void* pixels = nullptr;
  int pitch = 0;
};

// Calls `part` with each piece of `area` outside `leave`: all of it, or up to four bands.
template <class Part>
void OutsideOf(const SDL_Rect& area, const SDL_Rect& leave, Part part) {
  SDL_Rect hole{};
  if (leave.w <= 0 || leave.h <= 0 || SDL_IntersectRect(&area, &leave, &hole) != SDL_TRUE) {
    part(area);
    return;
  }
  const SDL_Rect pieces[] = {
      {area.x, area.y, area.w, hole.y - area.y},                                    // above
      {area.x, hole.y, hole.x - area.x, hole.h},                                    // left
      {hole.x + hole.w, hole.y, area.x + area.w - hole.x - hole.w, hole.h},         // right
      {area.x, hole.y + hole.h, area.w, area.y + area.h - hole.y - hole.h},         // below
  };
  for (const SDL_Rect& r : pieces) {
    if (r.w > 0 && r.h > 0) part(r);
  }
}

// A copy the stretcher draws itself, as SDL would reckon it: the texture, its size and alpha,
// whether it is copied unblended, whether the output keeps an alpha, the rectangle it lands in
// (whole pixels, moved by the viewport) and the renderer's clip on the output.
struct Job {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  Uint8 alpha = 255;
  bool copied = false;
  bool dstAlpha = false;
  SDL_Rect d{}, clip{};
  bool ownSize() const { return d.w == w && d.h == h; }
};

// Whether `tex` and the renderer are ones whose drawing is done here: a streaming ARGB8888
// texture, smoothed, blended or not, untinted and not wholly faded, onto an unscaled renderer
// drawing straight onto `output` of ARGB8888 or XRGB8888. Fills in the job's texture, size,
// alpha and modes.
bool DrawnHere(SDL_Renderer* renderer, SDL_Surface* output, SDL_Texture* tex, Job& job) {
  if (renderer == nullptr || output == nullptr || tex == nullptr || output->format == nullptr) return false;
  const Uint32 outFormat = output->format->format;
  if (outFormat != SDL_PIXELFORMAT_ARGB8888 && outFormat != SDL_PIXELFORMAT_RGB888) return false;
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
  float scaleX = 0, scaleY = 0;
  SDL_RenderGetScale(renderer, &scaleX, &scaleY);
  int outW = 0, outH = 0;  // the renderer draws onto a picture of the output's size
  if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0 || outW != output->w || outH != output->h) {
    return false;
  }
  if (SDL_QueryTexture(tex, &format, &access, &w, &h) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
      access != SDL_TEXTUREACCESS_STREAMING || SDL_GetTextureScaleMode(tex, &mode) != 0 ||
      mode == SDL_ScaleModeNearest || SDL_GetTextureBlendMode(tex, &blend) != 0 ||
      (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_NONE) || scaleX != 1 || scaleY != 1 ||
      SDL_GetRenderTarget(renderer) != nullptr) {
    return false;
  }
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_GetTextureColorMod(tex, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex, &a);
  if ((r & g & b) != 255 || a == 0) return false;  // tinted (or not drawn): SDL's own way
  job.tex = tex;
  job.w = w;
  job.h = h;
  job.alpha = a;
  job.copied = blend == SDL_BLENDMODE_NONE;
  job.dstAlpha = outFormat == SDL_PIXELFORMAT_ARGB8888;
  return true;
}

enum class Placing { kLeftToSdl, kNothingDrawn, kDrawn };

// Where the job lands on the output, as SDL places it: its rectangle and the clip. Left to SDL
// where the stretcher would not draw it as SDL does; nothing drawn when it is all clipped away.
Placing Place(SDL_Renderer* renderer, const SDL_Surface& output, const SDL_FRect& dst, Job& job) {
  if (!(std::fabs(dst.x) < 1e6f && std::fabs(dst.y) < 1e6f && dst.w < 1e6f && dst.h < 1e6f)) {
    return Placing::kLeftToSdl;
  }
  // SDL takes the rectangle's whole pixels, cut towards 0, then moves it by the viewport.
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer, &viewport);
  job.d = SDL_Rect{static_cast<int>(dst.x) + viewport.x, static_cast<int>(dst.y) + viewport.y,
                   static_cast<int>(dst.w), static_cast<int>(dst.h)};
  const SDL_Rect& d = job.d;
  // At its own size SDL blits it (cut to the clip), as it is done here.
  if (job.copied && (!job.ownSize() || job.alpha != 255)) return Placing::kLeftToSdl;
  if (d.w <= 0 || d.h <= 0 || job.w > 65535 || job.h > 65535 ||
      (!job.ownSize() && (d.x < 0 || d.y < 0 || d.x + d.w > output.w || d.y + d.h > output.h))) {
    return Placing::kLeftToSdl;
  }
  // The clip the renderer puts on the output: its clip rectangle within the viewport.
  job.clip = viewport;
  if (SDL_RenderIsClipEnabled(renderer) == SDL_TRUE) {
    SDL_Rect c{};
    SDL_RenderGetClipRect(renderer, &c);
    c.x += viewport.x;
    c.y += viewport.y;
    if (SDL_IntersectRect(&viewport, &c, &job.clip) != SDL_TRUE) return Placing::kNothingDrawn;
  }
  SDL_Rect whole{0, 0, output.w, output.h};
  if (SDL_IntersectRect(&whole, &job.clip, &job.clip) != SDL_TRUE) return Placing::kNothingDrawn;
  return Placing::kDrawn;
}

// The job's picture laid on the output at its own size, cut to the clip, as SDL blits it.
bool CopyAtOwnSize(SDL_Renderer* renderer, SDL_Surface* output, const Job& job, const SDL_Rect& leave) {
  const SDL_Rect& d = job.d;
  SDL_Rect to{};
  if (SDL_IntersectRect(&d, &job.clip, &to) != SDL_TRUE) return true;
  Locked source(job.tex);
  if (source.pixels == nullptr) return false;
  SDL_RenderFlush(renderer);
  if (SDL_MUSTLOCK(output) && SDL_LockSurface(output) != 0) return true;
  OutsideOf(to, leave, [&](const SDL_Rect& part) {
    const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source.pixels) +
                                                       static_cast<std::ptrdiff_t>(part.y - d.y) * source.pitch) + (part.x - d.x);
    auto* onto = reinterpret_cast<Uint32*>(static_cast<Uint8*>(output->pixels) +
                                           static_cast<std::ptrdiff_t>(part.y) * output->pitch) + part.x;
    if (job.copied) {
      CopyRows(from, source.pitch, onto, output->pitch, part.w, part.h, job.dstAlpha);
    } else if (job.alpha == 255) {
      BlendOver(from, source.pitch, onto, output->pitch, part.w, part.h);
    } else {
      BlendFaded(from, source.pitch, onto, output->pitch, part.w, part.h, job.alpha, job.dstAlpha);
    }
  });
  if (SDL_MUSTLOCK(output)) SDL_UnlockSurface(output);
  return true;
}

// The part of the picture that lands within the clip (`from`) and where it lands (`to`),
// reckoned as SDL reckons it: the rectangle cut to the clip, the picture cut in proportion, both
// rounded to whole pixels. False when nothing of it lands.
bool StretchedRects(const Job& job, SDL_Rect& from, SDL_Rect& to) {
  const SDL_Rect &d = job.d, &clip = job.clip;
  const double kw = static_cast<double>(d.w) / job.w, kh = static_cast<double>(d.h) / job.h;
  double dx0 = d.x - clip.x, dy0 = d.y - clip.y;
  double dx1 = dx0 + d.w, dy1 = dy0 + d.h;
  double sx0 = 0, sy0 = 0, sx1 = job.w, sy1 = job.h;
  // Along one side: the rectangle's [d0, d1) (from the clip's edge) cut to [0, size), the
  // picture's [s0, s1) cut in proportion.
  const auto cut = [](double& d0, double& d1, double& s0, double& s1, double k, int size) {
    if (d0 < 0) {
      s0 -= d0 / k;
      d0 = 0;
    }
    if (d1 > size) {
      s1 -= (d1 - size) / k;
      d1 = size;
    }
  };
  cut(dx0, dx1, sx0, sx1, kw, clip.w);
  cut(dy0, dy1, sy0, sy1, kh, clip.h);
  from = SDL_Rect{static_cast<int>(std::round(sx0)), static_cast<int>(std::round(sy0)),
                  static_cast<int>(std::round(sx1 - sx0)), static_cast<int>(std::round(sy1 - sy0))};
  to = SDL_Rect{static_cast<int>(std::round(dx0 + clip.x)), static_cast<int>(std::round(dy0 + clip.y)),
                static_cast<int>(std::round(dx1 - dx0)), static_cast<int>(std::round(dy1 - dy0))};
  const SDL_Rect picture{0, 0, job.w, job.h};
  return SDL_IntersectRect(&picture, &from, &from) == SDL_TRUE && SDL_IntersectRect(&clip, &to, &to) == SDL_TRUE;
}

// The job's picture stretched as SDL stretches it, into `room` rather than a new picture, and
// laid over what is drawn already.
bool CopyStretched(SDL_Renderer* renderer, SDL_Surface* output, const Job& job, const SDL_Rect& leave,
                   std::vector<Uint32>& room) {
  SDL_Rect from{}, to{};
  if (!StretchedRects(job, from, to)) return true;
  room.resize(static_cast<std::size_t>(to.w) * static_cast<std::size_t>(to.h));
  {
    Locked source(job.tex);
    if (source.pixels == nullptr) return false;
    const auto* corner = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source.pixels) +
                                                         static_cast<std::ptrdiff_t>(from.y) * source.pitch) + from.x;
    const SDL_Rect left{leave.x - to.x, leave.y - to.y, leave.w, leave.h};  // in the stretched picture
    if (!StretchLinear(corner, from.w, from.h, source.pitch, room.data(), to.w, to.h, to.w * 4,
                       Lanes::kWidest, &left)) {
      return false;
    }
  }
  // Laid over what is drawn already (all of it, first).
  SDL_RenderFlush(renderer);
  if (SDL_MUSTLOCK(output) && SDL_LockSurface(output) != 0) return true;
  OutsideOf(to, leave, [&](const SDL_Rect& part) {
    const Uint32* stretched = room.data() + static_cast<std::ptrdiff_t>(part.y - to.y) * to.w + (part.x - to.x);
    auto* pixels = reinterpret_cast<Uint32*>(static_cast<Uint8*>(output->pixels) +
                                             static_cast<std::ptrdiff_t>(part.y) * output->pitch) + part.x;
    if (job.alpha == 255) {
      BlendOver(stretched, to.w * 4, pixels, output->pitch, part.w, part.h);
    } else {
      BlendFaded(stretched, to.w * 4, pixels, output->pitch, part.w, part.h, job.alpha, job.dstAlpha);
    }
  });
  if (SDL_MUSTLOCK(output)) SDL_UnlockSurface(output);
  return true;
}

}  // namespace

bool Stretcher::Copy(SDL_Renderer* renderer, SDL_Surface* output, SDL_Texture* tex,
                     const SDL_FRect& dst, const SDL_Rect& leave) {
  Job job;
  if (!DrawnHere(renderer, output, tex, job)) return false;
  switch (Place(renderer, *output, dst, job)) {
    case Placing::kLeftToSdl:
      return false;
    case Placing::kNothingDrawn:
      return true;
    case Placing::kDrawn:
      break;
  }
  return job.ownSize() ? CopyAtOwnSize(renderer, output, job, leave)
                       : CopyStretched(renderer, output, job, leave, stretched_);
}

}  // namespace frontend
