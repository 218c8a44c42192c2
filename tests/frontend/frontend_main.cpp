// The front-end tests' main: they draw into off-screen surfaces and play no sound device, and
// like every test they send and listen on 127.0.0.0/8 only (and so does anything they start).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/network.h"

int main(int argc, char** argv) {
  platform::LoopbackGuard::Enable();
  setenv("LOTERIA_LOOPBACK_ONLY", "1", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
