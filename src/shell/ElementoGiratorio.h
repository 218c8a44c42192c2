#pragma once
// A decoration that spins without end about the axis out of the screen. Its picture turns in
// steps of kStepDegrees, and only while a player could see it (Scene::Seen): hidden, covered or
// off screen it turns on without touching the scene, and shows its angle again once seen.
#include <cstdint>

#include "platform/object.h"

class ElementoGiratorio : public platform::Component {
 public:
  static constexpr float kStepDegrees = 1.5f;

  float rotationSpeed = 0;  // degrees per second of game time; negative spins the other way

  void FixedUpdate() override;
  // The fixed step at which the picture turns to its next step, while it is seen.
  std::int64_t NextDeadlineMicros() const override;
  // Degrees turned so far, exactly (the picture shows them in whole steps).
  float angle() const { return z; }

 private:
  float z = 0;  // degrees turned so far; never wrapped
};
