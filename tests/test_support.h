#pragma once
// Helpers shared by the tests: a random source that records its draws, and a temp directory.
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/random.h"

namespace testing_support {

// Returns scripted values (or the lowest value of the range once the script runs out) and
// records every range it was asked for.
class ScriptedRandom : public platform::RandomSource {
 public:
  explicit ScriptedRandom(std::deque<int> script = {}) : script_(std::move(script)) {}
  int Range(int a, int b) override {
    calls.emplace_back(a, b);
    if (script_.empty()) return a;
    const int v = script_.front();
    script_.pop_front();
    return v;
  }
  std::vector<std::pair<int, int>> calls;

 private:
  std::deque<int> script_;
};

// 127.A.B.host, with A.B taken from this process's id (ids stay below 32768 here), so that test
// processes running at the same time, this project's or another's, never share an address.
inline std::string ProcessSubnet() {
  const auto pid = static_cast<unsigned>(getpid()) & 0x7fffu;
  return "127." + std::to_string(1 + (pid >> 8)) + "." + std::to_string(pid & 0xffu) + ".";
}
inline std::string PhoneAddress(int host) { return ProcessSubnet() + std::to_string(host); }

class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "loteria-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
