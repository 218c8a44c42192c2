#include "platform/random.h"

namespace platform {

namespace {
std::uint64_t FreshSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}
}  // namespace

SharedRandom::SharedRandom(std::optional<std::uint64_t> seed)
    : generator_(seed ? *seed : FreshSeed()) {}

int SharedRandom::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive - 1 <= minInclusive) return minInclusive;
  // Unbiased draw by rejection, so the result is the same on every standard library.
  const std::uint64_t span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  std::uint64_t x;
  do {
    x = generator_();
  } while (x >= limit);
  return static_cast<int>(minInclusive + static_cast<std::int64_t>(x % span));
}

}  // namespace platform
