// Group play between real processes over real UDP on loopback: three headless games, each on an
// address of this test process's own /24, find each other's room, fill the wait rooms and play
// whole group games, sped up: one to a player's win, then (after every phone's restart) one to
// the deck's end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scene/CatalogueFile.h"
#include "test_support.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Game seconds per wall second. The games are live (their frames go on while the test reads an
// answer or waits for its turn on a loaded machine), so a wait for another game is a wait for a
// state, in game seconds, with a limit far beyond what it takes. The lobby's timers run on each
// game's own clock, though: a player that hears nothing within 2 s of its join takes the room as
// full, one with no list for 7 s takes it as closed. Sped up N times, a host held up for 2/N s
// of wall time, or whose frames fall behind their pace on a loaded machine, is to its players a
// room that said no. So only the games that play whole decks (about 220 game seconds each at
// the fastest pace) go fast, and no faster than a host held up for about 150 ms still answers
// in time (at 25 times, a loaded sanitizer run lost a ready player to the 2 s seat check); the
// lobby's own test, which plays none, goes slow enough that a host held up for half a second
// still answers in time.
constexpr const char* kDeckTimeScale = "12";
constexpr const char* kLobbyTimeScale = "4";
// Phones that die and come back: a player's room takes four call intervals of silence (16 game
// seconds at the fastest pace) as closed, within which a host's process must start again and be
// told to go on; at 8 times that leaves it 2 s of wall time.
constexpr const char* kComebackTimeScale = "8";
// Game seconds to wait for something that only takes a datagram or two (over 80 s of wall time
// at the deck's pace).
constexpr const char* kLongWait = "1000";

// One headless game in a process of its own, played a command at a time.
class Process {
 public:
  // Its preferences are its address's own file in `dir`, or `prefsFile` (a phone started again
  // on another address).
  Process(const std::string& ip, const std::filesystem::path& dir, int seed,
          const std::string& timeScale, const std::filesystem::path& prefsFile = {})
      : ip_(ip) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    const std::string prefs = (prefsFile.empty() ? dir / (ip + ".json") : prefsFile).string();
    const std::string log = (dir / (ip + ".log")).string();
    const std::string seedText = std::to_string(seed);
    const std::vector<std::string> args = {LOTERIA_BINARY, "--headless", "--ip", ip, "--prefs",
                                           prefs, "--seed", seedText, "--time-scale", timeScale};
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      if (err >= 0) dup2(err, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (err >= 0) close(err);
    in_ = in[1];
    out_ = out[0];
  }
  ~Process() {
    if (pid_ <= 0) return;  // never started, or killed
    close(in_);  // the end of input ends the game
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        close(out_);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(out_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  const std::string& ip() const { return ip_; }
  // The process dies at once, as a phone that loses its power: nothing more leaves it.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(in_);
    close(out_);
    pid_ = -1;
  }

  // Sends one command and returns its one answer line ("" when none comes within `limit`, a
  // safety net for a game that stops answering).
  std::string Do(const std::string& command, std::chrono::seconds limit = std::chrono::seconds(300)) {
    return Send(command + "\n") ? Answer(limit) : "";
  }
  // Sends `command` and the start of the line after it, `next`, so that the game waits for the
  // rest of that line with no frame between (as a command already begun is waited for): nothing
  // moves between what the answer of `command` shows and the next command, which Finish ends.
  // The answer of `command`.
  std::string DoAndHold(const std::string& command, const std::string& next) {
    return Send(command + "\n" + next) ? Answer() : "";
  }
  // The rest of the line DoAndHold began; its answer.
  std::string Finish(const std::string& rest) { return Send(rest + "\n") ? Answer() : ""; }
  // A command that must succeed.
  void Ok(const std::string& command) {
    const std::string answer = Do(command);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << ip_ << ": " << command << " -> " << answer;
  }
  json Dump(const std::string& name) {
    const std::string answer = Do("dump " + name);
    if (answer.rfind("ok {", 0) != 0) return json::object();
    return json::parse(answer.substr(3), nullptr, false);
  }
  // Game seconds pass, `check` after each, until it holds or `seconds` have gone.
  template <class F>
  bool WaitFor(F check, double seconds, double step = 0.5) {
    for (double waited = 0; waited < seconds; waited += step) {
      if (check()) return true;
      Ok("wait " + std::to_string(step));
    }
    return check();
  }

 private:
  bool Send(const std::string& text) {
    return pid_ > 0 && write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  std::string Answer(std::chrono::seconds limit = std::chrono::seconds(300)) {
    const auto deadline = Clock::now() + limit;
    while (buffer_.find('\n') == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return "";
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[65536];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    const std::size_t end = buffer_.find('\n');
    std::string answer = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return answer;
  }

  std::string ip_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

// Adds to `shown` the card `p` shows and the strip's four before it (their sprites' keys).
void NoteCardsShown(Process& p, std::set<std::string>& shown) {
  if (const json card = p.Dump("card"); card.contains("sprite")) {
    shown.insert(card["sprite"].get<std::string>());
  }
  for (int i = 0; i < 4; ++i) {
    const json before = p.Dump("calledCards[" + std::to_string(i) + "]");
    if (before.value("shown", false) && before.contains("sprite")) {
      shown.insert(before["sprite"].get<std::string>());
    }
  }
}

class GroupOverUdp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(LOTERIA_BINARY).empty()) GTEST_SKIP() << "the loteria binary is not built";
  }
  // Ana's, Beto's and Cata's games, all at `timeScale`.
  void Start(const std::string& timeScale) {
    this->timeScale = timeScale;
    host = std::make_unique<Process>(testing_support::PhoneAddress(2), dir.path(), 101, timeScale);
    beto = std::make_unique<Process>(testing_support::PhoneAddress(3), dir.path(), 202, timeScale);
    cata = std::make_unique<Process>(testing_support::PhoneAddress(4), dir.path(), 303, timeScale);
  }

  // Each of `players` presses Unirme on the row of `room` in the list it shows: each is held,
  // with no frame run, from the look at its list to its press, so the answers of a scan cannot
  // move the rows in between, and when all of them find the room open they all press, a true
  // race for its seats. Whether every one pressed; `seen` gets the lists they showed.
  bool PressJoin(std::initializer_list<Process*> players, const std::string& room,
                 std::string& seen) {
    seen.clear();
    std::vector<std::string> lists;
    for (Process* p : players) lists.push_back(p->DoAndHold("dump lobby", "press "));
    bool all = true;
    std::size_t i = 0;
    for (Process* p : players) {
      const std::string& a = lists[i++];
      seen += p->ip() + ": " + a + "\n";
      // Not listed, or listed full: "error: no object named nothing".
      std::string row = "nothing";
      const json view = a.rfind("ok {", 0) == 0 ? json::parse(a.substr(3), nullptr, false) : json();
      const json rooms =
          view.is_object() ? view.value("roomList", json::object()).value("rooms", json::array())
                           : json::array();
      for (const json& r : rooms) {
        if (r.value("name", "") == room && r.value("join", "") == "open") {
          row = "roomJoinButton[" + std::to_string(r.value("row", -1)) + "]";
        }
      }
      if (p->Finish(row) != "ok") all = false;
    }
    return all;
  }
  // Whether `p` lists `room` with a seat free.
  static bool ListsOpen(Process& p, const std::string& room) {
    const json view = p.Dump("lobby");
    for (const json& r : view.value("roomList", json::object()).value("rooms", json::array())) {
      if (r.value("name", "") == room && r.value("join", "") == "open") return true;
    }
    return false;
  }
  // `p` presses Unirme on `room` as soon as it lists it with a seat free.
  bool JoinWhenListed(Process& p, const std::string& room) {
    std::string seen;
    if (p.WaitFor([&] { return PressJoin({&p}, room, seen); }, 1000)) return true;
    ADD_FAILURE() << p.ip() << " never joins " << room << ":\n" << seen;
    return false;
  }

  // From the main menu to a started game: Ana's room of 3, fastest pace, both players ready.
  void PlayTheLobby(const std::string& room) {
    for (auto [p, name] : {std::pair{host.get(), "Ana"}, {beto.get(), "Beto"}, {cata.get(), "Cata"}}) {
      p->Ok("type nameInputField " + std::string(name));
      p->Ok("press playButton");
      p->Ok("press friendsButton");
    }
    host->Ok("press createRoomOpenButton");
    host->Ok("type newRoomName " + room);
    // A room of 3: the next room starts with the size chosen last, even after a restart.
    const json size = host->Dump("maxPlayersText")["text"];
    if (size == "2 Jugadores") {
      host->Ok("press maxPlayerIncrementButton");
    } else {
      EXPECT_EQ(size, "3 Jugadores") << "the size chosen last";
    }
    host->Ok("slide multiPlayerSlider 2");
    host->Ok("press createRoomButton");
    for (Process* p : {beto.get(), cata.get()}) {
      ASSERT_TRUE(JoinWhenListed(*p, room));
      EXPECT_EQ(p->Dump("waitRoomTitle")["text"], room) << p->ip();
      p->Ok("wait 0.5");
      p->Ok("press waitRoomButton");
    }
    ASSERT_TRUE(host->WaitFor(
        [&] {
          const json players = host->Dump("lobby")["waitRoom"]["players"];
          if (players.size() != 3) return false;
          for (const json& r : players) {
            if (r["mark"] != "ready") return false;
          }
          return true;
        },
        1000))
        << host->Dump("lobby").dump();
    EXPECT_EQ(host->Dump("waitRoomCurrentPlayers")["text"], "3 / 3");
    host->Ok("press waitRoomButton");
    for (Process* p : {host.get(), beto.get(), cata.get()}) {
      EXPECT_EQ(p->Do(std::string("until GAMEPLAY ") + kLongWait), "ok GAMEPLAY") << p->ip();
    }
  }

  // A failed run shows what each game logged: which datagrams came, which were dropped, which
  // lobby timer fired.
  void TearDown() override {
    host.reset();
    beto.reset();
    cata.reset();
    if (!HasFailure()) return;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().extension() != ".log") continue;
      std::ifstream log(entry.path());
      std::printf("---- %s\n%s", entry.path().filename().c_str(),
                  std::string(std::istreambuf_iterator<char>(log), {}).c_str());
    }
  }

  testing_support::TempDir dir;
  std::string timeScale;
  std::unique_ptr<Process> host, beto, cata;
};

TEST_F(GroupOverUdp, ThreeProcessesPlayToAWinAndThenToTheDecksEnd) {
  const auto started = Clock::now();
  const scene::CatalogueData catalogue =
      scene::LoadCatalogue(std::filesystem::path(LOTERIA_SOURCE_DIR) / "assets" / "catalogue.json");

  // A win: Beto covers his board and claims once every one of its cards has shown.
  Start(kDeckTimeScale);
  ASSERT_NO_FATAL_FAILURE(PlayTheLobby("Sala de Ana"));
  std::set<std::string> titles;
  for (Process* p : {host.get(), beto.get(), cata.get()}) {
    titles.insert(p->Dump("boardTitle")["text"].get<std::string>());
  }
  EXPECT_EQ(titles.size(), 3u) << "three different boards";
  const std::string title = beto->Dump("boardTitle")["text"];
  const int board = std::stoi(title.substr(std::string("Loteria ").size())) - 1;
  ASSERT_GE(board, 0);
  for (int i = 0; i < 16; ++i) beto->Ok("press beansToggles[" + std::to_string(i) + "]");
  // The card on screen and the strip's four before it: a look between two calls is enough, and
  // a test held up by a loaded machine for a few calls still sees every card.
  std::set<std::string> shown;
  ASSERT_TRUE(beto->WaitFor(
      [&] {
        NoteCardsShown(*beto, shown);
        for (int id : catalogue.boards.at(static_cast<std::size_t>(board))) {
          if (!shown.contains("card:" + std::to_string(id))) return false;
        }
        return true;
      },
      240))
      << "cards shown: " << shown.size();
  beto->Ok("press loteriaButton");
  EXPECT_EQ(beto->Do("state"), "ok ENDGAME");
  EXPECT_EQ(beto->Dump("winPanel")["shown"], true);
  for (Process* p : {host.get(), cata.get()}) {
    // Beto's claim stops their games at once: well before the host's deck could run out.
    EXPECT_EQ(p->Do("until ENDGAME 30"), "ok ENDGAME") << p->ip();
    EXPECT_EQ(p->Dump("losePanel")["shown"], true) << p->ip();
  }
  EXPECT_EQ(host->Dump("loseButton")["interactable"], true) << "the host may leave";

  // Everybody back to a fresh main menu, then a game that nobody claims (the players first: the
  // host's leaving closes the room, whose notice would cover a player's end panel).
  beto->Ok("press winRestartButton");
  cata->Ok("press loseButton");
  host->Ok("press loseButton");
  for (Process* p : {host.get(), beto.get(), cata.get()}) {
    p->Ok("wait 0.2");
    EXPECT_EQ(p->Do("state"), "ok MAIN_MENU") << p->ip();
  }
  ASSERT_NO_FATAL_FAILURE(PlayTheLobby("Otra vez"));
  EXPECT_EQ(host->Dump("loseButton")["interactable"], false) << "the host calls the cards";
  for (Process* p : {host.get(), beto.get(), cata.get()}) {
    EXPECT_EQ(p->Do(std::string("until ENDGAME ") + kLongWait), "ok ENDGAME") << p->ip();
    EXPECT_EQ(p->Dump("losePanel")["shown"], true) << p->ip();
    EXPECT_EQ(p->Dump("winPanel")["shown"], false) << p->ip();
  }
  const double wall = std::chrono::duration<double>(Clock::now() - started).count();
  RecordProperty("wallSeconds", std::to_string(wall));
  std::printf("two whole group games in %.1f s of wall time\n", wall);
}


// A seat not given, a player that leaves, and rooms that close, between real processes: Ana's
// room of two is raced for by Beto and Cata; the one who got the seat leaves; Ana leaves her
// room with a player in it; Dora's phone dies with a player in her room.
TEST_F(GroupOverUdp, AFullRoomALeaverAndClosedRoomsBetweenProcesses) {
  Start(kLobbyTimeScale);
  auto lobby = [](Process& p) { return p.Dump("lobby"); };
  auto state = [](Process& p) { return p.Do("state"); };
  for (auto [p, name] : {std::pair{host.get(), "Ana"}, {beto.get(), "Beto"}, {cata.get(), "Cata"}}) {
    p->Ok("type nameInputField " + std::string(name));
    p->Ok("press playButton");
    p->Ok("press friendsButton");
  }
  host->Ok("press createRoomOpenButton");
  host->Ok("type newRoomName Mesa");
  host->Ok("press createRoomButton");

  // Both press Unirme on "1 / 2"; the host takes the first join that reaches it.
  for (Process* p : {beto.get(), cata.get()}) {
    ASSERT_TRUE(p->WaitFor([&] { return ListsOpen(*p, "Mesa"); }, 1000)) << lobby(*p).dump();
  }
  std::string lists;
  ASSERT_TRUE(PressJoin({beto.get(), cata.get()}, "Mesa", lists)) << lists;
  Process* seated = nullptr;
  Process* turnedAway = nullptr;
  ASSERT_TRUE(host->WaitFor(
      [&] {
        for (auto [a, b] : {std::pair{beto.get(), cata.get()}, {cata.get(), beto.get()}}) {
          if (lobby(*b)["roomFull"] == true) {
            seated = a;
            turnedAway = b;
          }
        }
        return turnedAway != nullptr;
      },
      1000))
      << lobby(*beto).dump() << lobby(*cata).dump();
  EXPECT_EQ(state(*turnedAway), "ok MP_JOIN_ROOM");
  EXPECT_EQ(state(*seated), "ok MP_CLIENT_WAIT_ROOM");
  EXPECT_EQ(seated->Dump("waitRoomCurrentPlayers")["text"], "2 / 2");
  turnedAway->Ok("press roomFullButton");

  // The seated one gets ready, then leaves: Ana's wait room shows her alone.
  seated->Ok("press waitRoomButton");
  ASSERT_TRUE(host->WaitFor([&] { return lobby(*host)["waitRoom"]["players"].size() == 2; }, 1000));
  seated->Ok("press waitRoomBackButton");
  ASSERT_TRUE(host->WaitFor([&] { return lobby(*host)["waitRoom"]["players"].size() == 1; }, 1000))
      << lobby(*host).dump();
  EXPECT_EQ(host->Dump("waitRoomCurrentPlayers")["text"], "1 / 2");

  // The one turned away takes the free seat; Ana leaves her room: the player is told.
  ASSERT_TRUE(JoinWhenListed(*turnedAway, "Mesa"));
  ASSERT_TRUE(host->WaitFor([&] { return lobby(*host)["waitRoom"]["players"].size() == 2; }, 1000));
  host->Ok("press waitRoomBackButton");
  ASSERT_TRUE(turnedAway->WaitFor([&] { return lobby(*turnedAway)["roomClosed"] == true; }, 1000));
  EXPECT_EQ(turnedAway->Dump("roomClosedPanel.text")["text"], "Ana cerró la sala");
  turnedAway->Ok("press roomClosedButton");
  EXPECT_EQ(state(*turnedAway), "ok MP_JOIN_ROOM");

  // Ana opens a room of three. The leaver joins, gets ready and leaves again; the other joins
  // and gets ready. Ana's deal pulls in only who is there.
  host->Ok("press maxPlayerIncrementButton");
  host->Ok("press createRoomButton");
  for (Process* p : {seated, turnedAway}) {
    ASSERT_TRUE(JoinWhenListed(*p, "Mesa"));
    ASSERT_TRUE(p->WaitFor([&] { return state(*p) == "ok MP_CLIENT_WAIT_ROOM" &&
                                        lobby(*p)["waitRoom"]["players"].size() >= 2; },
                           1000));
    p->Ok("press waitRoomButton");
  }
  ASSERT_TRUE(host->WaitFor([&] { return lobby(*host)["waitRoom"]["players"].size() == 3; }, 1000));
  seated->Ok("press waitRoomBackButton");
  ASSERT_TRUE(host->WaitFor(
      [&] {
        const json players = lobby(*host)["waitRoom"]["players"];
        return players.size() == 2 && players[1]["mark"] == "ready";
      },
      1000))
      << lobby(*host).dump();
  host->Ok("press waitRoomButton");
  for (Process* p : {host.get(), turnedAway}) {
    EXPECT_EQ(p->Do(std::string("until GAMEPLAY ") + kLongWait), "ok GAMEPLAY") << p->ip();
  }
  seated->Ok("wait 5");
  EXPECT_EQ(state(*seated), "ok MP_JOIN_ROOM") << "the one who left is not pulled in";

  // Dora hosts; the one who left joins her; her process dies: 7 s without a list, and the
  // room is taken as closed.
  Process dora(testing_support::PhoneAddress(5), dir.path(), 404, timeScale);
  dora.Ok("type nameInputField Dora");
  dora.Ok("press playButton");
  dora.Ok("press friendsButton");
  dora.Ok("press createRoomOpenButton");
  dora.Ok("type newRoomName Sala de Dora");
  dora.Ok("press createRoomButton");
  ASSERT_TRUE(JoinWhenListed(*seated, "Sala de Dora"));
  ASSERT_TRUE(seated->WaitFor([&] { return lobby(*seated)["waitRoom"]["players"].size() == 2; }, 1000));
  dora.Kill();
  ASSERT_TRUE(seated->WaitFor([&] { return lobby(*seated)["roomClosed"] == true; }, 1000));
  EXPECT_EQ(state(*seated), "ok MP_CLIENT_WAIT_ROOM") << "over its wait room";
}

// Phones whose processes die in the game (kill -9) and start again with their preferences file:
// Beto, once on his old address and once on a new one, takes his seat back with Volver; then
// Ana, the host, goes on with her kept room and calls on; Cata plays throughout, and Beto wins.
TEST_F(GroupOverUdp, KilledPhonesComeBackToTheirGameAndOneOfThemWinsIt) {
  const scene::CatalogueData catalogue =
      scene::LoadCatalogue(std::filesystem::path(LOTERIA_SOURCE_DIR) / "assets" / "catalogue.json");
  Start(kComebackTimeScale);
  ASSERT_NO_FATAL_FAILURE(PlayTheLobby("Sala de Ana"));
  const std::string title = beto->Dump("boardTitle")["text"];
  const int board = std::stoi(title.substr(std::string("Loteria ").size())) - 1;
  ASSERT_GE(board, 0);
  // What Cata, who plays throughout, has seen called: the card on screen and the strip's four.
  std::set<std::string> shown;
  auto watch = [&] { NoteCardsShown(*cata, shown); };
  auto isOn = [](Process& p, int i) {
    return p.Dump("beansToggles[" + std::to_string(i) + "]").value("isOn", false);
  };
  ASSERT_TRUE(cata->WaitFor([&] { watch(); return shown.size() >= 2; }, 100));
  beto->Ok("press beansToggles[0]");
  beto->Ok("press beansToggles[1]");

  // Beto dies twice and comes back: on his own address, then on another with his file.
  const std::string betoIP = beto->ip();
  const std::filesystem::path betoPrefs = dir.path() / (betoIP + ".json");
  for (const std::string& address : {betoIP, testing_support::PhoneAddress(6)}) {
    SCOPED_TRACE(address);
    beto->Kill();
    cata->WaitFor([&] { watch(); return false; }, 6);  // the host calls on meanwhile
    beto = std::make_unique<Process>(address, dir.path(), 505, timeScale, betoPrefs);
    beto->Ok("wait 0.1");
    beto->Ok("press playButton");
    beto->Ok("press friendsButton");
    int row = -1;
    ASSERT_TRUE(beto->WaitFor(
        [&] {
          watch();
          const json view = beto->Dump("lobby");
          for (const json& r : view["roomList"]["rooms"]) {
            if (r.value("name", "") == "Sala de Ana" && r.value("rejoin", false)) row = r["row"];
          }
          return row >= 0;
        },
        100))
        << beto->Dump("lobby").dump();
    EXPECT_EQ(beto->Dump("roomState[" + std::to_string(row) + "]")["text"], "Partida en curso\n(3 jugando)");
    beto->Ok("press roomRejoinButton[" + std::to_string(row) + "]");
    EXPECT_EQ(beto->Do("until GAMEPLAY 2"), "ok GAMEPLAY") << "back in under 2 s";
    EXPECT_EQ(beto->Dump("boardTitle")["text"], title);
    EXPECT_TRUE(isOn(*beto, 0) && isOn(*beto, 1) && !isOn(*beto, 2)) << "his beans are back";
    EXPECT_EQ(cata->Do("state"), "ok GAMEPLAY");
  }

  // Ana dies and comes back: the play-mode screen offers her room, and she calls on.
  host->Kill();
  host = std::make_unique<Process>(testing_support::PhoneAddress(2), dir.path(), 606, timeScale);
  host->Ok("wait 0.1");
  host->Ok("press playButton");
  EXPECT_EQ(host->Dump("lobby")["resumeRoom"], true);
  host->Ok("press resumeRoomButton");
  EXPECT_EQ(host->Do("state"), "ok GAMEPLAY");
  const std::size_t seen = shown.size();
  ASSERT_TRUE(cata->WaitFor([&] { watch(); return shown.size() > seen + 1; }, 30))
      << "the calls go on";
  for (Process* p : {beto.get(), cata.get()}) {
    EXPECT_EQ(p->Dump("lobby")["roomClosed"], false) << p->ip();
  }

  // Beto covers his board once every one of its cards has been called, and wins.
  ASSERT_TRUE(cata->WaitFor(
      [&] {
        watch();
        for (int id : catalogue.boards.at(static_cast<std::size_t>(board))) {
          if (!shown.contains("card:" + std::to_string(id))) return false;
        }
        return true;
      },
      400))
      << "cards shown: " << shown.size();
  for (int i = 0; i < 16; ++i) {
    if (!isOn(*beto, i)) beto->Ok("press beansToggles[" + std::to_string(i) + "]");
  }
  beto->Ok("press loteriaButton");
  EXPECT_EQ(beto->Dump("winPanel")["shown"], true);
  for (Process* p : {host.get(), cata.get()}) {
    EXPECT_EQ(p->Do("until ENDGAME 30"), "ok ENDGAME") << p->ip();
    EXPECT_EQ(p->Dump("losePanel")["shown"], true) << p->ip();
  }
}

}  // namespace
