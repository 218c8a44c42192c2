#pragma once
// A decoration that spins without end about the axis out of the screen.
#include "platform/object.h"

class ElementoGiratorio : public platform::Component {
 public:
  float rotationSpeed = 0;  // degrees per second of game time; negative spins the other way

  void FixedUpdate() override;
  float angle() const { return z; }

 private:
  float z = 0;  // degrees turned so far; never wrapped
};
