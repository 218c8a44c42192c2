#pragma once
// The shared random generator: uniform integers in [a, b). Unseeded by default, so every
// launch deals differently; a seed makes a run reproducible.
#include <cstdint>
#include <optional>
#include <random>

namespace platform {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  virtual int Range(int minInclusive, int maxExclusive) = 0;
};

class SharedRandom final : public RandomSource {
 public:
  explicit SharedRandom(std::optional<std::uint64_t> seed = std::nullopt);
  int Range(int minInclusive, int maxExclusive) override;

 private:
  std::mt19937_64 generator_;
};

}  // namespace platform
