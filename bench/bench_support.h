#pragma once
// What the network benchmarks share: this process's own loopback addresses and a game on real
// UDP at one of them.
#include <filesystem>
#include <string>

#include "net/Discovery.h"
#include "scene/Game.h"
#include "test_support.h"

namespace bench_support {

// This process's own /24 inside 127.0.0.0/8, claimed as the tests claim theirs.
using testing_support::PhoneAddress;

inline scene::Game RealGame(const std::string& ip) {
  scene::GameOptions o;
  o.prefsPath = std::filesystem::temp_directory_path() / ("loteria-bench-" + ip + ".json");
  o.seed = 1;
  o.ip = ip;
  return scene::MakeGame(o);
}

inline Discovery& DiscoveryOf(scene::Game& game) {
  return *game.engine->scene().FindComponent<Discovery>("discovery");
}

}  // namespace bench_support
