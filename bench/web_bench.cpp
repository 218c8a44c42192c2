// The web table's server on loopback: a message the game sends to 8 phones, from the first Send
// to the last phone's read, beside a bare program doing the same job (8 plain TCP sockets, one
// write each, no WebSocket framing) in the same run; and the server's memory with 200 sockets
// open. Three runs of each; prints the least and the median of the three.
//
//   build/default/bench/loteria_web_bench [ROUNDS]   (default 500; --memory: one memory run)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/network.h"
#include "test_support.h"
#include "web/Server.h"
#include "web_client.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPhones = 8;
const std::string kMessage = R"({"t":"calls","calls":[1,17,33,4,52,9,40,23,11,2,38,45]})";

struct Figures {
  double median = 0;
  double p95 = 0;
};

Figures Summary(std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros[micros.size() * 95 / 100]};
}

web::Options BenchOptions(int host) {
  web::Options o;
  o.address = testing_support::PhoneAddress(host);
  o.port = 0;
  o.roomCode = "ABCD";
  o.limits.maxConnections = 512;
  return o;
}

// Waits (bounded) until the server has told `n` sockets open; their ids in order.
std::vector<web::ConnectionId> Opened(web::Server& server, std::size_t n) {
  std::vector<web::ConnectionId> ids;
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (ids.size() < n && Clock::now() < until) {
    for (const web::Event& e : server.Poll()) {
      if (e.kind == web::Event::kOpened) ids.push_back(e.connection);
    }
    if (ids.size() < n) usleep(1000);
  }
  return ids;
}

Figures ServerBroadcast(int rounds) {
  auto server = web::Listen(BenchOptions(80), [] {});
  if (!server) std::exit(1);
  std::vector<web_client::Socket> phones;
  for (int i = 0; i < kPhones; ++i) phones.push_back(web_client::OpenWebSocket(server->Listening()));
  const std::vector<web::ConnectionId> ids = Opened(*server, kPhones);
  if (ids.size() != kPhones) std::exit(1);
  std::vector<double> micros;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    for (const web::ConnectionId id : ids) server->Send(id, kMessage);
    for (auto& phone : phones) {
      const auto frame = web_client::ReadFrame(phone);
      if (!frame || frame->payload != kMessage) std::exit(1);
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return Summary(micros);
}

// The bare job: a listening socket, 8 connected pairs, the same bytes written once to each.
Figures BareBroadcast(int rounds) {
  const std::string address = testing_support::PhoneAddress(81);
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
  socklen_t length = sizeof sa;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &length) != 0) {
    std::exit(1);
  }
  const std::string listening = address + ":" + std::to_string(ntohs(sa.sin_port));
  std::vector<web_client::Socket> phones;
  std::vector<web_client::Socket> servers;
  const int on = 1;
  for (int i = 0; i < kPhones; ++i) {
    phones.push_back(web_client::Socket::Connect(listening));
    servers.emplace_back(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    ::setsockopt(servers.back().fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  std::vector<double> micros;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    for (auto& s : servers) s.Write(kMessage);
    for (auto& phone : phones) {
      if (phone.ReadExactly(kMessage.size()) != kMessage) std::exit(1);
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ::close(listener);
  return Summary(micros);
}

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The RSS the server grows by with 200 phones connected, each having sent one message (in a
// fresh process: memory freed by an earlier run would be taken again unseen).
double MemoryOf200() {
  auto server = web::Listen(BenchOptions(82), [] {});
  if (!server) std::exit(1);
  const double before = ResidentMiB();
  std::vector<web_client::Socket> phones;
  for (int i = 0; i < 200; ++i) {
    phones.push_back(web_client::OpenWebSocket(server->Listening()));
    phones.back().Write(web_client::Frame(R"({"t":"ready"})"));
  }
  if (Opened(*server, 200).size() != 200) std::exit(1);
  return ResidentMiB() - before;
}

void Print(const char* what, std::vector<double> values, const char* unit) {
  std::sort(values.begin(), values.end());
  std::printf("%-38s min %8.1f  median %8.1f %s\n", what, values.front(), values[values.size() / 2],
              unit);
}

}  // namespace

int main(int argc, char** argv) {
  platform::LoopbackGuard::Enable();
  platform::log::SetSink([](std::string_view) {});
  if (argc > 1 && std::string(argv[1]) == "--memory") {
    std::printf("%f\n", MemoryOf200());
    return 0;
  }
  const int rounds = argc > 1 ? std::max(200, std::atoi(argv[1])) : 500;
  std::vector<double> serverMedian, serverP95, bareMedian, bareP95, memory;
  for (int run = 0; run < 3; ++run) {
    const Figures s = ServerBroadcast(rounds);
    const Figures b = BareBroadcast(rounds);
    serverMedian.push_back(s.median);
    serverP95.push_back(s.p95);
    bareMedian.push_back(b.median);
    bareP95.push_back(b.p95);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    FILE* child = ::popen(("'" + self + "' --memory").c_str(), "r");
    double mib = -1;
    if (child == nullptr || std::fscanf(child, "%lf", &mib) != 1) std::exit(1);
    ::pclose(child);
    memory.push_back(mib);
  }
  std::printf("%d rounds a run, 3 runs, a message of %zu bytes to %d phones\n", rounds,
              kMessage.size(), kPhones);
  Print("server, Send to 8 sockets: median", serverMedian, "us");
  Print("server, Send to 8 sockets: p95", serverP95, "us");
  Print("bare, 8 plain writes: median", bareMedian, "us");
  Print("bare, 8 plain writes: p95", bareP95, "us");
  Print("server RSS with 200 sockets open", memory, "MiB");
  return 0;
}
