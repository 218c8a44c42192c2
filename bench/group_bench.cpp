// Group play over real UDP on loopback, three phones in one process: how long from the host's
// start to the last phone's game screen, and from a call on the host to its display on the other
// phones. Each phone runs 60 frames a second of real time from a phase of its own, as three
// devices would; a message is handled on the receiving phone's first
// frame after it arrives, so the frame rate, not the network, sets these times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "group/GamePlayFriends.h"
#include "group/Lobby.h"
#include "net/Discovery.h"
#include "shell/GameManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;

class Table {
 public:
  Table() {
    for (int k = 0; k < 3; ++k) {
      games_.push_back(bench_support::RealGame(bench_support::PhoneAddress(41 + k)));
      GameManager& gm = Shell(k);
      for (GameManager::DifficultyRow& row : gm.difficultyTable) row.time = 0.5f;  // a card every 2 s
    }
  }

  GameManager& Shell(int k) {
    return *games_[static_cast<std::size_t>(k)].engine->scene().FindComponent<GameManager>(
        "gameManager");
  }
  GamePlayFriends& Friends(int k) {
    return *games_[static_cast<std::size_t>(k)].engine->scene().FindComponent<GamePlayFriends>(
        "gameManager");
  }
  ::Lobby& Rooms(int k) {
    return *games_[static_cast<std::size_t>(k)].engine->scene().FindComponent<::Lobby>(
        "gameManager");
  }
  Discovery& Network(int k) { return bench_support::DiscoveryOf(games_[static_cast<std::size_t>(k)]); }
  void Use(int k) {
    GameManager::instance = &Shell(k);
    Discovery::instance = &Network(k);
  }
  void Frame(int k) {
    Use(k);
    games_[static_cast<std::size_t>(k)].engine->Frame(kFrame);
  }

  // Frames as fast as they go (real sockets still need real time) until `done`.
  template <class F>
  bool Spin(F done, double seconds = 5) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      for (int k = 0; k < 3; ++k) Frame(k);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }

  // Phone 0 hosts; phones 1 and 2 join and get ready.
  bool Lobby() {
    Use(0);
    Rooms(0).newRoomName->SetText("Mesa");
    Rooms(0).maxPlayerConfig = 3;
    Rooms(0).CreateRoom();
    for (int k = 1; k < 3; ++k) {
      Use(k);
      Shell(k).ShowWithFriendsMode();
    }
    const std::string host = Network(0).localIP;
    // The room's row on the room list of phone k, or -1.
    auto row = [&](int k) {
      const std::vector<std::string>& rows = Rooms(k).RoomsShown();
      const auto it = std::find(rows.begin(), rows.end(), host);
      return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
    };
    if (!Spin([&] { return row(1) >= 0 && row(2) >= 0; })) return Failed("the room was never listed");
    for (int k = 1; k < 3; ++k) {
      Use(k);
      Rooms(k).JoinRoom(row(k));
    }
    if (!Spin([&] { return Network(0).clients.size() == 3; })) return Failed("a join was lost");
    for (int k = 1; k < 3; ++k) {
      Use(k);
      Rooms(k).ReadyOrStartGame();
    }
    return Spin([&] { return Network(0).clientsThatAreReady.size() == 3; }) ||
           Failed("a ready message was lost");
  }
  static bool Failed(const char* why) {
    std::fprintf(stderr, "lobby: %s\n", why);
    return false;
  }

  // Frames paced as on three devices, each at 60 a second from a phase of its own; after each,
  // `after(k, now)`, until it returns true.
  template <class F>
  void Paced(F after, double seconds) {
    const auto start = Clock::now();
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
    std::uniform_real_distribution<double> phase(0, 1);
    Clock::time_point due[3];
    for (int k = 0; k < 3; ++k) {
      due[k] = start + std::chrono::duration_cast<Clock::duration>(frame * phase(random_));
    }
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
      const int k = static_cast<int>(std::min_element(due, due + 3) - due);
      std::this_thread::sleep_until(due[k]);
      due[k] += frame;
      Frame(k);
      if (after(k, Clock::now())) return;
    }
  }

  void Start() {
    Use(0);
    Rooms(0).ReadyOrStartGame();
  }

 private:
  std::vector<scene::Game> games_;
  std::mt19937 random_{std::random_device{}()};
};

// Three phones whose host has just pressed start; none, with the benchmark's error, when the
// lobby did not fill.
std::unique_ptr<Table> StartedTable(benchmark::State& state) {
  auto table = std::make_unique<Table>();
  if (!table->Lobby()) {
    state.SkipWithError("the lobby did not fill");
    return nullptr;
  }
  table->Start();
  return table;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// From the host's press of start to the moment the last phone shows its game screen.
void BM_GroupStartToLastGameScreen(benchmark::State& state) {
  for (auto _ : state) {
    const std::unique_ptr<Table> started = StartedTable(state);
    if (!started) return;
    Table& table = *started;
    const auto pressed = Clock::now();
    std::vector<Clock::time_point> shown(3);
    int left = 3;
    table.Paced(
        [&](int k, Clock::time_point now) {
          if (shown[static_cast<std::size_t>(k)] == Clock::time_point{} &&
              table.Shell(k).currentState == GameState::GAMEPLAY &&
              table.Shell(k).gameplayUI->activeInHierarchy()) {
            shown[static_cast<std::size_t>(k)] = now;
            --left;
          }
          return left == 0;
        },
        2);
    if (left != 0) {
      state.SkipWithError("a phone never started");
      return;
    }
    state.SetIterationTime(Seconds(*std::max_element(shown.begin(), shown.end()) - pressed));
  }
}
BENCHMARK(BM_GroupStartToLastGameScreen)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// From the host's call of a card (the frame in which it goes out) to its display on each other
// phone: four calls a game, the slowest of each call's two displays.
void BM_GroupCallToDisplay(benchmark::State& state) {
  double sum = 0;
  double worst = 0;
  int calls = 0;
  for (auto _ : state) {
    const std::unique_ptr<Table> started = StartedTable(state);
    if (!started) return;
    Table& table = *started;
    Clock::time_point called{};
    std::size_t count = 0;
    std::vector<Clock::time_point> displayed(3);
    double iteration = 0;
    int measured = 0;
    table.Paced(
        [&](int k, Clock::time_point now) {
          if (k == 0 && table.Friends(0).calledByHost().size() > count) {
            count = table.Friends(0).calledByHost().size();
            called = now;
            displayed = {now, {}, {}};
          }
          if (k != 0 && count > 0 && displayed[static_cast<std::size_t>(k)] == Clock::time_point{} &&
              table.Friends(k).calledCards().size() == count) {
            displayed[static_cast<std::size_t>(k)] = now;
            if (displayed[1] != Clock::time_point{} && displayed[2] != Clock::time_point{}) {
              const double latency = Seconds(std::max(displayed[1], displayed[2]) - called);
              iteration += latency;
              sum += latency;
              worst = std::max(worst, latency);
              ++calls;
              ++measured;
            }
          }
          return measured == 4;
        },
        15);
    if (measured != 4) {
      state.SkipWithError("the calls did not arrive");
      return;
    }
    state.SetIterationTime(iteration / measured);
  }
  state.counters["mean_ms"] = calls ? 1000 * sum / calls : 0;
  state.counters["worst_ms"] = 1000 * worst;
}
BENCHMARK(BM_GroupCallToDisplay)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
