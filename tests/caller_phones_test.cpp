// Tablas en los teléfonos on the real scene with a simulated clock and a fake web server (no
// sockets): phones seated by name and listed, dealt a board each when the round starts, sent
// every call, a claim too early told what it lacks, a good claim shown large on the caller's
// screen and told to every phone, a phone that comes late waiting for the next round.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "caller/BoardCheck.h"
#include "caller/CallerPhones.h"
#include "caller/TableCaller.h"
#include "fake_web_server.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "rules/Judge.h"
#include "scene/CatalogueFile.h"
#include "scene/SceneBuilder.h"
#include "scene/SoundKeys.h"
#include "shell/GameManager.h"
#include "test_support.h"
#include "web/PageProtocol.h"
#include "web/QrCode.h"

namespace {

using nlohmann::json;
using testing_support::FakeWebServer;
using web::ConnectionId;
namespace page = web::page;

struct PhonesFixture : ::testing::Test {
  testing_support::TempDir dir;
  scene::CatalogueData catalogue = scene::LoadCatalogue(scene::AssetsDir() / "catalogue.json");
  // The server outlives the game, which tells the pages it closes.
  FakeWebServer server;
  web::Options listened;
  std::unique_ptr<platform::Engine> engine;

  void SetUp() override {
    engine = std::make_unique<platform::Engine>(
        [this](platform::Scene& s) {
          scene::BuildLoteriaScene(s, catalogue);
          CallerPhones* phones = s.FindComponent<CallerPhones>("tableCaller");
          phones->webListen = [this](const web::Options& options, std::function<void()>) {
            listened = options;
            return std::make_unique<testing_support::ForwardingWebServer>(server);
          };
        },
        std::make_unique<platform::PrefStore>(dir.path() / "prefs.json"),
        std::make_unique<platform::SharedRandom>(5));
    engine->SetNetwork(std::make_shared<platform::MemoryNetwork>());
    engine->pinnedAddress = "127.0.0.3";
    engine->LoadScene();
    GameManager::instance->playerName = "Ana";
    Frame();
  }

  platform::Scene& scene() { return engine->scene(); }
  TableCaller& caller() { return *scene().FindComponent<TableCaller>("tableCaller"); }
  CallerPhones& phones() { return *scene().FindComponent<CallerPhones>("tableCaller"); }
  bool Shown(const std::string& name) { return scene().Find(name)->activeInHierarchy(); }
  std::string TextOf(const std::string& name) {
    return scene().FindComponent<platform::Text>(name)->text();
  }
  void Press(const std::string& name) {
    ASSERT_TRUE(Shown(name)) << name;
    scene().FindComponent<platform::Button>(name)->Click();
    Frame();
  }
  void Frame() { engine->Frame(0.02); }
  void RunFor(double seconds) {
    for (double t = 0; t < seconds; t += 0.02) Frame();
  }

  ConnectionId Hello(const std::string& name, std::optional<std::string> token = std::nullopt) {
    const ConnectionId c = server.Open();
    server.Say(c, page::Encode(page::FromPage{page::Hello{listened.roomCode, name, std::move(token)}}));
    RunFor(0.5);  // the lists go at most five times a second
    return c;
  }
  void Say(ConnectionId c, const page::FromPage& m) {
    server.Say(c, page::Encode(m));
    RunFor(0.1);
  }
  rules::CardList BoardOf(ConnectionId c) {
    return server.Last(c, "start")["cards"].get<rules::CardList>();
  }
  rules::CardList Calls(ConnectionId c) {
    const json calls = server.Last(c, "calls");
    return calls.is_null() ? rules::CardList() : calls["calls"].get<rules::CardList>();
  }
  // Runs until the caller has called every card of one of `boards`; which one, or -1.
  int RunUntilOneIsCalled(const std::vector<rules::CardList>& boards) {
    for (int frame = 0; frame < 200000; ++frame) {
      for (std::size_t i = 0; i < boards.size(); ++i) {
        if (rules::Wins(boards[i], caller().calledCards(), rules::Pattern::kFull)) {
          return static_cast<int>(i);
        }
      }
      Frame();
    }
    return -1;
  }
};

TEST_F(PhonesFixture, FourPhonesAreSeatedDealtCalledAndOneWinsAfterAClaimTooEarly) {
  caller().Open();
  Frame();
  Press("callerPhonesButton");
  // The table's address on the caller's own, as text and as a QR code; the round waits.
  EXPECT_EQ(listened.address, "127.0.0.3");
  EXPECT_TRUE(Shown("callerPhonesPanel"));
  const std::string url = "http://127.0.0.2:7000/" + listened.roomCode;
  EXPECT_EQ(TextOf("callerWebUrlText"), url);
  EXPECT_EQ(scene().FindComponent<platform::Image>("callerWebQrImage")->sprite().key, web::QrKey(url));
  EXPECT_TRUE(caller().held());

  const std::vector<std::string> names = {"Beto", "Cata", "<b>Dani</b>", "Fede"};
  std::vector<ConnectionId> c;
  for (const std::string& name : names) c.push_back(Hello(name));
  EXPECT_EQ(TextOf("callerPhonesCount"), "Teléfonos en la mesa: 4");
  EXPECT_EQ(TextOf("callerPhonesList"), "Beto, Cata, <b>Dani</b>, Fede");
  // The page names the caller as its host; the phones alone are listed.
  EXPECT_EQ(server.Last(c[0], "welcome").value("host", ""), "Ana");
  std::vector<std::string> listed;
  const json players = server.Last(c[3], "players");
  for (const json& p : players["players"]) listed.push_back(p["name"]);
  EXPECT_EQ(listed, names);

  Press("callerPhonesStartButton");
  EXPECT_FALSE(Shown("callerPhonesPanel"));
  EXPECT_FALSE(caller().held());
  std::vector<rules::CardList> boards;
  std::set<std::int32_t> numbers;
  for (ConnectionId phone : c) {
    const json start = server.Last(phone, "start");
    ASSERT_FALSE(start.is_null());
    numbers.insert(start["board"].get<std::int32_t>());
    boards.push_back(BoardOf(phone));
    EXPECT_EQ(boards.back().size(), 16u);
  }
  EXPECT_EQ(numbers.size(), c.size()) << "a board of its own for each phone";

  // Every call reaches every phone.
  while (caller().calledCards().size() < 3) Frame();
  RunFor(0.1);
  for (ConnectionId phone : c) EXPECT_EQ(Calls(phone), caller().calledCards());

  // A claim too early: the claimant hears what it lacks, the round goes on.
  Say(c[1], page::Claim{});
  const json missing = server.Last(c[1], "missing");
  ASSERT_FALSE(missing.is_null());
  EXPECT_EQ(missing["cards"].size(), rules::MissingCards(boards[1], caller().calledCards()).size());
  EXPECT_FALSE(caller().held());
  EXPECT_FALSE(Shown("checkPanel"));

  const int first = RunUntilOneIsCalled(boards);
  ASSERT_GE(first, 0);
  const std::size_t calledAtWin = caller().calledCards().size();
  const auto& sounds = scene().FindComponent<platform::AudioSource>("tableCaller")->history();
  const std::size_t soundsBefore = sounds.size();
  Say(c[first], page::Claim{});
  // The winner large on the caller's screen: the name, its board as a checked win, the fanfare.
  EXPECT_TRUE(Shown("checkPanel"));
  EXPECT_TRUE(Shown("checkWinPlate"));
  EXPECT_EQ(TextOf("checkVerdict"), "¡Lotería! Ganó " + names[first]);
  EXPECT_EQ(TextOf("checkBoardTitle"),
            "Loteria " + std::to_string(server.Last(c[first], "start")["board"].get<int>() + 1));
  EXPECT_TRUE(std::any_of(sounds.begin() + static_cast<long>(soundsBefore), sounds.end(),
                          [](const auto& p) { return p.clip.key == scene::kFanfareKey; }));
  EXPECT_TRUE(caller().held());
  // Every phone is told who won; the winner's own page that it won.
  for (std::size_t i = 0; i < c.size(); ++i) {
    const json stop = server.Last(c[i], "stop");
    ASSERT_FALSE(stop.is_null()) << names[i];
    EXPECT_EQ(stop.value("winner", ""), names[static_cast<std::size_t>(first)]);
    EXPECT_EQ(stop.value("you", false), static_cast<int>(i) == first);
    EXPECT_EQ(stop["board"].get<rules::CardList>(), boards[static_cast<std::size_t>(first)]);
  }
  // A later claim changes nothing; the round held calls nothing more.
  Say(c[(first + 1) % 4], page::Claim{});
  RunFor(10);
  EXPECT_EQ(caller().calledCards().size(), calledAtWin);
  EXPECT_EQ(TextOf("checkVerdict"), "¡Lotería! Ganó " + names[first]);
  // Closed, the round goes on for the printed boards; the phones hear no more calls.
  Press("checkCloseButton");
  EXPECT_FALSE(caller().held());
  while (caller().calledCards().size() < calledAtWin + 1) Frame();
  RunFor(0.1);
  EXPECT_EQ(Calls(c[0]).size(), calledAtWin);
}

TEST_F(PhonesFixture, APhoneThatComesDuringARoundWaitsAndIsDealtAtTheNextOne) {
  caller().Open();
  Frame();
  Press("callerPhonesButton");
  const ConnectionId beto = Hello("Beto");
  Press("callerPhonesStartButton");
  ASSERT_FALSE(server.Last(beto, "start").is_null());

  // Late: seated, shown the wait room (no board), listed with the others.
  Press("callerPhonesButton");
  const ConnectionId cata = Hello("Cata");
  EXPECT_EQ(server.Last(cata, "welcome").value("phase", ""), "play");
  EXPECT_TRUE(server.Last(cata, "start").is_null());
  EXPECT_EQ(TextOf("callerPhonesList"), "Beto, Cata");
  // Its socket drops and it comes back still waiting; the list says it was away.
  const std::string token = server.Last(cata, "welcome").value("seat", "");
  server.Drop(cata);
  RunFor(0.1);
  EXPECT_EQ(TextOf("callerPhonesList"), "Beto, Cata (sin conexión)");
  const ConnectionId back = Hello("Cata", token);
  EXPECT_FALSE(server.Last(back, "welcome").is_null());
  EXPECT_TRUE(server.Last(back, "refused").is_null());
  EXPECT_EQ(TextOf("callerPhonesList"), "Beto, Cata");

  // The next round deals both, afresh.
  Press("callerPhonesStartButton");
  EXPECT_FALSE(server.Last(back, "start").is_null());
  EXPECT_EQ(server.Heard(beto, "start").size(), 2u);
  EXPECT_EQ(caller().calledCards().size(), 0u);
}

TEST_F(PhonesFixture, WithNoListenerThePanelSaysSoAndTheRoundPlaysOn) {
  phones().webListen = nullptr;
  caller().Open();
  Frame();
  Press("callerPhonesButton");
  EXPECT_EQ(TextOf("callerWebUrlText"), "");
  EXPECT_EQ(TextOf("callerPhonesCount"), "Aquí no se puede abrir la mesa para teléfonos");
  Press("callerPhonesCloseButton");
  EXPECT_FALSE(caller().held());
  while (caller().calledCards().size() < 1) Frame();
}

}  // namespace
