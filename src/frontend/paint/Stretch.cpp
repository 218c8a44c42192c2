#include "frontend/paint/Stretch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 code is built for its own target and chosen at run time where the processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LOTERIA_AVX2 1
#endif

namespace frontend {

namespace {

#if defined(LOTERIA_AVX2)
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// x / 255 rounded down, for x of 0 to 65535, as SDL's blitter divides.
inline Uint32 Div255(Uint32 x) { return (x * 0x8081u) >> 23; }

// One pixel of the faded blend: the picture's alpha scaled by the fade, its colours by that
// alpha, laid over what is there (whose alpha, where it has one, is blended the same way).
inline Uint32 BlendPixel(Uint32 s, Uint32 d, Uint32 fade, bool dstAlpha) {
  const Uint32 a = Div255((s >> 24) * fade);  // below 255: the fade is
  const Uint32 keep = 255 - a;
  Uint32 out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const Uint32 sc = Div255(((s >> shift) & 0xFF) * a);
    out |= (sc + Div255(keep * ((d >> shift) & 0xFF))) << shift;
  }
  if (dstAlpha) out |= (a + Div255(keep * (d >> 24))) << 24;
  return out;
}

void BlendRowPlain(const Uint32* s, Uint32* d, int w, Uint32 fade, bool dstAlpha) {
  for (int x = 0; x < w; ++x) d[x] = BlendPixel(s[x], d[x], fade, dstAlpha);
}

#if defined(__SSE2__)
// x / 255 rounded down in each 16-bit lane (x up to 65535).
inline __m128i Div255Lanes(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }

// Two pixels, widened to 16-bit lanes (B G R A, B G R A).
inline __m128i BlendTwo(__m128i s, __m128i d, __m128i fade, __m128i alphaLane, __m128i colourLanes) {
  const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i a = Div255Lanes(_mm_mullo_epi16(sa, fade));
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), a);
  // The colours scaled by the alpha; the alpha lane takes the alpha itself.
  const __m128i sc = _mm_or_si128(_mm_and_si128(Div255Lanes(_mm_mullo_epi16(s, a)), colourLanes),
                                  _mm_and_si128(a, alphaLane));
  return _mm_add_epi16(sc, Div255Lanes(_mm_mullo_epi16(keep, d)));
}

void BlendRowLanes(const Uint32* s, Uint32* d, int w, Uint32 fade, bool dstAlpha) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i f = _mm_set1_epi16(static_cast<short>(fade));
  const __m128i alphaLane = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  // Without an alpha of its own the output's unused byte stays 0, as SDL leaves it.
  const __m128i kept = dstAlpha ? _mm_set1_epi32(-1) : _mm_set1_epi32(0x00FFFFFF);
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    const __m128i lo = BlendTwo(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), f, alphaLane, colourLanes);
    const __m128i hi = BlendTwo(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), f, alphaLane, colourLanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_and_si128(_mm_packus_epi16(lo, hi), kept));
  }
  BlendRowPlain(s + x, d + x, w - x, fade, dstAlpha);
}
#endif

#if defined(LOTERIA_AVX2)
// The same in AVX2's lanes, eight pixels a step.
__attribute__((target("avx2"))) inline __m256i Div255Wide(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"))) inline __m256i BlendFour(__m256i s, __m256i d, __m256i fade,
                                                         __m256i alphaLane, __m256i colourLanes) {
  const __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m256i a = Div255Wide(_mm256_mullo_epi16(sa, fade));
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  const __m256i sc = _mm256_or_si256(_mm256_and_si256(Div255Wide(_mm256_mullo_epi16(s, a)), colourLanes),
                                     _mm256_and_si256(a, alphaLane));
  return _mm256_add_epi16(sc, Div255Wide(_mm256_mullo_epi16(keep, d)));
}

__attribute__((target("avx2"))) void BlendRowWide(const Uint32* s, Uint32* d, int w, Uint32 fade, bool dstAlpha) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i f = _mm256_set1_epi16(static_cast<short>(fade));
  const __m256i alphaLane = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
  const __m256i colourLanes = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
  const __m256i kept = dstAlpha ? _mm256_set1_epi32(-1) : _mm256_set1_epi32(0x00FFFFFF);
  int x = 0;
  for (; x + 8 <= w; x += 8) {
    // Unpacked and packed again within each half, so the pixels keep their order.
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
    const __m256i lo = BlendFour(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero), f, alphaLane, colourLanes);
    const __m256i hi = BlendFour(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero), f, alphaLane, colourLanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_and_si256(_mm256_packus_epi16(lo, hi), kept));
  }
  BlendRowLanes(s + x, d + x, w - x, fade, dstAlpha);
}
#endif

// The opaque copied, the clear left, the rest blended in 256ths.
inline Uint32 OverPixel(Uint32 s, Uint32 d) {
  const Uint32 a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  Uint32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const Uint32 weight = shift == 24 ? 255 : a;
    out |= (((((s >> shift) & 0xFF) * weight) >> 8) + ((((d >> shift) & 0xFF) * (255 - a)) >> 8)) << shift;
  }
  return out;
}

void OverRowPlain(const Uint32* s, Uint32* d, int w) {
  for (int x = 0; x < w; ++x) d[x] = OverPixel(s[x], d[x]);
}

#if defined(__SSE2__)
inline __m128i OverTwo(__m128i s, __m128i d, __m128i alphaLane) {
  const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m128i weight = _mm_or_si128(a, alphaLane);  // the alpha itself is weighed by 255
  const __m128i keep = _mm_xor_si128(a, _mm_set1_epi16(0xFF));
  return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, weight), 8),
                       _mm_srli_epi16(_mm_mullo_epi16(d, keep), 8));
}

void OverRowLanes(const Uint32* s, Uint32* d, int w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaLane = _mm_set_epi16(0xFF, 0, 0, 0, 0xFF, 0, 0, 0);
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int x = 0;
  for (; x + 4 <= w; x += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i alpha = _mm_and_si128(sv, alphaMask);
    const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaMask);
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    if (_mm_movemask_epi8(opaque) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sv);
      continue;
    }
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    const __m128i lo = OverTwo(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), alphaLane);
    const __m128i hi = OverTwo(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), alphaLane);
    __m128i out = _mm_packus_epi16(lo, hi);
    out = _mm_or_si128(_mm_and_si128(opaque, sv), _mm_andnot_si128(opaque, out));
    out = _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
  }
  OverRowPlain(s + x, d + x, w - x);
}
#endif

// How SDL steps along one side of a smoothed stretch, in 16.16 fixed point: where the first
// pixel samples, the step, and how many pixels at each end sample the edge pixel alone.
constexpr int kPrecision = 7;  // the weights are 7-bit
constexpr int kWeightOne = 1 << kPrecision;
struct Axis {
  int start = 0, step = 0, leftPad = 0, rightPad = 0;
};

Axis AxisOf(int srcN, int dstN) {
  Axis a;
  a.step = static_cast<int>((static_cast<Uint32>(srcN) << 16) / static_cast<Uint32>(dstN));
  // The first pixel's centre, rounded as SDL rounds it, back at the source pixel's origin.
  a.start = static_cast<int>((static_cast<Sint64>(a.step) * 0x8000 + 0x8000) >> 16) - 0x8000;
  int sum = a.start;
  for (int i = 0; i < dstN; ++i, sum += a.step) {
    if (sum < 0) {
      ++a.leftPad;
    } else if (static_cast<int>(static_cast<Uint32>(sum) >> 16) > srcN - 2) {
      ++a.rightPad;
    }
  }
  return a;
}

inline int Index(int fp) { return static_cast<int>(static_cast<Uint32>(fp) >> 16); }
inline int Weight(int fp) { return static_cast<int>(static_cast<Uint32>(fp >> (16 - kPrecision)) & (kWeightOne - 1)); }

// Row `top` weighed by `wTop` and `below` by `wBelow`, every channel of pixels 0 to n - 1, as
// 16-bit sums.
void BetweenRowsPlain(const Uint32* top, const Uint32* below, int wTop, int wBelow, int n, Uint16* out) {
  for (int x = 0; x < n; ++x) {
    for (int c = 0; c < 4; ++c) {
      out[4 * x + c] = static_cast<Uint16>(((top[x] >> (8 * c)) & 0xFF) * wTop + ((below[x] >> (8 * c)) & 0xFF) * wBelow);
    }
  }
}

// The output pixel between summed pixels `at` and `at` + 1, `w` 128ths of the way on.
inline Uint32 AlongPlain(const Uint16* sums, int at, int w) {
  Uint32 out = 0;
  for (int c = 0; c < 4; ++c) {
    const Uint32 v = (static_cast<Uint32>(sums[4 * at + c]) * (kWeightOne - w) +
                      static_cast<Uint32>(sums[4 * at + 4 + c]) * w) >> (2 * kPrecision);
    out |= std::min<Uint32>(v, 255) << (8 * c);
  }
  return out;
}

#if defined(__SSE2__)
void BetweenRowsLanes(const Uint32* top, const Uint32* below, int wTop, int wBelow, int n, Uint16* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ft = _mm_set1_epi16(static_cast<short>(wTop)), fb = _mm_set1_epi16(static_cast<short>(wBelow));
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
    const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), ft),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), fb));
    const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), ft),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), fb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x + 8), hi);
  }
  BetweenRowsPlain(top + x, below + x, wTop, wBelow, n - x, out + 4 * x);
}

// The output pixel from two pixels' summed channels (8 lanes: the first pixel's, the next
// one's), weighed by `weights` (the first's weight in the low half of each 32-bit lane).
inline __m128i AlongLanes(__m128i v, __m128i weights) {
  const __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
  return _mm_srli_epi32(_mm_madd_epi16(pairs, weights), 2 * kPrecision);
}

// Two neighbouring pixels of the two rows, weighed and summed (as BetweenRowsLanes does).
inline __m128i PairBetweenRows(const Uint32* top, const Uint32* below, __m128i ft, __m128i fb) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top));
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(below));
  return _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), ft),
                       _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), fb));
}
#endif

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

}  // namespace

void BlendFaded(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h,
                Uint8 fade, bool dstAlpha, Lanes lanes) {
  auto row = BlendRowPlain;
#if defined(__SSE2__)
  if (lanes != Lanes::kPlain) row = BlendRowLanes;
#endif
#if defined(LOTERIA_AVX2)
  if (lanes == Lanes::kWidest && HasAvx2()) row = BlendRowWide;
#endif
  for (int y = 0; y < h; ++y) {
    row(reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(src) + static_cast<std::ptrdiff_t>(y) * srcPitch),
        reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(dst) + static_cast<std::ptrdiff_t>(y) * dstPitch), w,
        fade, dstAlpha);
  }
}

namespace {

// One output row of a stretch: between the picture's rows `top` and `below`, weighed
// `wTop` : `wBelow`, sampled along at each output column's place (`at`, the first of its two
// pixels) and weights (`pair`: the second pixel's weight in the high 16 bits). `sparse`: only
// the pixels beside each place are weighed, not the row's columns lo to hi.
struct RowJob {
  const Uint32* top;
  const Uint32* below;
  int wTop, wBelow, lo, hi;
  bool sparse;
  const int* at;
  const Uint32* pair;
  int dw;
  Uint16* sums;
  Uint32* out;
};

void RowPlain(const RowJob& j) {
  BetweenRowsPlain(j.top + j.lo, j.below + j.lo, j.wTop, j.wBelow, j.hi - j.lo + 1, j.sums);
  for (int x = 0; x < j.dw; ++x) j.out[x] = AlongPlain(j.sums, j.at[x] - j.lo, static_cast<int>(j.pair[x] >> 16));
}

#if defined(__SSE2__)
void RowSse2(const RowJob& j) {
  const __m128i ft = _mm_set1_epi16(static_cast<short>(j.wTop)), fb = _mm_set1_epi16(static_cast<short>(j.wBelow));
  if (!j.sparse) BetweenRowsLanes(j.top + j.lo, j.below + j.lo, j.wTop, j.wBelow, j.hi - j.lo + 1, j.sums);
  auto sample = [&](int x) {
    const __m128i v = j.sparse ? PairBetweenRows(j.top + j.at[x], j.below + j.at[x], ft, fb)
                               : _mm_loadu_si128(reinterpret_cast<const __m128i*>(j.sums + 4 * (j.at[x] - j.lo)));
    return AlongLanes(v, _mm_set1_epi32(static_cast<int>(j.pair[x])));
  };
  int x = 0;
  for (; x + 4 <= j.dw; x += 4) {
    const __m128i ab = _mm_packs_epi32(sample(x), sample(x + 1));
    const __m128i cd = _mm_packs_epi32(sample(x + 2), sample(x + 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(j.out + x), _mm_packus_epi16(ab, cd));
  }
  for (; x < j.dw; ++x) {
    const __m128i one = _mm_packs_epi32(sample(x), sample(x));
    j.out[x] = static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(one, one)));
  }
}
#endif

#if defined(LOTERIA_AVX2)
// The same in AVX2's lanes, where the processor has them: twice the pixels a step. The job's
// fields are taken into locals first: the lanes' stores may alias anything, and the fields
// would be read again after each of them.
struct RowLocals {
  const Uint32* top;
  const Uint32* below;
  const Uint16* sums;
  const int* at;
  const Uint32* pair;
  int lo;
  bool sparse;
};

// The summed pixel pair at output column x.
__attribute__((target("avx2"))) inline __m128i PairAt(const RowLocals& r, int x, __m128i ft, __m128i fb) {
  return r.sparse ? PairBetweenRows(r.top + r.at[x], r.below + r.at[x], ft, fb)
                  : _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.sums + 4 * (r.at[x] - r.lo)));
}

// Output columns x and x + 1, as 32-bit channels.
__attribute__((target("avx2"))) inline __m256i TwoAt(const RowLocals& r, int x, __m128i ft, __m128i fb) {
  const __m256i v = _mm256_set_m128i(PairAt(r, x + 1, ft, fb), PairAt(r, x, ft, fb));
  const __m256i pairs = _mm256_unpacklo_epi16(v, _mm256_srli_si256(v, 8));
  const __m256i weights = _mm256_set_m128i(_mm_set1_epi32(static_cast<int>(r.pair[x + 1])),
                                           _mm_set1_epi32(static_cast<int>(r.pair[x])));
  return _mm256_srli_epi32(_mm256_madd_epi16(pairs, weights), 2 * kPrecision);
}

__attribute__((target("avx2"))) void RowAvx2(const RowJob& j) {
  const RowLocals r{j.top, j.below, j.sums, j.at, j.pair, j.lo, j.sparse};
  const int dw = j.dw;
  Uint32* const out = j.out;
  const __m128i ft = _mm_set1_epi16(static_cast<short>(j.wTop)), fb = _mm_set1_epi16(static_cast<short>(j.wBelow));
  if (!r.sparse) {
    const __m256i ft2 = _mm256_set1_epi16(static_cast<short>(j.wTop)), fb2 = _mm256_set1_epi16(static_cast<short>(j.wBelow));
    const int n = j.hi - j.lo + 1;
    const Uint32* const top = j.top + j.lo;
    const Uint32* const below = j.below + j.lo;
    Uint16* const sums = j.sums;
    int x = 0;
    for (; x + 4 <= n; x += 4) {
      const __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x)));
      const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + 4 * x),
                          _mm256_add_epi16(_mm256_mullo_epi16(t, ft2), _mm256_mullo_epi16(b, fb2)));
    }
    BetweenRowsPlain(top + x, below + x, j.wTop, j.wBelow, n - x, sums + 4 * x);
  }
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int x = 0;
  for (; x + 8 <= dw; x += 8) {
    // Packed within each half: (0 2 4 6 | 1 3 5 7), put back in order.
    const __m256i lo = _mm256_packs_epi32(TwoAt(r, x, ft, fb), TwoAt(r, x + 2, ft, fb));
    const __m256i hi = _mm256_packs_epi32(TwoAt(r, x + 4, ft, fb), TwoAt(r, x + 6, ft, fb));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order));
  }
  for (; x < dw; ++x) {
    const __m128i one = _mm_packs_epi32(AlongLanes(PairAt(r, x, ft, fb), _mm_set1_epi32(static_cast<int>(r.pair[x]))),
                                        _mm_setzero_si128());
    out[x] = static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(one, one)));
  }
}
#endif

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

}  // namespace

bool StretchLinear(const Uint32* src, int sw, int sh, int srcPitch, Uint32* dst, int dw, int dh,
                   int dstPitch, Lanes lanes, const SDL_Rect* leave) {
  if (src == nullptr || dst == nullptr || sw < 2 || sh < 2 || dw < 1 || dh < 1 || sw > 65535 ||
      sh > 65535 || dw > 65535 || dh > 65535) {
    return false;
  }
  void (*row)(const RowJob&) = RowPlain;
#if defined(__SSE2__)
  if (lanes != Lanes::kPlain) row = RowSse2;
#endif
#if defined(LOTERIA_AVX2)
  if (lanes == Lanes::kWidest && HasAvx2()) row = RowAvx2;
#endif
  const Axis across = AxisOf(sw, dw), down = AxisOf(sh, dh);
  // Where each output column samples (the edge columns sample the edge pixel alone), and the
  // columns of the picture that takes.
  std::vector<int> at(static_cast<std::size_t>(dw));
  std::vector<Uint32> pair(at.size());
  int sum = across.start + across.leftPad * across.step;
  for (int x = 0; x < dw; ++x) {
    int a = 0, w = 0;
    if (x >= dw - across.rightPad) {
      a = sw - 2;
      w = kWeightOne;
    } else if (x >= across.leftPad) {
      a = Index(sum);
      w = Weight(sum);
      sum += across.step;
    }
    at[static_cast<std::size_t>(x)] = a;
    pair[static_cast<std::size_t>(x)] = static_cast<Uint32>(w) << 16 | static_cast<Uint32>(kWeightOne - w);
  }
  // The columns written on each row: all of them, or on the rows `leave` crosses, those on
  // either side of it.
  struct Span {
    int x0, x1;
  };
  Span spans[2] = {{0, dw}, {0, 0}};
  int leaveTop = dh, leaveBottom = dh;
  if (leave != nullptr && leave->w > 0 && leave->h > 0) {
    const int x0 = std::clamp(leave->x, 0, dw), x1 = std::clamp(leave->x + leave->w, 0, dw);
    if (x1 > x0) {
      spans[0] = {0, x0};
      spans[1] = {x1, dw};
      leaveTop = std::clamp(leave->y, 0, dh);
      leaveBottom = std::clamp(leave->y + leave->h, 0, dh);
    }
  }
  const int lo = at.front(), hi = at.back() + 1;
  // Each row of the picture is weighed once when the output takes most of its pixels; when it
  // takes few (narrowed), only the two beside each output pixel are.
  std::vector<Uint16> sums(static_cast<std::size_t>(hi - lo + 1) * 4 + 8);
  const auto* base = reinterpret_cast<const Uint8*>(src);
  int sumH = down.start;
  for (int y = 0; y < dh; ++y, sumH += down.step) {
    const bool edge = y < down.leftPad || y > dh - 1 - down.rightPad;
    const int r = edge ? (y < down.leftPad ? 0 : sh - 1) : Index(sumH);
    const int wBelow = edge ? 0 : Weight(sumH);
    const auto* top = reinterpret_cast<const Uint32*>(base + static_cast<std::ptrdiff_t>(r) * srcPitch);
    const auto* below = edge ? top : reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(top) + srcPitch);
    auto* out = reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(dst) + static_cast<std::ptrdiff_t>(y) * dstPitch);
    const bool split = y >= leaveTop && y < leaveBottom;
    for (const Span& span : split ? std::span<const Span>(spans, 2) : std::span<const Span>(spans, 1)) {
      const Span part = split ? span : Span{0, dw};
      if (part.x1 <= part.x0) continue;
      const int from = at[static_cast<std::size_t>(part.x0)], to = at[static_cast<std::size_t>(part.x1 - 1)] + 1;
      const bool sparse = 2 * (part.x1 - part.x0) < to - from + 1;
      row(RowJob{top, below, kWeightOne - wBelow, wBelow, from, to, sparse, at.data() + part.x0,
                 pair.data() + part.x0, part.x1 - part.x0, sums.data(), out + part.x0});
    }
  }
  return true;
}

void BlendOver(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h) {
  auto row = OverRowPlain;
#if defined(__SSE2__)
  row = OverRowLanes;
#endif
  for (int y = 0; y < h; ++y) {
    row(reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(src) + static_cast<std::ptrdiff_t>(y) * srcPitch),
        reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(dst) + static_cast<std::ptrdiff_t>(y) * dstPitch), w);
  }
}

void CopyRows(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h, bool dstAlpha) {
  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(src) + static_cast<std::ptrdiff_t>(y) * srcPitch);
    auto* d = reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(dst) + static_cast<std::ptrdiff_t>(y) * dstPitch);
    if (dstAlpha) {
      std::memcpy(d, s, static_cast<std::size_t>(w) * 4);
      continue;
    }
    // The unused byte left 0, as SDL leaves it.
    int x = 0;
#if defined(__SSE2__)
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    for (; x + 4 <= w; x += 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                       _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), colours));
    }
#endif
    for (; x < w; ++x) d[x] = s[x] & 0x00FFFFFFu;
  }
}

bool Stretcher::Copy(SDL_Renderer* renderer, SDL_Surface* output, SDL_Texture* tex,
                     const SDL_FRect& dst, const SDL_Rect& leave) {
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
  if (!(std::fabs(dst.x) < 1e6f && std::fabs(dst.y) < 1e6f && dst.w < 1e6f && dst.h < 1e6f)) return false;
  // SDL takes the rectangle's whole pixels, cut towards 0, then moves it by the viewport.
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer, &viewport);
  const SDL_Rect d{static_cast<int>(dst.x) + viewport.x, static_cast<int>(dst.y) + viewport.y,
                   static_cast<int>(dst.w), static_cast<int>(dst.h)};
  // At its own size SDL blits it (cut to the clip), as it is done here.
  const bool ownSize = d.w == w && d.h == h;
  const bool copied = blend == SDL_BLENDMODE_NONE;
  if (copied && (!ownSize || a != 255)) return false;
  if (d.w <= 0 || d.h <= 0 || w > 65535 || h > 65535 ||
      (!ownSize && (d.x < 0 || d.y < 0 || d.x + d.w > output->w || d.y + d.h > output->h))) {
    return false;
  }
  // The clip the renderer puts on the output: its clip rectangle within the viewport.
  SDL_Rect clip = viewport;
  if (SDL_RenderIsClipEnabled(renderer) == SDL_TRUE) {
    SDL_Rect c{};
    SDL_RenderGetClipRect(renderer, &c);
    c.x += viewport.x;
    c.y += viewport.y;
    if (SDL_IntersectRect(&viewport, &c, &clip) != SDL_TRUE) return true;  // all clipped away
  }
  SDL_Rect whole{0, 0, output->w, output->h};
  if (SDL_IntersectRect(&whole, &clip, &clip) != SDL_TRUE) return true;

  if (ownSize) {
    SDL_Rect to{};
    if (SDL_IntersectRect(&d, &clip, &to) != SDL_TRUE) return true;
    Locked source(tex);
    if (source.pixels == nullptr) return false;
    SDL_RenderFlush(renderer);
    if (SDL_MUSTLOCK(output) && SDL_LockSurface(output) != 0) return true;
    OutsideOf(to, leave, [&](const SDL_Rect& part) {
      const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source.pixels) +
                                                         static_cast<std::ptrdiff_t>(part.y - d.y) * source.pitch) + (part.x - d.x);
      auto* onto = reinterpret_cast<Uint32*>(static_cast<Uint8*>(output->pixels) +
                                             static_cast<std::ptrdiff_t>(part.y) * output->pitch) + part.x;
      if (copied) {
        CopyRows(from, source.pitch, onto, output->pitch, part.w, part.h, outFormat == SDL_PIXELFORMAT_ARGB8888);
      } else if (a == 255) {
        BlendOver(from, source.pitch, onto, output->pitch, part.w, part.h);
      } else {
        BlendFaded(from, source.pitch, onto, output->pitch, part.w, part.h, a, outFormat == SDL_PIXELFORMAT_ARGB8888);
      }
    });
    if (SDL_MUSTLOCK(output)) SDL_UnlockSurface(output);
    return true;
  }

  // The part of the picture that lands within the clip, reckoned as SDL reckons it: the
  // rectangle cut to the clip, the picture cut in proportion, both rounded to whole pixels.
  const double kw = static_cast<double>(d.w) / w, kh = static_cast<double>(d.h) / h;
  double dx0 = d.x - clip.x, dy0 = d.y - clip.y;
  double dx1 = dx0 + d.w, dy1 = dy0 + d.h;
  double sx0 = 0, sy0 = 0, sx1 = w, sy1 = h;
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
  SDL_Rect from{static_cast<int>(std::round(sx0)), static_cast<int>(std::round(sy0)),
                static_cast<int>(std::round(sx1 - sx0)), static_cast<int>(std::round(sy1 - sy0))};
  SDL_Rect to{static_cast<int>(std::round(dx0 + clip.x)), static_cast<int>(std::round(dy0 + clip.y)),
              static_cast<int>(std::round(dx1 - dx0)), static_cast<int>(std::round(dy1 - dy0))};
  const SDL_Rect picture{0, 0, w, h};
  if (SDL_IntersectRect(&picture, &from, &from) != SDL_TRUE) return true;
  if (SDL_IntersectRect(&clip, &to, &to) != SDL_TRUE) return true;

  // Stretched as SDL stretches it, into the kept room rather than a new picture.
  stretched_.resize(static_cast<std::size_t>(to.w) * static_cast<std::size_t>(to.h));
  {
    Locked source(tex);
    if (source.pixels == nullptr) return false;
    const auto* corner = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source.pixels) +
                                                         static_cast<std::ptrdiff_t>(from.y) * source.pitch) + from.x;
    const SDL_Rect left{leave.x - to.x, leave.y - to.y, leave.w, leave.h};  // in the stretched picture
    if (!StretchLinear(corner, from.w, from.h, source.pitch, stretched_.data(), to.w, to.h, to.w * 4,
                       Lanes::kWidest, &left)) {
      return false;
    }
  }
  // Laid over what is drawn already (all of it, first).
  SDL_RenderFlush(renderer);
  if (SDL_MUSTLOCK(output) && SDL_LockSurface(output) != 0) return true;
  OutsideOf(to, leave, [&](const SDL_Rect& part) {
    const Uint32* from = stretched_.data() + static_cast<std::ptrdiff_t>(part.y - to.y) * to.w + (part.x - to.x);
    auto* pixels = reinterpret_cast<Uint32*>(static_cast<Uint8*>(output->pixels) +
                                             static_cast<std::ptrdiff_t>(part.y) * output->pitch) + part.x;
    if (a == 255) {
      BlendOver(from, to.w * 4, pixels, output->pitch, part.w, part.h);
    } else {
      BlendFaded(from, to.w * 4, pixels, output->pitch, part.w, part.h, a, outFormat == SDL_PIXELFORMAT_ARGB8888);
    }
  });
  if (SDL_MUSTLOCK(output)) SDL_UnlockSurface(output);
  return true;
}

}  // namespace frontend
