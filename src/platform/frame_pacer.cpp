#include "platform/frame_pacer.h"

#include <algorithm>

namespace platform {

FramePacer::FramePacer(Engine& engine, Sleeper sleeper)
    : engine_(engine), sleeper_(std::move(sleeper)) {}

void FramePacer::Frame() {
  const std::int64_t now = sleeper_.nowMicros();
  std::int64_t delta = lastFrameWall_ < 0 ? 0 : std::max<std::int64_t>(0, now - lastFrameWall_);
  delta = std::min(delta, Clock::Later(plannedSpan_, kLongestUnplannedMicros));
  lastFrameWall_ = now;
  plannedSpan_ = 0;
  const std::uint64_t generation = engine_.sceneGeneration();
  engine_.FrameMicros(delta);
  // Changed after the Updates (by a routine, an animator, a reload): they have not seen it yet.
  changed_ = !engine_.hasScene() || engine_.sceneGeneration() != generation ||
             engine_.scene().revision() != engine_.revisionAfterUpdates();
}

bool FramePacer::Sleep(std::int64_t drawAtMicros) {
  const std::int64_t gameNow = engine_.clock().timeMicros();
  const std::int64_t due = changed_ ? gameNow : engine_.NextDeadlineMicros();
  const std::int64_t wake =
      std::min(due == Clock::kNever ? due : std::max(due, Clock::Later(gameNow, kShortestFrameMicros)),
               drawAtMicros);
  plannedWake_ = wake;
  ++sleeps_;
  if (wake == Clock::kNever) {
    plannedSpan_ = Clock::kNever;
    return sleeper_.wait(Clock::kNever);
  }
  // Game time runs with the wall clock from the last frame on: the deadline's wall time is the
  // last frame's plus what is left to it in game time.
  const std::int64_t since = lastFrameWall_ < 0 ? 0 : sleeper_.nowMicros() - lastFrameWall_;
  const std::int64_t left = std::max<std::int64_t>(0, wake - gameNow);
  plannedSpan_ = left;
  const std::int64_t timeout = std::max<std::int64_t>(0, left - since);
  if (timeout == 0) return false;
  return sleeper_.wait(timeout);
}

}  // namespace platform
