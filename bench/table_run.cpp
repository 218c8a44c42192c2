// Group games at scale on the in-memory network, one simulated clock (no real time is waited):
//
//   loteria_table_run tables [GAMES] [SIZE]   the tables: 2, 4 and 8 phones (or only SIZE), GAMES
//                                             games each (200) at 0 %, 5 % and 20 % loss and
//                                             with overtaking datagrams; one Markdown row a table
//   loteria_table_run restarts [GAMES] [SIZE] tables of 4 and 8 phones (or only SIZE), GAMES games
//                                             each (200) at 5 % loss: one player in four dies
//                                             mid-game and comes back with Volver; then the host
//                                             dies and comes back with "Seguir la partida"
//   loteria_table_run patterns [GAMES]        4 phones at 5 % loss, GAMES games (200), each won on
//                                             the next of the six patterns; one Markdown row
//   loteria_table_run evening                 50 phones on one network: 10 rooms of 2 to 8 playing
//                                             at once, 10 phones idle on the room list, 5 % loss;
//                                             the datagrams each phone sends and receives a second
//
// The tests run a few games of each table (tests/table_test.cpp); this plays the full count.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "table_restarts.h"
#include "table_support.h"

namespace {

using testing_support::Lan;
using testing_support::Phone;
using testing_support::TableNetwork;
using testing_support::TableTally;
namespace table = testing_support::table;

void PrintRow(int size, const char* network, const TableTally& t) {
  std::printf("| %d | %s | %d | %d | %d | %d | %d | %d | %d |\n", size, network, t.games,
              t.oneWinner, t.noWinner, t.moreWinners, t.phonesStuck, t.closedPanels,
              t.phonesUnended + t.lobbyFailed);
  std::fflush(stdout);
}

int Tables(int games, int onlySize) {
  std::printf("| phones | network | games | one winner | no winner | two or more winners | "
              "phones in GAMEPLAY after the last card | closed-room panels | phones unended |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  const struct {
    const char* name;
    TableNetwork net;
  } networks[] = {{"no loss", {0, false}},
                  {"5 % loss", {0.05, false}},
                  {"20 % loss", {0.20, false}},
                  {"5 % loss, reordered", {0.05, true}}};
  int faults = 0;
  for (int size : {2, 4, 8}) {
    if (onlySize != 0 && size != onlySize) continue;
    for (const auto& n : networks) {
      const TableTally t = testing_support::PlayTable(size, games, n.net, 2026 + size);
      PrintRow(size, n.name, t);
      faults += t.moreWinners + t.phonesUnended + t.lobbyFailed;
    }
  }
  return faults == 0 ? 0 : 1;
}

int Restarts(int games, int onlySize) {
  std::printf("| phones | who dies | games | one winner | no winner | two or more winners | "
              "phones in GAMEPLAY after the last card | closed-room panels | phones unended | "
              "phones restarted | back at their seat | not back | back with another board or beans "
              "| game over before their call |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  int faults = 0;
  for (int size : {4, 8}) {
    if (onlySize != 0 && size != onlySize) continue;
    for (bool host : {false, true}) {
      testing_support::RestartTally r;
      const TableTally t = testing_support::PlayRestartTable(size, games, 0.05, host, 4040 + size, r);
      std::printf("| %d | %s | %d | %d | %d | %d | %d | %d | %d | %d | %d | %d | %d | %d |\n", size,
                  host ? "the host" : "one player in four", t.games, t.oneWinner, t.noWinner,
                  t.moreWinners, t.phonesStuck, t.closedPanels, t.phonesUnended + t.lobbyFailed,
                  r.restarted, r.cameBack, r.neverBack, r.wrongSeat, r.missed);
      std::fflush(stdout);
      faults += t.moreWinners + t.phonesUnended + t.lobbyFailed + t.phonesStuck + t.closedPanels +
                r.neverBack + r.wrongSeat;
    }
  }
  return faults == 0 ? 0 : 1;
}

// Datagrams a phone sent and received in each second of the evening.
struct Traffic {
  std::map<std::string, std::vector<int>> sent, received;
  void Count(std::map<std::string, std::vector<int>>& to, const std::string& phone, int second) {
    std::vector<int>& v = to[phone];
    if (v.size() <= static_cast<std::size_t>(second)) v.resize(static_cast<std::size_t>(second) + 1);
    ++v[static_cast<std::size_t>(second)];
  }
};

void Report(const char* what, const std::map<std::string, std::vector<int>>& perPhone,
            const std::vector<std::string>& phones, int seconds) {
  long total = 0;
  int peak = 0;
  for (const std::string& ip : phones) {
    const auto it = perPhone.find(ip);
    if (it == perPhone.end()) continue;
    total += std::accumulate(it->second.begin(), it->second.end(), 0L);
    peak = std::max(peak, *std::max_element(it->second.begin(), it->second.end()));
  }
  std::printf("  %-9s average %.1f, peak %d\n", what,
              static_cast<double>(total) / static_cast<double>(phones.size()) / seconds, peak);
}

int Evening() {
  std::mt19937_64 random(50);
  Lan lan;
  lan.frame = table::kFrame;
  const int sizes[] = {8, 6, 5, 4, 4, 3, 3, 3, 2, 2};  // 40 phones in 10 rooms
  std::vector<std::vector<Phone*>> rooms;
  std::vector<std::string> hosts, players, idle;
  int next = 2;
  for (int size : sizes) {
    rooms.push_back(table::AddPhones(lan, next, size, random));
    next += size;
    hosts.push_back(rooms.back()[0]->ip);
    for (std::size_t k = 1; k < rooms.back().size(); ++k) players.push_back(rooms.back()[k]->ip);
  }
  std::vector<Phone*> idlePhones = table::AddPhones(lan, next, 10, random);
  for (Phone* p : idlePhones) idle.push_back(p->ip);

  // Every datagram counted, from the first scan on; 5 % of them lost from the deal on (the
  // rooms fill first, as in the tables: the lobby's own losses are its tests').
  Traffic traffic;
  double loss = 0;
  const platform::Clock& clock = idlePhones[0]->engine().clock();
  std::uniform_real_distribution<double> coin(0, 1);
  lan.network->drop = [&](const platform::MemoryNetwork::Datagram& d) {
    const int second = static_cast<int>(clock.time());
    traffic.Count(traffic.sent, d.from, second);
    if (coin(random) < loss) return true;
    traffic.Count(traffic.received, d.to, second);  // counted for phones only, below
    return false;
  };
  // The idle phones sit on the room list, scanning every 5 s all evening.
  for (Phone* p : idlePhones) {
    Lan::Use(*p);
    p->gm().ShowWithFriendsMode();
  }
  // The rooms fill one after the other; then all deal at once. The room list shows its first 8
  // rooms by the host's address, so the rooms fill from the highest address down: each room
  // that fills is always among the 8 its players see.
  for (auto room = rooms.rbegin(); room != rooms.rend(); ++room) {
    if (!table::FillLobby(lan, *room)) {
      std::fprintf(stderr, "evening: a room's lobby did not fill\n");
      return 1;
    }
  }
  std::vector<table::TableGame> games;
  for (auto& room : rooms) games.emplace_back(room, random);
  double gameTime = 0;
  loss = 0.05;
  for (auto& g : games) g.Deal(gameTime);
  auto allDone = [&] {
    return std::all_of(games.begin(), games.end(), [&](const table::TableGame& g) { return g.Done(gameTime); });
  };
  while (!allDone()) {
    lan.Step();
    gameTime += lan.frame;
    for (auto& g : games) g.AfterFrame(gameTime);
  }
  TableTally tally;
  for (const auto& g : games) g.AddTo(tally);
  const int seconds = static_cast<int>(clock.time()) + 1;
  std::printf("evening: 50 phones, 10 rooms (8 6 5 4 4 3 3 3 2 2), 10 idle on the room list, "
              "5 %% loss from the deal on, %d s of which %d s of games\n", seconds, static_cast<int>(gameTime));
  std::printf("rooms: %d, one winner %d, no winner %d, two or more winners %d, phones unended %d, "
              "closed-room panels %d, phones stuck after the last card %d\n",
              tally.games, tally.oneWinner, tally.noWinner, tally.moreWinners, tally.phonesUnended,
              tally.closedPanels, tally.phonesStuck);
  std::vector<std::string> everyone = hosts;
  everyone.insert(everyone.end(), players.begin(), players.end());
  everyone.insert(everyone.end(), idle.begin(), idle.end());
  const struct {
    const char* name;
    const std::vector<std::string>* phones;
  } kinds[] = {{"every phone", &everyone}, {"hosts", &hosts}, {"players", &players}, {"idle", &idle}};
  for (const auto& k : kinds) {
    std::printf("%s (%zu), datagrams a second:\n", k.name, k.phones->size());
    Report("sent", traffic.sent, *k.phones, seconds);
    Report("received", traffic.received, *k.phones, seconds);
  }
  return tally.moreWinners + tally.phonesUnended == 0 ? 0 : 1;
}

int Patterns(int games) {
  const TableTally t =
      testing_support::PlayTable(4, games, {0.05, false}, 2027, {}, /*patternPerGame=*/true);
  std::printf("| phones | network | games | one winner | no winner | two or more winners | "
              "phones on another pattern than their host | phones unended |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  std::printf("| 4 | 5 %% loss, a pattern a game | %d | %d | %d | %d | %d | %d |\n", t.games,
              t.oneWinner, t.noWinner, t.moreWinners, t.wrongPattern,
              t.phonesUnended + t.lobbyFailed);
  return t.moreWinners + t.phonesUnended + t.lobbyFailed + t.wrongPattern == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "tables") {
    return Tables(argc > 2 ? std::atoi(argv[2]) : 200, argc > 3 ? std::atoi(argv[3]) : 0);
  }
  if (what == "restarts") {
    return Restarts(argc > 2 ? std::atoi(argv[2]) : 200, argc > 3 ? std::atoi(argv[3]) : 0);
  }
  if (what == "patterns") return Patterns(argc > 2 ? std::atoi(argv[2]) : 200);
  if (what == "evening") return Evening();
  std::fprintf(stderr,
               "usage: loteria_table_run tables [GAMES] [SIZE] | restarts [GAMES] [SIZE] | "
               "patterns [GAMES] | evening\n");
  return 2;
}
