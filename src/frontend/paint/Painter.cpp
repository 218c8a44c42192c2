#include "frontend/paint/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "frontend/sdl/RendererChoice.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace frontend {

namespace {

// The smoothed sample between four pixels at the fraction (ex, ey) of 16.16 fixed point, each
// channel rounded as SDL rounds it.
inline Uint32 Smoothed(Uint32 p00, Uint32 p01, Uint32 p10, Uint32 p11, int ex, int ey) {
  Uint32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((p00 >> shift) & 0xFF), b = static_cast<int>((p01 >> shift) & 0xFF);
    const int c = static_cast<int>((p10 >> shift) & 0xFF), d = static_cast<int>((p11 >> shift) & 0xFF);
    const int t1 = ((((b - a) * ex) >> 16) + a) & 0xFF;
    const int t2 = ((((d - c) * ex) >> 16) + c) & 0xFF;
    out |= static_cast<Uint32>(((((t2 - t1) * ey) >> 16) + t1) & 0xFF) << shift;
  }
  return out;
}

// One row of samples: pixels `from` to `to` of `out`, the first sampling the picture at
// (sdx, sdy) and each next one (icos, isin) further on.
template <Uint32 (*Sample)(Uint32, Uint32, Uint32, Uint32, int, int)>
inline void SampleRow(const Uint8* base, int srcPitch, Uint32* out, int from, int to, int sdx,
                      int sdy, int icos, int isin) {
  for (int col = from; col <= to; ++col, sdx += icos, sdy += isin) {
    const auto* top = reinterpret_cast<const Uint32*>(base + static_cast<std::ptrdiff_t>(sdy >> 16) * srcPitch) +
                      (sdx >> 16);
    const auto* below = reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(top) + srcPitch);
    out[col] = Sample(top[0], top[1], below[0], below[1], sdx & 0xFFFF, sdy & 0xFFFF);
  }
}

using RowSampler = void (*)(const Uint8*, int, Uint32*, int, int, int, int, int, int);

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same, the four channels side by side in the lanes of SSE4.1 (where the processor has it).
__attribute__((target("sse4.1"))) inline Uint32 SmoothedInLanes(Uint32 p00, Uint32 p01, Uint32 p10,
                                                                 Uint32 p11, int ex, int ey) {
  const __m128i a = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(p00)));
  const __m128i b = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(p01)));
  const __m128i c = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(p10)));
  const __m128i d = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(p11)));
  const __m128i fx = _mm_set1_epi32(ex), fy = _mm_set1_epi32(ey), low = _mm_set1_epi32(0xFF);
  const __m128i t1 = _mm_and_si128(_mm_add_epi32(_mm_srai_epi32(_mm_mullo_epi32(_mm_sub_epi32(b, a), fx), 16), a), low);
  const __m128i t2 = _mm_and_si128(_mm_add_epi32(_mm_srai_epi32(_mm_mullo_epi32(_mm_sub_epi32(d, c), fx), 16), c), low);
  const __m128i v = _mm_add_epi32(_mm_srai_epi32(_mm_mullo_epi32(_mm_sub_epi32(t2, t1), fy), 16), t1);
  const __m128i bytes = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  return static_cast<Uint32>(_mm_cvtsi128_si32(bytes));
}

__attribute__((target("sse4.1"))) void SampleRowInLanes(const Uint8* base, int srcPitch, Uint32* out,
                                                        int from, int to, int sdx, int sdy, int icos,
                                                        int isin) {
  SampleRow<SmoothedInLanes>(base, srcPitch, out, from, to, sdx, sdy, icos, isin);
}

RowSampler ChooseRowSampler() {
  if (__builtin_cpu_supports("sse4.1")) return SampleRowInLanes;
  return SampleRow<Smoothed>;
}
#else
RowSampler ChooseRowSampler() { return SampleRow<Smoothed>; }
#endif

// The steps `col` of 0 to `count` - 1 for which `start` + `col` * `step` lies in [lo, hi].
void StepsWithin(std::int64_t start, std::int64_t step, std::int64_t lo, std::int64_t hi,
                 int* first, int* last) {
  const auto floorDiv = [](std::int64_t n, std::int64_t d) {
    return n / d - ((n % d != 0) && ((n < 0) != (d < 0)));
  };
  const auto ceilDiv = [&](std::int64_t n, std::int64_t d) { return -floorDiv(-n, d); };
  std::int64_t from = 0, to = 0;
  if (step == 0) {
    if (start < lo || start > hi) *last = *first - 1;
    return;
  }
  if (step > 0) {
    from = ceilDiv(lo - start, step);
    to = floorDiv(hi - start, step);
  } else {
    from = ceilDiv(hi - start, step);
    to = floorDiv(lo - start, step);
  }
  *first = static_cast<int>(std::max<std::int64_t>(*first, from));
  *last = static_cast<int>(std::min<std::int64_t>(*last, to));
}

}  // namespace

bool TurnPicture(const Uint32* src, int w, int h, int srcPitch, double angle, SDL_FPoint centre,
                 Uint32* dst, int dw, int dh, int dstPitch, int x, int y, bool plain) {
  // (An angle beyond a billion degrees, or not a number, is left to SDL too: it could not be
  // told apart from a multiple of 90 the way SDL tells it.)
  if (w < 2 || h < 2 || src == nullptr || dst == nullptr || !(std::fabs(angle) < 1e9)) return false;
  if (static_cast<double>(static_cast<int>(angle / 90)) == angle / 90) return false;
  // The turned bounds: the corner pixels' centres turned about the centre.
  const double rad = angle * (std::numbers::pi / 180.0);
  const double sn = std::sin(rad), cs = std::cos(rad);
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool first = true;
  for (const double sx : {0.5, w - 0.5}) {
    for (const double sy : {0.5, h - 0.5}) {
      const double ux = sx - centre.x, uy = sy - centre.y;
      const double tx = cs * ux - sn * uy + centre.x, ty = sn * ux + cs * uy + centre.y;
      minX = first ? tx : std::min(minX, tx);
      maxX = first ? tx : std::max(maxX, tx);
      minY = first ? ty : std::min(minY, ty);
      maxY = first ? ty : std::max(maxY, ty);
      first = false;
    }
  }
  const int bx = static_cast<int>(std::floor(minX)), by = static_cast<int>(std::floor(minY));
  const int bw = static_cast<int>(std::ceil(maxX)) - bx, bh = static_cast<int>(std::ceil(maxY)) - by;
  // Each pixel of the bounds samples the picture where it comes from, in 16.16 fixed point,
  // where that has a pixel right of it and below it.
  const int isin = static_cast<int>(-sn * 65536.0), icos = static_cast<int>(cs * 65536.0);
  const int cx = static_cast<int>(centre.x * 65536.0), cy = static_cast<int>(centre.y * 65536.0);
  constexpr int kHalf = 1 << 15;
  const std::int64_t xMax = (static_cast<std::int64_t>(w - 1) << 16) - 1;
  const std::int64_t yMax = (static_cast<std::int64_t>(h - 1) << 16) - 1;
  const auto* base = reinterpret_cast<const Uint8*>(src);
  static const RowSampler fastest = ChooseRowSampler();
  const RowSampler sampleRow = plain ? SampleRow<Smoothed> : fastest;
  for (int row = 0; row < bh; ++row) {
    const int oy = y + by + row;
    if (oy < 0 || oy >= dh) continue;
    auto* out = reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(dst) +
                                          static_cast<std::ptrdiff_t>(oy) * dstPitch) + x + bx;
    const double fx = bx + 0.5 - centre.x, fy = by + row + 0.5 - centre.y;
    const int sdx0 = static_cast<int>((icos * fx - isin * fy) + cx - kHalf);
    const int sdy0 = static_cast<int>((isin * fx + icos * fy) + cy - kHalf);
    int from = std::max(0, -(x + bx)), to = std::min(bw, dw - (x + bx)) - 1;
    StepsWithin(sdx0, icos, 0, xMax, &from, &to);
    StepsWithin(sdy0, isin, 0, yMax, &from, &to);
    sampleRow(base, srcPitch, out, from, to, sdx0 + from * icos, sdy0 + from * isin, icos, isin);
  }
  return true;
}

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

void Painter::MarkOpaque(const SDL_FRect& dst) {
  const auto whole = [](float v) { return std::fabs(v) < 1e6f && v == std::round(v); };
  if (!whole(dst.x) || !whole(dst.y) || !whole(dst.w) || !whole(dst.h) || dst.w < 1 || dst.h < 1) return;
  const SDL_Rect r{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                   static_cast<int>(dst.h)};
  if (Area(r) > Area(opaque_)) opaque_ = r;
}

void Painter::MarkOpaque(const SDL_FRect& dst, const SDL_Rect& inside, int tw, int th) {
  if (inside.w <= 0 || inside.h <= 0 || tw <= 0 || th <= 0) return;
  if (!(std::fabs(dst.x) < 1e6f && std::fabs(dst.y) < 1e6f && dst.w < 1e6f && dst.h < 1e6f)) return;
  if (dst.w == static_cast<float>(tw) && dst.h == static_cast<float>(th)) {
    // At its own size: the opaque pixels themselves, where it lies on whole pixels.
    MarkOpaque(SDL_FRect{dst.x + static_cast<float>(inside.x), dst.y + static_cast<float>(inside.y),
                         static_cast<float>(inside.w), static_cast<float>(inside.h)});
    return;
  }
  // Stretched: smoothing reaches a source pixel (and the clip's rounding half of one) beyond
  // each output pixel, so the opaque part stops that much short of the inside's edges.
  const double fx = static_cast<double>(dst.w) / tw, fy = static_cast<double>(dst.h) / th;
  const double mx = std::ceil(fx) + 1, my = std::ceil(fy) + 1;
  const double x0 = std::ceil(dst.x + inside.x * fx) + mx, x1 = std::floor(dst.x + (inside.x + inside.w) * fx) - mx;
  const double y0 = std::ceil(dst.y + inside.y * fy) + my, y1 = std::floor(dst.y + (inside.y + inside.h) * fy) - my;
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Rect r{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  if (Area(r) > Area(opaque_)) opaque_ = r;
}

void Painter::Blit(SDL_Texture* tex, const Placement& p, float lx, float ly, float w, float h,
                   SDL_Color tint, bool snap, const std::string& picture) {
  if (tex == nullptr || tint.a == 0 || w <= 0 || h <= 0) return;
  SDL_FRect dst = Dest(p, lx, ly, w, h);
  const bool turned = std::fabs(std::fmod(p.angle, 360.0)) > 1e-3;
  if (snap && !turned) {
    // On whole pixels, at the texture's own size when it was made for this rectangle.
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    if (std::fabs(static_cast<float>(tw) - dst.w) <= 1.5f &&
        std::fabs(static_cast<float>(th) - dst.h) <= 1.5f) {
      dst.w = static_cast<float>(tw);
      dst.h = static_cast<float>(th);
    }
    dst.x = std::round(cx - dst.w / 2);
    dst.y = std::round(cy - dst.h / 2);
  }
  Mark(dst, p.angle);
  // An opaque picture drawn upright, unfaded and at its own size is copied rather than
  // blended: the same pixels, without the blending's work (the backdrop under every change).
  int ownW = 0, ownH = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &ownW, &ownH);
  const SDL_Rect inside = MarkedInside(tex);
  const bool opaque = MarkedOpaque(tex);
  const bool copied = opaque && !turned && tint.a == 255 && static_cast<int>(dst.w) == ownW &&
                      static_cast<int>(dst.h) == ownH;
  if (!turned && tint.a == 255) MarkOpaque(dst, inside, ownW, ownH);
  if (measuring_) return;
  SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex, tint.a);
  if (opaque) SDL_SetTextureBlendMode(tex, copied ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  int tw = 0, th = 0;
  SDL_Texture* once = turned && !picture.empty() ? Turned(tex, picture, dst, p.angle, &tw, &th) : nullptr;
  if (once != nullptr) {
    SDL_SetTextureColorMod(once, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(once, tint.a);
    const SDL_FRect at{std::round(dst.x + dst.w / 2 - static_cast<float>(tw) / 2),
                       std::round(dst.y + dst.h / 2 - static_cast<float>(th) / 2),
                       static_cast<float>(tw), static_cast<float>(th)};
    const SDL_Rect part{0, 0, tw, th};  // the texture may be larger than the turned picture
    SDL_RenderCopyF(renderer_, once, &part, &at);
  } else if (turned) {
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, p.angle, nullptr, SDL_FLIP_NONE);
  } else if (!output_ || !stretcher_.Copy(renderer_, output_(), tex, dst, leave_)) {
    SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
  } else {
    ++stretched_;
  }
}

SDL_Texture* Painter::Turned(SDL_Texture* tex, const std::string& picture, const SDL_FRect& dst,
                             double angle, int* width, int* height) {
  const int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
  const long long centi = std::llround(std::fmod(angle, 360.0) * 100);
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
  const int tw = static_cast<int>(std::ceil(w * c + h * s)) + 2;
  const int th = static_cast<int>(std::ceil(w * s + h * c)) + 2;
  const SDL_FRect local{(static_cast<float>(tw) - dst.w) / 2, (static_cast<float>(th) - dst.h) / 2,
                        dst.w, dst.h};
  // The least used of those kept makes room (its texture is used again when it fits).
  TexturePtr spare;
  if (turned_.size() >= kTurnedKept) {
    const auto least = std::min_element(turned_.begin(), turned_.end(),
                                        [](const TurnedPicture& a, const TurnedPicture& b) {
                                          return a.used < b.used;
                                        });
    spare = std::move(least->texture);
    turned_.erase(least);
  }
  TexturePtr made = TurnedHere(tex, picture, local, angle, tw, th, std::move(spare));
  if (!made) made = TurnedBySdl(tex, local, angle, tw, th);
  if (!made) return nullptr;
  SDL_Texture* raw = made.get();
  turned_.push_back(TurnedPicture{picture, w, h, centi, std::move(made), tw, th, uses_});
  *width = tw;
  *height = th;
  return raw;
}

// Draws `tex` as it is (no blending, no tint) onto `onto`, cleared first, with `draw`; the
// renderer's target and clip, and the texture's blend mode, are as they were afterwards.
template <class Draw>
bool Painter::PlainOnto(SDL_Texture* onto, SDL_Texture* tex, Draw draw) {
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_Rect clip{};
  SDL_RenderGetClipRect(renderer_, &clip);
  const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(tex, &blend);
  if (SDL_SetRenderTarget(renderer_, onto) != 0) return false;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  const bool drawn = draw();
  SDL_SetTextureBlendMode(tex, blend);
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  return drawn;
}

TexturePtr Painter::TurnedBySdl(SDL_Texture* tex, const SDL_FRect& local, double angle, int tw,
                                int th) {
  TexturePtr made(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    tw, th));
  // Rotated onto a clear ground as it is, so that drawing the result blends and tints it
  // exactly once.
  if (!made || !PlainOnto(made.get(), tex, [&] {
        return SDL_RenderCopyExF(renderer_, tex, nullptr, &local, angle, nullptr, SDL_FLIP_NONE) == 0;
      })) {
    return nullptr;
  }
  SDL_SetTextureBlendMode(made.get(), SDL_BLENDMODE_BLEND);
  return made;
}

TexturePtr Painter::TurnedHere(SDL_Texture* tex, const std::string& picture, const SDL_FRect& local,
                               double angle, int tw, int th, TexturePtr spare) {
  if (turnsHere_ < 0) turnsHere_ = IsSoftwareRenderer(renderer_);
  if (turnsHere_ == 0) return nullptr;
  // SDL turns the picture as it is when it is drawn at its own size, smoothed; anything else
  // (stretched, or unsmoothed) is left to SDL.
  int w = 0, h = 0;
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  if (SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) != 0 || static_cast<int>(local.w) != w ||
      static_cast<int>(local.h) != h || SDL_GetTextureScaleMode(tex, &mode) != 0 ||
      mode == SDL_ScaleModeNearest) {
    return nullptr;
  }
  const SDL_FPoint centre{local.w / 2, local.h / 2};
  const std::vector<Uint32>* source = SourcePixels(tex, picture, w, h);
  if (source == nullptr) return nullptr;
  // Every angle of the picture fits a square as wide as its diagonal: one texture of that size
  // takes any of them, so that the one no longer kept is drawn into again.
  const int side = static_cast<int>(std::ceil(std::hypot(w, h))) + 2;
  int access = -1, sw = 0, sh = 0;
  Uint32 format = 0;
  const bool fits = spare && SDL_QueryTexture(spare.get(), &format, &access, &sw, &sh) == 0 &&
                    format == SDL_PIXELFORMAT_ARGB8888 && access == SDL_TEXTUREACCESS_STREAMING &&
                    sw == side && sh == side;
  TexturePtr made = fits ? std::move(spare)
                         : TexturePtr(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, side, side));
  void* pixels = nullptr;
  int pitch = 0;
  const SDL_Rect part{0, 0, tw, th};
  if (tw > side || th > side || !made || SDL_LockTexture(made.get(), &part, &pixels, &pitch) != 0) {
    return nullptr;
  }
  for (int y = 0; y < th; ++y) {
    std::memset(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch, 0,
                static_cast<std::size_t>(tw) * 4);
  }
  const bool turned = TurnPicture(source->data(), w, h, w * 4, angle, centre,
                                  static_cast<Uint32*>(pixels), tw, th, pitch,
                                  static_cast<int>(local.x), static_cast<int>(local.y));
  SDL_UnlockTexture(made.get());
  if (!turned) return nullptr;
  SDL_SetTextureBlendMode(made.get(), SDL_BLENDMODE_BLEND);
  return made;
}

const std::vector<Uint32>* Painter::SourcePixels(SDL_Texture* tex, const std::string& picture, int w,
                                                 int h) {
  ++uses_;
  for (SourcePicture& s : sources_) {
    if (s.picture == picture && s.w == w && s.h == h) {
      s.used = uses_;
      return &s.pixels;
    }
  }
  // Copied as it is onto a texture of its own and read back.
  TexturePtr copy(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
  std::vector<Uint32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const bool read = copy && PlainOnto(copy.get(), tex, [&] {
    return SDL_RenderCopy(renderer_, tex, nullptr, nullptr) == 0 &&
           SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
  });
  if (!read) return nullptr;
  if (sources_.size() >= kSourcesKept) {
    sources_.erase(std::min_element(sources_.begin(), sources_.end(),
                                    [](const SourcePicture& a, const SourcePicture& b) {
                                      return a.used < b.used;
                                    }));
  }
  sources_.push_back(SourcePicture{picture, w, h, std::move(pixels), uses_});
  return &sources_.back().pixels;
}

void Painter::FillPanel(const Placement& p, float lx, float ly, float w, float h, float radius,
                        SDL_Color colour) {
  if (colour.a == 0 || w <= 0 || h <= 0) return;
  // The rounded corners are made at the panel's size at rest and stretched with the object.
  const int pw = std::max(1, static_cast<int>(std::lround(w * layout_.scale)));
  const int ph = std::max(1, static_cast<int>(std::lround(h * layout_.scale)));
  const int pr = static_cast<int>(std::lround(std::min(radius, std::min(w, h) / 2) * layout_.scale));
  const bool turned = std::fabs(std::fmod(p.angle, 360.0)) > 1e-3;
  if (pr < 1 && !turned) {
    const SDL_FRect r = Dest(p, lx, ly, w, h);
    Mark(r, 0);
    if (colour.a == 255) MarkOpaque(r);
    if (measuring_) return;
    // Opaque, it is filled in (the same pixels as blending it, without the blending's work).
    SDL_SetRenderDrawBlendMode(renderer_, colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  SDL_Texture* tex = nullptr;
  if (pr >= 1 && static_cast<long long>(pw) * ph <= 4096LL * 4096LL) tex = panels_.Panel(pw, ph, pr);
  if (tex == nullptr) tex = panels_.White();
  Blit(tex, p, lx, ly, w, h, colour, false);
}

}  // namespace frontend
