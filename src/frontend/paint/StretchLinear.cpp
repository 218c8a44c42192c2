#include "frontend/paint/StretchLinear.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace frontend {

namespace {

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

}  // namespace frontend
