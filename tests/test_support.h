#pragma once
// Helpers shared by the tests: a random source that records its draws, and a temp directory.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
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

// 127.A.B.host, a /24 of this process's own. A.B starts from the process id (ids stay below
// 32768 here) and the process claims it by binding 127.A.B.255:7001, an address no phone uses
// and no scan reaches, for as long as it runs; a /24 already claimed (say by a test run in
// another pid namespace on the same network) is passed over, so that no two test processes
// ever share an address.
inline std::string ProcessSubnet() {
  static const std::string subnet = [] {
    const auto pid = static_cast<unsigned>(getpid()) & 0x7fffu;
    for (unsigned tries = 0; tries < 64; ++tries) {
      const unsigned n = (pid + tries * 7919u) & 0x7fffu;
      const std::string prefix =
          "127." + std::to_string(1 + (n >> 8)) + "." + std::to_string(n & 0xffu) + ".";
      const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in sa{};
      sa.sin_family = AF_INET;
      sa.sin_port = htons(7001);
      inet_pton(AF_INET, (prefix + "255").c_str(), &sa.sin_addr);
      if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        return prefix;  // the socket stays open: the claim lasts as long as the process
      }
      if (fd >= 0) ::close(fd);
    }
    // Nothing could be claimed (loopback sockets unavailable): the id's own /24 it is.
    return "127." + std::to_string(1 + (pid >> 8)) + "." + std::to_string(pid & 0xffu) + ".";
  }();
  return subnet;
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
