#include "shell/ElementoGiratorio.h"

#include "platform/clock.h"
#include "platform/scene.h"

void ElementoGiratorio::FixedUpdate() {
  z += time().deltaTime() * rotationSpeed;
  gameObject()->localEulerAngles = platform::Vec3{0, 0, z};
  if (rotationSpeed != 0) scene().Touch();
}
