// Speed of the network layer, on loopback only: a whole room scan against a bare loop of the
// same socket calls, the delay from a datagram's arrival to its handler, how many datagrams a
// second the receiving side decodes and queues on one core, and the decoder against a bare read
// of the same bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "net/Discovery.h"
#include "platform/network.h"
#include "platform/osc.h"
#include "platform/osc_transport.h"
#include "bench_support.h"
#include "scene/Game.h"

namespace {

using bench_support::PhoneAddress;
using bench_support::DiscoveryOf;
using bench_support::RealGame;

// One scan from .23: 253 queries, each with its own socket.
void BM_Scan(benchmark::State& state) {
  scene::Game game = RealGame(PhoneAddress(23));
  Discovery& d = DiscoveryOf(game);
  for (auto _ : state) d.DiscoverServers();
  state.SetItemsProcessed(state.iterations() * 253);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

// The same socket calls with nothing around them: socket, two options, bind, send, close.
void BareLoop(const std::string& from, const std::string& prefix, const std::vector<char>& bytes) {
  in_addr local{};
  inet_pton(AF_INET, from.c_str(), &local);
  for (int i = 1; i <= 254; ++i) {
    const std::string to = prefix + std::to_string(i);
    if (to == from) continue;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    const int df = IP_PMTUDISC_DO;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, IPPROTO_IP, IP_MTU_DISCOVER, &df, sizeof df);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = local;
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    inet_pton(AF_INET, to.c_str(), &sa.sin_addr);
    sa.sin_port = htons(7000);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::close(fd);
  }
}

void BM_BareSocketLoop(benchmark::State& state) {
  const std::string from = PhoneAddress(23);
  const std::string prefix = from.substr(0, from.rfind('.') + 1);
  ToFrom q(prefix + "1", from);
  q.clientName = "Nemi";
  const std::vector<char> bytes =
      platform::osc::Encode({Discovery::IS_SERVER_QUERY, {{'s', tofrom::ToJson(q)}}, {}});
  for (auto _ : state) BareLoop(from, prefix, bytes);
  state.SetItemsProcessed(state.iterations() * 253);
}
BENCHMARK(BM_BareSocketLoop)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so that the ratio compares like with like.
void BM_ScanOverBareLoop(benchmark::State& state) {
  scene::Game game = RealGame(PhoneAddress(24));
  Discovery& d = DiscoveryOf(game);
  const std::string from = PhoneAddress(24);
  const std::string prefix = from.substr(0, from.rfind('.') + 1);
  const std::vector<char> bytes = platform::osc::Encode(
      {Discovery::IS_SERVER_QUERY, {{'s', tofrom::ToJson(ToFrom(prefix + "1", from))}}, {}});
  double scan = 0;
  double bare = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    d.DiscoverServers();
    auto t1 = std::chrono::steady_clock::now();
    BareLoop(from, prefix, bytes);
    auto t2 = std::chrono::steady_clock::now();
    scan += std::chrono::duration<double>(t1 - t0).count();
    bare += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["scan_ms"] = 1000 * scan / static_cast<double>(state.iterations());
  state.counters["bare_ms"] = 1000 * bare / static_cast<double>(state.iterations());
  state.counters["ratio"] = scan / bare;
}
BENCHMARK(BM_ScanOverBareLoop)->Unit(benchmark::kMillisecond);

// A query arrives (the receiving thread has queued it); the very next frame answers it.
void BM_DatagramToHandler(benchmark::State& state) {
  scene::Game game = RealGame(PhoneAddress(30));
  Discovery& d = DiscoveryOf(game);
  platform::UdpNetwork peer;
  const std::string from = PhoneAddress(31);
  const std::vector<char> query = platform::osc::Encode(
      {Discovery::IS_SERVER_QUERY, {{'s', tofrom::ToJson(ToFrom(PhoneAddress(30), from))}}, {}});
  d.IsServing = false;  // handled, not answered: no log line, no answer to a missing peer
  int queries = 0;
  d.Receiver->Bind(Discovery::IS_SERVER_QUERY, [&](const platform::osc::Message&) { ++queries; });
  std::int64_t inFirstFrame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int before = queries;
    peer.Send(from, PhoneAddress(30), 7000, query);
    while (d.Receiver->queued() == 0) std::this_thread::yield();
    state.ResumeTiming();
    game.engine->Frame(1.0 / 60);
    inFirstFrame += queries == before + 1;
  }
  state.counters["handled_in_next_frame"] =
      static_cast<double>(inFirstFrame) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DatagramToHandler)->Unit(benchmark::kMicrosecond);

// The receiving thread's work for one query: OSC decode and queue under the lock.
void BM_ReceiverDecode(benchmark::State& state) {
  scene::GameOptions o;
  o.prefsPath = std::filesystem::temp_directory_path() / "loteria-bench-decode.json";
  o.ip = "127.0.0.1";
  o.network = std::make_shared<platform::MemoryNetwork>();
  scene::Game game = scene::MakeGame(o);
  platform::OscReceiver& receiver = *DiscoveryOf(game).Receiver;
  ToFrom q("192.168.1.40", "192.168.1.23");
  q.clientName = "José";
  const std::vector<char> bytes =
      platform::osc::Encode({"/not/bound", {{'s', tofrom::ToJson(q)}}, {}});
  std::size_t n = 0;
  for (auto _ : state) {
    receiver.Receive("192.168.1.23", bytes.data(), bytes.size());
    if (++n % 4000 == 0) {
      state.PauseTiming();
      receiver.Drain();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReceiverDecode);

// One query's datagram read by the decoder alone: liblo's checks of every string and size.
void BM_DecodeQuery(benchmark::State& state) {
  ToFrom q("192.168.1.40", "192.168.1.23");
  q.clientName = "José";
  const std::vector<char> bytes =
      platform::osc::Encode({Discovery::IS_SERVER_QUERY, {{'s', tofrom::ToJson(q)}}, {}});
  std::vector<platform::osc::Message> read;
  for (auto _ : state) {
    read.clear();
    benchmark::DoNotOptimize(platform::osc::Decode(bytes.data(), bytes.size(), read));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeQuery);

// The least that reading the same datagram needs: the address, ",s" and the text, each found
// within the bytes there are, and the two texts copied out.
bool BareRead(const char* data, std::size_t size, std::string& address, std::string& text) {
  auto padded = [&](std::size_t at, std::size_t& end) {
    const void* zero = std::memchr(data + at, '\0', size - at);
    if (zero == nullptr) return false;
    const auto length = static_cast<std::size_t>(static_cast<const char*>(zero) - (data + at));
    end = at + length + 4 - length % 4;
    return end <= size;
  };
  std::size_t tags = 0, args = 0, end = 0;
  if (size % 4 != 0 || !padded(0, tags) || !padded(tags, args) || data[tags] != ',' ||
      data[tags + 1] != 's' || !padded(args, end)) {
    return false;
  }
  address.assign(data, std::strlen(data));
  text.assign(data + args, std::strlen(data + args));
  return true;
}

void BM_BareDecodeQuery(benchmark::State& state) {
  ToFrom q("192.168.1.40", "192.168.1.23");
  q.clientName = "José";
  const std::vector<char> bytes =
      platform::osc::Encode({Discovery::IS_SERVER_QUERY, {{'s', tofrom::ToJson(q)}}, {}});
  std::string address, text;
  for (auto _ : state) benchmark::DoNotOptimize(BareRead(bytes.data(), bytes.size(), address, text));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareDecodeQuery);

// Writing one query's record (each of a scan's 253 queries is written afresh).
void BM_WriteRecord(benchmark::State& state) {
  ToFrom q("192.168.1.40", "192.168.1.23");
  q.clientName = "José";
  for (auto _ : state) benchmark::DoNotOptimize(tofrom::ToJson(q));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteRecord);

// The main loop's read of the record (JSON) for one message.
void BM_ReadRecord(benchmark::State& state) {
  ToFrom q("192.168.1.40", "192.168.1.23");
  q.clientName = "José";
  q.playedCards = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  const std::string json = tofrom::ToJson(q);
  for (auto _ : state) benchmark::DoNotOptimize(tofrom::ReadToFrom(json));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadRecord);

}  // namespace
