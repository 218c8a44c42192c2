// The tests' main: the real sockets are held to loopback before any test runs, so no test can
// send a datagram to, or listen on, an address outside 127.0.0.0/8, nor scan from an address it
// did not pin. The games that tests start as processes inherit it, and the Spanish the tests
// expect, whatever the machine's locale.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/network.h"

int main(int argc, char** argv) {
  platform::LoopbackGuard::Enable();
  setenv("LOTERIA_LOOPBACK_ONLY", "1", 1);  // and every game a test starts as a process
  setenv("LANGUAGE", "es", 1);  // every game starts in Spanish unless a test asks for English
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
