#pragma once
// Which of the processor's lanes the stretcher's rows and blends run in, and what the processor
// has. AVX2 code is built for its own target and chosen at run time where the processor has it.
#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LOTERIA_AVX2 1
#endif

namespace frontend {

// Which of the processor's lanes a stretch runs in (the same pixels in each): the widest it
// has (AVX2 or SSE2 on x86-64), SSE2's, or none (plain C).
enum class Lanes { kWidest, kSse2, kPlain };

#if defined(LOTERIA_AVX2)
inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace frontend
