#include "shell/ElementoGiratorio.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/scene.h"

namespace {
// The step an angle is shown at (a hair's tolerance, so float sums that land on a step show it).
float Shown(float degrees) {
  constexpr float kStep = ElementoGiratorio::kStepDegrees;
  return std::floor(degrees / kStep + 1e-3f) * kStep;
}
}  // namespace

void ElementoGiratorio::FixedUpdate() {
  z += time().deltaTime() * rotationSpeed;
  const platform::Vec3 shown{0, 0, Shown(z)};
  const platform::Vec3& now = gameObject()->localEulerAngles;
  if (now.x == shown.x && now.y == shown.y && now.z == shown.z) return;
  if (!scene().Seen(*gameObject())) return;
  gameObject()->localEulerAngles = shown;
  scene().Touch();
}

std::int64_t ElementoGiratorio::NextDeadlineMicros() const {
  if (rotationSpeed == 0 || !std::isfinite(rotationSpeed) || !scene().Seen(*gameObject())) {
    return platform::Clock::kNever;
  }
  // The angle it must pass for the picture to change: the edge of its step in the direction
  // it turns.
  const float step = Shown(z);
  const double edge = rotationSpeed > 0 ? step + kStepDegrees : step;
  const double perStep = std::fabs(static_cast<double>(rotationSpeed)) *
                         platform::Clock::kFixedStepMicros / 1e6;
  // (Less the tolerance Shown allows, so both agree on the step that turns it.)
  const double distance = std::fabs(edge - z) - 1e-3 * kStepDegrees;
  const double steps = std::max(1.0, std::ceil(distance / perStep));
  const platform::Clock& clock = time();
  // Seen again with an old angle shown: the next step shows the right one.
  if (gameObject()->localEulerAngles.z != Shown(z)) {
    return platform::Clock::Later(clock.fixedTimeMicros(), platform::Clock::kFixedStepMicros);
  }
  if (steps > 1e9) return platform::Clock::kNever;
  return platform::Clock::Later(clock.fixedTimeMicros(),
                                static_cast<std::int64_t>(steps) * platform::Clock::kFixedStepMicros);
}
