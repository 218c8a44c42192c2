// The real sockets, on loopback only: the loopback guard, the receiver and its queue under
// hostile input, interop with another OSC implementation (Debian's liblo tools), and the
// headless game answering a query from another process.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/Discovery.h"
#include "net_support.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/osc.h"
#include "platform/osc_transport.h"
#include "platform/parse.h"
#include "scene/Game.h"
#include "test_support.h"

namespace {

using testing_support::PhoneAddress;

// A peer on a loopback address of its own: it sends from there and collects what reaches its
// port 7000.
class Peer {
 public:
  explicit Peer(std::string ip) : ip_(std::move(ip)) {
    listener_ = net_.Listen(ip_, 7000, [this](const std::string& from, const char* d, std::size_t n) {
      std::vector<platform::osc::Message> m;
      if (!platform::osc::Decode(d, n, m)) return;
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& one : m) {
        one.source = from;
        got_.push_back(std::move(one));
      }
    });
  }
  bool listening() const { return listener_ != nullptr; }
  void Send(const std::string& to, const std::string& address, const std::string& text) {
    net_.Send(ip_, to, 7000, platform::osc::Encode({address, {{'s', text}}, {}}));
  }
  void SendBytes(const std::string& to, const std::vector<char>& bytes) {
    net_.Send(ip_, to, 7000, bytes);
  }
  std::vector<platform::osc::Message> Got() {
    std::lock_guard<std::mutex> lock(mutex_);
    return got_;
  }

 private:
  std::string ip_;
  platform::UdpNetwork net_;
  std::mutex mutex_;
  std::vector<platform::osc::Message> got_;
  std::unique_ptr<platform::Listener> listener_;  // last: its thread stops first
};

// Real I/O takes real time: run frames until `done` holds, for at most a minute (a safety net on a
// loaded machine, not a measure: loopback datagrams come in microseconds).
template <class F>
bool FramesUntil(platform::Engine& engine, F done, double seconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    engine.Frame(1.0 / 60);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

scene::Game RealGame(const std::string& ip, const testing_support::TempDir& dir) {
  scene::GameOptions o;
  o.prefsPath = dir.path() / "prefs.json";
  o.seed = 1;
  o.ip = ip;
  o.assetsDir = std::filesystem::path(LOTERIA_SOURCE_DIR) / "assets";
  return scene::MakeGame(o);  // real UDP
}

std::string Query(const std::string& from, const std::string& to) {
  ToFrom q(to, from);
  q.clientName = "Peer";
  return tofrom::ToJson(q);
}

TEST(Ipv4Number, AddressesSortAsNumbersAndWhatIsNoAddressIsNothing) {
  const struct {
    const char* text;
    std::optional<std::uint32_t> number;
  } cases[] = {{"127.0.0.9", 0x7f000009u},  {"127.0.0.10", 0x7f00000au},
               {"192.168.1.254", 0xc0a801feu}, {"0.0.0.0", 0u},
               {"255.255.255.255", 0xffffffffu}, {"", std::nullopt},
               {"127.0.0", std::nullopt},     {"127.0.0.256", std::nullopt},
               {"localhost", std::nullopt},   {"127.0.0.1 ", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(platform::Ipv4Number(c.text), c.number) << c.text;
}

TEST(LoopbackGuard, NothingLeavesOrListensOutsideLoopback) {
  ASSERT_TRUE(platform::LoopbackGuard::Enabled());
  platform::UdpNetwork net;
  platform::log::Capture log;
  const std::vector<char> bytes = platform::osc::Encode({"/x", {{'s', "{}"}}, {}});
  EXPECT_FALSE(net.Send("", "10.0.0.7", 7000, bytes));
  EXPECT_FALSE(net.Send("", "192.168.1.1", 7000, bytes));
  EXPECT_FALSE(net.Send("", "255.255.255.255", 7000, bytes));
  EXPECT_FALSE(net.Send("", "0.0.0.0", 7000, bytes));
  EXPECT_FALSE(net.Send("192.168.1.23", PhoneAddress(9), 7000, bytes));  // bound outside
  EXPECT_FALSE(net.Send("", "not an address", 7000, bytes));
  EXPECT_EQ(net.Listen("", 7000, {}), nullptr);  // every address: outside included
  EXPECT_EQ(net.Listen("0.0.0.0", 7000, {}), nullptr);
  EXPECT_EQ(net.Listen("192.168.1.23", 7000, {}), nullptr);
  EXPECT_EQ(log.Lines().size(), 9u);
  EXPECT_TRUE(log.Contains("Loopback-only: refused a datagram from any to 10.0.0.7"));
  EXPECT_TRUE(log.Contains("Loopback-only: refused to receive on *:7000"));

  EXPECT_TRUE(platform::LoopbackGuard::IsLoopback("127.255.0.1"));
  EXPECT_FALSE(platform::LoopbackGuard::IsLoopback("128.0.0.1"));
  EXPECT_FALSE(platform::LoopbackGuard::IsLoopback("127.0.0"));
  EXPECT_TRUE(net.MayScanFrom(PhoneAddress(3), true));
  EXPECT_FALSE(net.MayScanFrom(PhoneAddress(3), false));
  EXPECT_FALSE(net.MayScanFrom("192.168.1.23", true));
}

TEST(LoopbackGuard, AGameWhoseAddressIsNotPinnedNeitherListensNorScans) {
  testing_support::TempDir dir;
  platform::log::Capture log;
  scene::Game game = RealGame("", dir);
  Discovery& d = *game.engine->scene().FindComponent<Discovery>("discovery");
  EXPECT_FALSE(d.Receiver->listening());
  EXPECT_TRUE(log.Contains("Loopback-only: refused to receive on *:7000"));

  // Whatever it detected (say its LAN address), and even a loopback one: no scan goes out.
  for (const char* detected : {"192.168.1.23", "127.0.0.1"}) {
    d.localIP = detected;
    d.GetIPPrefix();
    log.Clear();
    d.DiscoverServers();
    EXPECT_TRUE(log.Contains(std::string("Loopback-only: no scan from the unpinned address ") +
                             detected));
    EXPECT_EQ(log.Lines().size(), 1u) << log.Lines().back();
  }
}

// A real game on its own loopback address, and a peer on another that asks it for its room.
struct RealUdp : ::testing::Test {
  testing_support::TempDir dir;
  const std::string host = PhoneAddress(5);
  const std::string peerIp = PhoneAddress(9);
  Peer peer{peerIp};
  scene::Game game = RealGame(host, dir);
  platform::Engine& engine = *game.engine;

  // The room answers the peer has had so far.
  std::size_t answers() {
    std::size_t n = 0;
    for (const auto& m : peer.Got()) n += m.address == Discovery::CLIENT_SERVER_ON;
    return n;
  }
};

TEST_F(RealUdp, AGameAnswersAQueryAndReadsAHostileStreamWithoutGrowing) {
  ASSERT_TRUE(peer.listening());
  Discovery& d = *engine.scene().FindComponent<Discovery>("discovery");
  ASSERT_TRUE(d.Receiver->listening());
  EXPECT_EQ(d.localIP, host);

  peer.Send(host, Discovery::IS_SERVER_QUERY, Query(peerIp, host));
  ASSERT_TRUE(FramesUntil(engine, [&] { return answers() == 1; }));
  const platform::osc::Message answer = peer.Got().back();
  EXPECT_EQ(answer.source, host);  // sent from the game's own address
  const std::optional<ToFrom> room = tofrom::ReadToFrom(*answer.FirstText());
  ASSERT_TRUE(room);
  EXPECT_EQ(room->serverName, "Nemi Room");
  EXPECT_EQ(room->client, peerIp);
  EXPECT_EQ(room->server, host);

  // Truncated, misaligned, oversized, garbage, bundled and deeply nested datagrams, then a
  // flood of 100,000 of them.
  const std::vector<char> good = platform::osc::Encode({"/server/query", {{'s', Query(peerIp, host)}}, {}});
  std::vector<std::vector<char>> hostile = {
      {good.begin(), good.begin() + 12},
      {good.begin(), good.end() - 3},
      std::vector<char>(60000, '\xff'),
      platform::osc::Encode({"/server/query", {{'s', "{\"a\":" + std::string(30000, '[') + "}"}}, {}}),
      platform::osc::Encode({"/server/query", {{'s', std::string(60000, 'x')}}, {}}),
      platform::osc::Encode({"/SERVER/QUERY", {{'s', Query(peerIp, host)}}, {}}),
  };
  // Bundles: one around a message nothing binds, and one nested past what is read.
  auto bundle = [](const std::vector<char>& inner) {
    std::vector<char> b = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0', 0, 0, 0, 0, 0, 0, 0, 1};
    const auto n = static_cast<std::uint32_t>(inner.size());
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<char>(n >> shift));
    b.insert(b.end(), inner.begin(), inner.end());
    return b;
  };
  hostile.push_back(bundle(hostile.back()));
  std::vector<char> deep = hostile.back();
  for (int i = 0; i < 50; ++i) deep = bundle(deep);
  hostile.push_back(deep);
  platform::log::Capture log;
  for (int i = 0; i < 100000; ++i) peer.SendBytes(host, hostile[i % hostile.size()]);
  // The game keeps running and answers the next good query. (The kernel may drop datagrams
  // while the socket's buffer is full, so the peer asks again, as a scan would.)
  int frames = 0;
  EXPECT_TRUE(FramesUntil(
      engine,
      [&] {
        if (frames++ % 30 == 0) peer.Send(host, Discovery::IS_SERVER_QUERY, Query(peerIp, host));
        return answers() >= 2;
      },
      60));
  EXPECT_TRUE(log.Contains("datagrams that are not OSC packets dropped"));
  // The drops are reported by the frame, a line or a few, not one per datagram.
  EXPECT_LT(log.Lines().size(), 5000u);

  // A restart closes the socket and the new scene opens it again on the same address.
  engine.RequestReload();
  engine.Frame(1.0 / 60);
  EXPECT_TRUE(engine.scene().FindComponent<Discovery>("discovery")->Receiver->listening());
}

std::vector<char> FromHex(std::string_view hex) {
  std::vector<char> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// A bundle of `count` copies of `message`.
std::vector<char> Bundle(const std::vector<char>& message, int count) {
  std::vector<char> b = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0', 0, 0, 0, 0, 0, 0, 0, 1};
  const auto n = static_cast<std::uint32_t>(message.size());
  for (int i = 0; i < count; ++i) {
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<char>(n >> shift));
    b.insert(b.end(), message.begin(), message.end());
  }
  return b;
}

// Real I/O takes real time: waits until the receiver has read what was sent to it, for at most
// ten seconds (a safety net, not a measure).
bool UntilQueued(const platform::OscReceiver& receiver, std::size_t n) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (receiver.queued() < n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The receiving thread wakes a loop sleeping between frames as soon as a datagram is queued,
// once for each, and not at all for bytes that are no OSC packet.
TEST_F(RealUdp, AQueuedDatagramWakesTheSleepingLoopFromTheReceivingThread) {
  std::mutex mutex;
  std::condition_variable woke;
  int wakes = 0;
  engine.wakeUp()->Set([&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++wakes;
    woke.notify_all();
  });
  auto waitFor = [&](int count) {  // a safety net, not a measure: loopback takes microseconds
    std::unique_lock<std::mutex> lock(mutex);
    return woke.wait_for(lock, std::chrono::seconds(30), [&] { return wakes >= count; });
  };
  peer.SendBytes(host, std::vector<char>(64, '\x7f'));  // not OSC: dropped, wakes nobody
  peer.Send(host, Discovery::IS_SERVER_QUERY, Query(peerIp, host));
  ASSERT_TRUE(waitFor(1));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(wakes, 1);
  }
  EXPECT_EQ(engine.NextDeadlineMicros(), engine.clock().timeMicros()) << "the query is due now";
  engine.Frame(1.0 / 60);
  ASSERT_TRUE(FramesUntil(engine, [&] { return answers() == 1; }));
  engine.wakeUp()->Set(nullptr);
}

TEST_F(RealUdp, TheDatagramsThatKilledOrDeafenedAGameAreDroppedAndItAnswersAfterEach) {
  ASSERT_TRUE(peer.listening());
  platform::log::Capture log;
  std::size_t answered = 0;
  for (const char* killer : {"2f7800002c626200fffffff0", "2f6d00002c62969696969600",
                             "2362756e646c65000000000000000000fffffffc"}) {
    SCOPED_TRACE(killer);
    peer.SendBytes(host, FromHex(killer));
    int frames = 0;
    ASSERT_TRUE(FramesUntil(engine, [&] {
      if (frames++ % 30 == 0) peer.Send(host, Discovery::IS_SERVER_QUERY, Query(peerIp, host));
      return answers() > answered;
    }));
    answered = answers();
  }
  // The drops after the first are summed for a second of game time.
  for (int i = 0; i < 70; ++i) engine.Frame(1.0 / 60);
  EXPECT_TRUE(log.Contains("datagrams that are not OSC packets dropped, from " + peerIp +
                           " (the last: an argument that runs past the message)"));
  EXPECT_TRUE(log.Contains("(the last: a bundle element larger than what is left of its bundle)"));
}

TEST_F(RealUdp, AQueryEveryThirtyMillisecondsIsAnsweredWhileAStarvingBundleComesEveryFrame) {
  Peer flooder(PhoneAddress(10));
  ASSERT_TRUE(peer.listening() && flooder.listening());
  const platform::OscReceiver& receiver =
      *engine.scene().FindComponent<Discovery>("discovery")->Receiver;
  // 5,000 empty messages in one 60 KB datagram, and 64 queries in the name of another phone.
  const std::vector<char> starving = Bundle(platform::osc::Encode({"/x", {}, {}}), 5000);
  ASSERT_GT(starving.size(), 60000u);
  const std::vector<char> spoofed = Bundle(
      platform::osc::Encode(
          {Discovery::IS_SERVER_QUERY, {{'s', Query(PhoneAddress(7), host)}}, {}}),
      64);
  platform::log::Capture log;
  const double frame = 1.0 / 60;
  std::size_t asked = 0;
  int frames = 0;
  for (double now = 0; asked < 100; now += frame, ++frames) {
    flooder.SendBytes(host, starving);
    flooder.SendBytes(host, spoofed);
    std::size_t expected = 64;
    if (now >= static_cast<double>(asked) * 0.030) {
      peer.Send(host, Discovery::IS_SERVER_QUERY, Query(peerIp, host));
      ++asked;
      ++expected;
    }
    UntilQueued(receiver, expected);
    engine.Frame(frame);
  }
  FramesUntil(engine, [&] { return answers() >= asked; }, 10);
  RecordProperty("answered", static_cast<int>(answers()));
  EXPECT_GE(answers(), 95u);
  // A line or two a frame for the flood, not one a datagram or a message.
  EXPECT_LE(log.Lines().size(), static_cast<std::size_t>(3 * frames + 200));
}

TEST(OscReceiverQueue, AFloodIsBoundedAndReportedOnceABurst) {
  testing_support::Lan lan;
  testing_support::Phone& phone = lan.Add(PhoneAddress(4));
  platform::OscReceiver& receiver = *phone.discovery().Receiver;
  const std::vector<char> good =
      platform::osc::Encode({"/nobody/listens", {{'s', "{}"}}, {}});
  int handled = 0;
  receiver.Bind("/nobody/listens", [&](const platform::osc::Message&) { ++handled; });
  platform::log::Capture log;
  for (int i = 0; i < 100000; ++i) receiver.Receive(PhoneAddress(9), good.data(), good.size());
  lan.Step();
  EXPECT_EQ(handled, static_cast<int>(platform::OscReceiver::kMaxQueuedMessages));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"OSC receiver queue full: " +
                                                  std::to_string(100000 - handled) +
                                                  " messages dropped, from " + PhoneAddress(9) +
                                                  ", over its share of the frame"});
  // After the burst the next message is handled as usual, without a report.
  log.Clear();
  receiver.Receive(PhoneAddress(9), good.data(), good.size());
  lan.Step();
  EXPECT_EQ(handled, static_cast<int>(platform::OscReceiver::kMaxQueuedMessages) + 1);
  EXPECT_TRUE(log.Lines().empty());

  // Large datagrams are bounded by their bytes as well.
  const std::vector<char> big =
      platform::osc::Encode({"/nobody/listens", {{'s', std::string(60000, 'x')}}, {}});
  handled = 0;
  for (int i = 0; i < 1000; ++i) receiver.Receive(PhoneAddress(9), big.data(), big.size());
  lan.Step();
  EXPECT_EQ(handled, static_cast<int>(platform::OscReceiver::kMaxQueuedBytes / big.size()));
}

TEST(OscReceiverQueue, EverySenderGetsItsShareOfAFrameWhateverAnotherSends) {
  testing_support::Lan lan;
  testing_support::Phone& phone = lan.Add(PhoneAddress(4));
  platform::OscReceiver& receiver = *phone.discovery().Receiver;
  std::map<std::string, int> handled;
  std::vector<std::string> order;
  for (const char* address : {"/flood", "/query"}) {
    receiver.Bind(address, [&](const platform::osc::Message& m) {
      ++handled[m.source];
      if (m.source != PhoneAddress(9)) order.push_back(m.source + " " + *m.FirstText());
    });
  }
  const std::vector<char> flood =
      Bundle(platform::osc::Encode({"/flood", {{'s', std::string(900, 'x')}}, {}}), 64);
  auto query = [&](int from, int n) {
    const auto q = platform::osc::Encode({"/query", {{'s', std::to_string(n)}}, {}});
    receiver.Receive(PhoneAddress(from), q.data(), q.size());
  };
  platform::log::Capture log;
  // Before, amid and after a flood that alone would fill the frame ten times over.
  query(5, 1);
  for (int i = 0; i < 640; ++i) {
    receiver.Receive(PhoneAddress(9), flood.data(), flood.size());
    if (i == 300) query(6, 2);
  }
  for (int n = 3; n < 13; ++n) query(5, n);
  lan.Step();
  EXPECT_EQ(handled[PhoneAddress(5)], 11);
  EXPECT_EQ(handled[PhoneAddress(6)], 1);
  // Each message is charged its own bytes (a slot at least), not its datagram's.
  const int floodHeld = static_cast<int>(platform::OscReceiver::kMaxQueuedMessages) - 12;
  EXPECT_EQ(handled[PhoneAddress(9)], floodHeld);
  // In the order they came.
  EXPECT_EQ(order.front(), PhoneAddress(5) + " 1");
  EXPECT_EQ(order[1], PhoneAddress(6) + " 2");
  EXPECT_EQ(order.back(), PhoneAddress(5) + " 12");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"OSC receiver queue full: " +
                                                  std::to_string(640 * 64 - floodHeld) +
                                                  " messages dropped, from " + PhoneAddress(9) +
                                                  ", over its share of the frame"});

  // Many senders at once share the frame evenly, and their drops take a line or a few.
  handled.clear();
  log.Clear();
  for (int round = 0; round < 4; ++round) {
    for (int from = 10; from < 210; ++from) {
      receiver.Receive(PhoneAddress(from), flood.data(), flood.size());
    }
  }
  lan.Step();
  for (int from = 10; from < 210; ++from) {
    EXPECT_NEAR(handled[PhoneAddress(from)], 4096 / 200, 1) << from;
  }
  lan.RunFor(1);  // drops within a second of the last lines are written when it has passed
  EXPECT_LE(log.Lines().size(), platform::log::DropTally::kMaxSenders + 1);
  EXPECT_TRUE(log.Contains("messages dropped, from other senders, over its share of the frame"));
}

TEST(OscReceiverQueue, AHandlerThatReceivesOrDrainsAgainIsServedInTurn) {
  testing_support::Lan lan;
  testing_support::Phone& phone = lan.Add(PhoneAddress(4));
  platform::OscReceiver& receiver = *phone.discovery().Receiver;
  const std::vector<char> again = platform::osc::Encode({"/again", {{'s', "x"}}, {}});
  std::vector<std::string> seen;
  receiver.Bind("/again", [&](const platform::osc::Message& m) {
    seen.push_back(m.source);
    if (seen.size() == 1) {
      receiver.Receive(PhoneAddress(6), again.data(), again.size());  // waits for the next frame
      receiver.Receive(PhoneAddress(7), again.data(), again.size());
      receiver.Drain();  // or is handled now, inside this one
    }
  });
  receiver.Receive(PhoneAddress(5), again.data(), again.size());
  lan.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{PhoneAddress(5), PhoneAddress(6), PhoneAddress(7)}));
  EXPECT_EQ(receiver.queued(), 0u);
}

TEST(OscReceiverQueue, HandlersDropsAreOneLineASecondForEachSenderAndKind) {
  testing_support::Lan lan;
  testing_support::Phone& host = lan.Add(PhoneAddress(4));
  platform::log::Capture log;
  // 1,000 queries a frame whose records name another phone than their sender, and a text that
  // is no record from each of two senders, for 150 frames (2.5 s), then a quiet second.
  const std::vector<char> spoofed = platform::osc::Encode(
      {Discovery::IS_SERVER_QUERY, {{'s', Query(PhoneAddress(7), host.ip)}}, {}});
  const std::vector<char> notJson =
      platform::osc::Encode({Discovery::IS_SERVER_QUERY, {{'s', "not json"}}, {}});
  platform::OscReceiver& receiver = *host.discovery().Receiver;
  constexpr int kFrames = 150;
  for (int frame = 0; frame < kFrames; ++frame) {
    for (int i = 0; i < 1000; ++i) receiver.Receive(PhoneAddress(9), spoofed.data(), spoofed.size());
    receiver.Receive(PhoneAddress(9), notJson.data(), notJson.size());
    receiver.Receive(PhoneAddress(8), notJson.data(), notJson.size());
    lan.Step();
  }
  lan.RunFor(1.1);
  const std::vector<std::string> lines = log.Lines();
  // The first frame's drops at once, one line each.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Dropped /server/query from " + PhoneAddress(8) +
                          ": its argument is not a JSON record");
  EXPECT_EQ(lines[1], "Dropped /server/query from " + PhoneAddress(9) +
                          " 1000 times in the last second: it names " + PhoneAddress(7) +
                          " (the last of them)");
  EXPECT_EQ(lines[2], "Dropped /server/query from " + PhoneAddress(9) +
                          ": its argument is not a JSON record");
  // Then a line a second for each sender and kind, which together count every drop.
  const struct {
    std::string start, end;
    int total;
  } kinds[] = {
      {"Dropped /server/query from " + PhoneAddress(8), ": its argument is not a JSON record",
       kFrames},
      {"Dropped /server/query from " + PhoneAddress(9),
       ": it names " + PhoneAddress(7) + " (the last of them)", 1000 * kFrames},
      {"Dropped /server/query from " + PhoneAddress(9), ": its argument is not a JSON record",
       kFrames}};
  for (const auto& kind : kinds) {
    int lineCount = 0;
    int counted = 0;
    for (const std::string& line : lines) {
      if (line.rfind(kind.start, 0) != 0 || line.size() < kind.end.size() ||
          line.compare(line.size() - kind.end.size(), kind.end.size(), kind.end) != 0) {
        continue;
      }
      ++lineCount;
      const std::string middle =
          line.substr(kind.start.size(), line.size() - kind.start.size() - kind.end.size());
      counted += middle.empty() ? 1 : std::stoi(middle);
    }
    EXPECT_EQ(counted, kind.total) << kind.start << kind.end;
    EXPECT_LE(lineCount, 4) << "a line a second over 2.5 s, the first at once";
  }
  EXPECT_LE(lines.size(), 3u * 4);
}

// ---- Interop with liblo's oscsend and oscdump ------------------------------------------------

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(OscInterop, OscsendReachesOurHandlers) {
  if (!Have("oscsend")) GTEST_SKIP() << "liblo-tools is not installed";
  testing_support::TempDir dir;
  const std::string host = PhoneAddress(6);
  scene::Game game = RealGame(host, dir);
  Discovery& d = *game.engine->scene().FindComponent<Discovery>("discovery");
  int joins = 0;
  d.OnClientsUpdate.AddListener([&] { ++joins; });

  // oscsend's datagrams leave from 127.0.0.1, so its record names that address.
  ToFrom r("127.0.0.1", "127.0.0.1");
  r.clientName = "liblo";
  const std::string command = "oscsend " + host + " 7000 /server/join s '" + tofrom::ToJson(r) + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  ASSERT_TRUE(FramesUntil(*game.engine, [&] { return joins > 0; }));
  ASSERT_EQ(d.clients.size(), 1u);
  EXPECT_EQ(d.clients[0].clientName, "liblo");
}

TEST(OscInterop, OscdumpReadsOurDatagramsAsOscMessages) {
  if (!Have("oscdump")) GTEST_SKIP() << "liblo-tools is not installed";
  // oscdump listens on every address of one port; a port of this process's own, not 7000,
  // keeps it clear of the games of other test runs. The bytes are those our sender produces.
  testing_support::Lan lan;
  testing_support::Phone& phone = lan.Add(PhoneAddress(7));
  phone.discovery().DiscoverServers();
  const auto queries = lan.SentTo(Discovery::IS_SERVER_QUERY);
  ASSERT_FALSE(queries.empty());
  const std::vector<char> datagram = lan.network->sent.front().bytes;

  const int port = 20000 + static_cast<int>(getpid() % 20000);
  testing_support::TempDir dir;
  const std::string out = (dir.path() / "dump.txt").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    execlp("oscdump", "oscdump", "-L", std::to_string(port).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  platform::UdpNetwork net;
  std::string text;
  const std::string json = *queries.front().message.FirstText();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (text.find(json) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    net.Send(PhoneAddress(7), PhoneAddress(8), static_cast<std::uint16_t>(port), datagram);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::FILE* f = std::fopen(out.c_str(), "r");
    text.clear();
    if (f != nullptr) {
      char buf[4096];
      std::size_t n = 0;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  // One line a message: the address, the type tags without their comma, the text.
  EXPECT_NE(text.find("/server/query s \"" + json + "\""), std::string::npos) << text;
}

// ---- The headless game as a process ----------------------------------------------------------

TEST(HeadlessNetwork, TheGameServesFromTheStartAndDumpsItsNetworkState) {
  const std::string binary = LOTERIA_BINARY;
  if (binary.empty()) GTEST_SKIP() << "the loteria binary is not built here";
  testing_support::TempDir dir;
  const std::string host = PhoneAddress(5);
  const std::string peerIp = PhoneAddress(9);
  Peer peer(peerIp);
  ASSERT_TRUE(peer.listening());

  int in[2];
  int out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const std::string prefs = (dir.path() / "prefs.json").string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(binary.c_str(), binary.c_str(), "--headless", "--ip", host.c_str(), "--prefs",
          prefs.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);

  bool answered = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    peer.Send(host, Discovery::IS_SERVER_QUERY, Query(peerIp, host));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const auto& m : peer.Got()) answered |= m.address == Discovery::CLIENT_SERVER_ON;
  }
  EXPECT_TRUE(answered);

  const std::string commands = "dump discovery\nquit\n";
  ASSERT_EQ(write(in[1], commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
  close(in[1]);
  std::string text;
  char buf[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const std::string& part :
       {std::string("\"localIP\":\"") + host + "\"", std::string("\"IsServing\":true"),
        std::string("\"IsAcceptingClients\":true"), std::string("\"listening\":true"),
        std::string("\"servers\":[]")}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

}  // namespace
