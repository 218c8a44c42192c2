#pragma once
// What the network benchmarks share: this process's own loopback addresses and a game on real
// UDP at one of them.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "net/Discovery.h"
#include "scene/Game.h"

namespace bench_support {

// This process's own /24 inside 127.0.0.0/8 (as the tests pick theirs).
inline std::string Address(int host) {
  const auto pid = static_cast<unsigned>(getpid()) & 0x7fffu;
  return "127." + std::to_string(1 + (pid >> 8)) + "." + std::to_string(pid & 0xffu) + "." +
         std::to_string(host);
}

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
