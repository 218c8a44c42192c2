#pragma once
// The game clock. Time is kept in whole microseconds so that a simulated clock stepping by
// 0.02 s reaches 3 s exactly, with no drift from adding floats.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

class Clock {
 public:
  static constexpr std::int64_t kFixedStepMicros = 20000;  // 0.02 s
  // A deadline that never comes.
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  // a + b, held to the int64 range (a deadline far in the future stays there).
  static std::int64_t Later(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? kNever : std::numeric_limits<std::int64_t>::min();
  }

  // Saturates: a time beyond what microseconds hold (about 292,000 years), infinity or NaN
  // becomes the largest (or, below zero, the smallest) value, so a wait of one never ends
  // instead of wrapping round to the past. NaN compares like that too: a wait of NaN never ends.
  static std::int64_t ToMicros(double seconds) {
    const double micros = seconds * 1e6;
    constexpr double kBeyond = 0x1p63;  // 2^63: the first double past the int64 range
    if (std::isnan(micros) || micros >= kBeyond) return std::numeric_limits<std::int64_t>::max();
    if (micros < -kBeyond) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::llround(micros));
  }

  // Game time in seconds since the app started; advances only with frames.
  double time() const { return static_cast<double>(timeMicros_) / 1e6; }
  std::int64_t timeMicros() const { return timeMicros_; }

  // Length of the current frame; inside a fixed step it reports the fixed step.
  float deltaTime() const {
    return inFixedStep_ ? static_cast<float>(kFixedStepMicros / 1e6)
                        : static_cast<float>(deltaMicros_ / 1e6);
  }
  float fixedDeltaTime() const { return static_cast<float>(kFixedStepMicros / 1e6); }

  // The game time of the last fixed step taken (the next is kFixedStepMicros after it, on the
  // first frame that reaches that time).
  std::int64_t fixedTimeMicros() const { return fixedTimeMicros_; }

  // Number of frames begun so far (the first frame is 1).
  std::uint64_t frameCount() const { return frameCount_; }

  // Engine-side: begin a frame of the given length.
  void BeginFrame(std::int64_t deltaMicros) {
    if (deltaMicros < 0) deltaMicros = 0;
    deltaMicros = std::min(deltaMicros, std::numeric_limits<std::int64_t>::max() - timeMicros_);
    deltaMicros_ = deltaMicros;
    timeMicros_ += deltaMicros;
    ++frameCount_;
  }
  void SetInFixedStep(bool on) { inFixedStep_ = on; }
  void TakeFixedStep() { fixedTimeMicros_ += kFixedStepMicros; }

 private:
  std::int64_t timeMicros_ = 0;
  std::int64_t deltaMicros_ = 0;
  std::int64_t fixedTimeMicros_ = 0;
  std::uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace platform
