/*
 * Lays rows of 32-bit pixels over others in three ways: blended with an extra fade, blended by the
 * picture's own alpha, or copied. The entry points step row by row with pitches in bytes, and the
 * two blends hand each row to a routine chosen once per call. A vector routine takes pixels in
 * groups and passes the remainder to a narrower one, down to the plain loop. The plain and lane
 * arithmetic must therefore agree to the bit, or the end of a row would differ from the rest.
 */
#include "frontend/paint/Blend.h"

#include <cstddef>
#include <cstring>

namespace frontend {

namespace {

// x / 255 rounded down, for x of 0 to 65535, as SDL's blitter divides.
inline Uint32 Div255(Uint32 x) { return (x * 0x8081u) >> 23; }

// One pixel of the faded blend: the picture's alpha scaled by the fade, its colours by that
// alpha, laid over what is there (whose alpha, where it has one, is blended the same way).
inline Uint32 BlendPixel(Uint32 s, Uint32 d, Uint32 fade, bool dstAlpha) {
  // An opaque source at fade 128 gives a = 128 and keep = 127; a colour of 200 over 100 then comes
  // to 100 + 49 = 149.
  const Uint32 a = Div255((s >> 24) * fade);  // below 255: the fade is
  const Uint32 keep = 255 - a;
  Uint32 out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const Uint32 sc = Div255(((s >> shift) & 0xFF) * a);
    // Both terms are rounded down and together cannot pass a + keep = 255, so nothing carries into
    // the next channel.
    out |= (sc + Div255(keep * ((d >> shift) & 0xFF))) << shift;
  }
  if (dstAlpha) out |= (a + Div255(keep * (d >> 24))) << 24;
  return out;
}

// Does whole rows when no lanes are used, and otherwise the last 0 to 3 pixels. A change to the
// arithmetic of BlendPixel has to be made in BlendTwo and BlendFour as well.
void BlendRowPlain(const Uint32* s, Uint32* d, int w, Uint32 fade, bool dstAlpha) {
  for (int x = 0; x < w; ++x) d[x] = BlendPixel(s[x], d[x], fade, dstAlpha);
}

#if defined(__SSE2__)
// x / 255 rounded down in each 16-bit lane (x up to 65535).
inline __m128i Div255Lanes(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }

// Two pixels, widened to 16-bit lanes (B G R A, B G R A).
inline __m128i BlendTwo(__m128i s, __m128i d, __m128i fade, __m128i alphaLane, __m128i colourLanes) {
  // Copies each pixel's alpha, its fourth lane, over all four of its lanes, so one multiply serves
  // every channel.
  const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  // The low 16 bits hold the whole product, which is at most 255 * 255 = 65025.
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
  // A row of 7 has 4 pixels done here and leaves 3. Loads and stores are the unaligned kind, so a
  // row may start at any pixel.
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
  // Taking the high half shifts the product by 16, and 7 more make the 23 of Div255. The multiply
  // has to be unsigned, as 0x8081 is above the signed 16-bit range.
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// These shuffles work within each 128-bit half. A half holds two whole pixels, so the alpha
// spreads just as in BlendTwo.
__attribute__((target("avx2"))) inline __m256i BlendFour(__m256i s, __m256i d, __m256i fade,
                                                         __m256i alphaLane, __m256i colourLanes) {
  const __m256i sa = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const __m256i a = Div255Wide(_mm256_mullo_epi16(sa, fade));
  const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
  const __m256i sc = _mm256_or_si256(_mm256_and_si256(Div255Wide(_mm256_mullo_epi16(s, a)), colourLanes),
                                     _mm256_and_si256(a, alphaLane));
  return _mm256_add_epi16(sc, Div255Wide(_mm256_mullo_epi16(keep, d)));
}

// The target attribute allows AVX2 instructions in this function whatever the rest of the build is
// set to, so it may be called only once the processor is known to have them.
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
  // Of 15 pixels, 8 are done above, 4 in BlendRowLanes and 3 in BlendRowPlain.
  BlendRowLanes(s + x, d + x, w - x, fade, dstAlpha);
}
#endif

// The opaque copied, the clear left, the rest blended in 256ths.
inline Uint32 OverPixel(Uint32 s, Uint32 d) {
  const Uint32 a = s >> 24;
  // These two returns are more than shortcuts: the sum below would turn an opaque 255 into 254,
  // and would darken what lies under a clear pixel.
  if (a == 0) return d;
  if (a == 255) return s;
  Uint32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // The alpha is weighed by 255 rather than by itself, or it would be squared. An alpha of 128
    // over 255 gives 127 + 126 = 253, so an opaque ground ends a little below opaque.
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
  // For values of 0 to 255, flipping the low eight bits is the same as 255 minus the value.
  const __m128i keep = _mm_xor_si128(a, _mm_set1_epi16(0xFF));
  // Each product is shifted down before the two are added, as in OverPixel; adding first would
  // round differently.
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
    // Four clear pixels change nothing, so the destination is neither read nor written.
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    if (_mm_movemask_epi8(opaque) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sv);
      continue;
    }
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    const __m128i lo = OverTwo(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), alphaLane);
    const __m128i hi = OverTwo(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), alphaLane);
    __m128i out = _mm_packus_epi16(lo, hi);
    // A mixed group is blended whole, then its opaque pixels are taken from the source and its
    // clear ones from what was there. Without this a 200 under a clear pixel would become 199,
    // unlike in OverPixel.
    out = _mm_or_si128(_mm_and_si128(opaque, sv), _mm_andnot_si128(opaque, out));
    out = _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
  }
  OverRowPlain(s + x, d + x, w - x);
}
#endif

}  // namespace

void BlendFaded(const Uint32* src, int srcPitch, Uint32* dst, int dstPitch, int w, int h,
                Uint8 fade, bool dstAlpha, Lanes lanes) {
  // Starts from the routine that is present in every build; each test below may replace it with a
  // wider one. So kWidest falls back to four pixels a step, or to the plain loop, when the wider
  // code is not built in.
  auto row = BlendRowPlain;
#if defined(__SSE2__)
  if (lanes != Lanes::kPlain) row = BlendRowLanes;
#endif
#if defined(LOTERIA_AVX2)
  // The check at run time has to stay: a build that contains the wide routine may still run on a
  // processor without AVX2.
  if (lanes == Lanes::kWidest && HasAvx2()) row = BlendRowWide;
#endif
  for (int y = 0; y < h; ++y) {
    row(reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(src) + static_cast<std::ptrdiff_t>(y) * srcPitch),
        reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(dst) + static_cast<std::ptrdiff_t>(y) * dstPitch), w,
        fade, dstAlpha);
  }
}

// Works out the destination's alpha as well, so unlike BlendFaded it has no case for a destination
// whose top byte is unused.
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
      // Copies w pixels rather than the pitch, so whatever follows them in the destination row is
      // left alone. memcpy requires that the two rows do not overlap.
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
    // Finishes the 0 to 3 pixels the lanes leave, or does the whole row where SSE2 is not built
    // in.
    for (; x < w; ++x) d[x] = s[x] & 0x00FFFFFFu;
  }
}

}  // namespace frontend
