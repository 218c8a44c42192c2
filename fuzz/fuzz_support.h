#pragma once
// What every fuzz target shares: the game's log lines go nowhere (a flood of them would be
// most of the work), and the real sockets are held to loopback before anything runs.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/network.h"

namespace fuzzing {

// Does the target's once-only setting up; call it first in LLVMFuzzerTestOneInput.
inline void Quiet() {
  static const bool done = [] {
    platform::LoopbackGuard::Enable();
    platform::log::SetSink([](std::string_view) {});
    return true;
  }();
  (void)done;
}

// A directory of this process's own for files the target writes, removed at exit.
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "loteria-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// A fault in the target's own checks: libFuzzer reports it as a crash, with the input.
[[noreturn]] inline void Broken() { std::abort(); }

}  // namespace fuzzing
