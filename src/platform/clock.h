#pragma once
// The game clock. Time is kept in whole microseconds so that a simulated clock stepping by
// 0.02 s reaches 3 s exactly, with no drift from adding floats.
#include <cmath>
#include <cstdint>

namespace platform {

class Clock {
 public:
  static constexpr std::int64_t kFixedStepMicros = 20000;  // 0.02 s

  static std::int64_t ToMicros(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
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

  // Number of frames begun so far (the first frame is 1).
  std::uint64_t frameCount() const { return frameCount_; }

  // Engine-side: begin a frame of the given length.
  void BeginFrame(std::int64_t deltaMicros) {
    if (deltaMicros < 0) deltaMicros = 0;
    deltaMicros_ = deltaMicros;
    timeMicros_ += deltaMicros;
    ++frameCount_;
  }
  void SetInFixedStep(bool on) { inFixedStep_ = on; }

 private:
  std::int64_t timeMicros_ = 0;
  std::int64_t deltaMicros_ = 0;
  std::uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace platform
