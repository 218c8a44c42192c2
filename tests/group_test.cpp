// Group play on several phones in one process: the in-memory network and one simulated clock
// shared by all. The lobby (room list, create room, wait rooms) and whole group games, played
// through the widgets as players would; lost datagrams; hostile messages from the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "driver/Headless.h"
#include "driver/Views.h"
#include "group/GamePlayFriends.h"
#include "group/GameScreenInfo.h"
#include "net/Discovery.h"
#include "net_support.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "rules/Pattern.h"
#include "shell/GameManager.h"
#include "table_support.h"
#include "fake_web_server.h"
#include "web/PageProtocol.h"
#include "web/WebSeats.h"

namespace {

using nlohmann::json;
using testing_support::Lan;
using testing_support::Phone;
using testing_support::PhoneAddress;
using Peer = GamePlayFriendsPeer;

constexpr int kDeck = 54;
constexpr int kRoomRows = 8;
// Every level calls a card every 0.5 + 1.5 s here, so a whole deck takes under two minutes.
constexpr float kT = 0.5f;

class Group : public ::testing::Test {
 protected:
  Lan lan;
  Phone* host = nullptr;
  Phone* beto = nullptr;
  Phone* cata = nullptr;

  Phone& AddPhone(int hostNumber, std::uint64_t seed) {
    Phone& p = lan.Add(PhoneAddress(hostNumber), seed);
    for (GameManager::DifficultyRow& row : p.gm().difficultyTable) row.time = kT;
    return p;
  }

  template <class T>
  T& W(Phone& p, const std::string& name) {
    T* w = p.engine().scene().FindComponent<T>(name);
    if (w == nullptr) throw std::runtime_error("no widget " + name);
    return *w;
  }
  bool Shown(Phone& p, const std::string& name) {
    const platform::GameObject* go = p.engine().scene().Find(name);
    return go != nullptr && go->activeInHierarchy();
  }
  bool Active(Phone& p, const std::string& name) {
    return p.engine().scene().Find(name)->activeSelf();
  }
  std::string Text(Phone& p, const std::string& name) { return W<platform::Text>(p, name).text(); }
  GamePlayFriends& Friends(Phone& p) { return p.friends(); }
  ::Lobby& Rooms(Phone& p) { return p.lobby(); }
  GameState State(Phone& p) { return p.gm().currentState; }
  std::string Screen(Phone& p) { return p.gm().uiAnimator->state(); }
  json Lobby(Phone& p) {
    Lan::Use(p);
    return driver::LobbyView(Rooms(p));
  }

  // A press as a player makes it, on a shown and interactable button; then one frame.
  void Press(Phone& p, const std::string& name) {
    Lan::Use(p);
    auto& b = W<platform::Button>(p, name);
    ASSERT_TRUE(b.gameObject()->activeInHierarchy()) << name << " is not shown";
    ASSERT_TRUE(b.interactable()) << name << " is not interactable";
    b.Click();
    lan.Step();
  }
  void Type(Phone& p, const std::string& name, const std::string& text) {
    Lan::Use(p);
    W<platform::InputField>(p, name).SetText(text);
    lan.Step();
  }
  void FillBoard(Phone& p) {
    for (int i = 0; i < 16; ++i) {
      W<platform::Toggle>(p, "beansToggles[" + std::to_string(i) + "]").SetIsOn(true);
    }
    lan.Step();
  }

  void ToRoomList(Phone& p, const std::string& name) {
    Type(p, "nameInputField", name);
    Press(p, "playButton");
    Press(p, "friendsButton");
  }
  void CreateRoom(Phone& p, const std::string& room, int size) {
    Press(p, "createRoomOpenButton");
    Type(p, "newRoomName", room);
    while (Rooms(p).maxPlayerConfig < size) Press(p, "maxPlayerIncrementButton");
    Press(p, "createRoomButton");
  }
  // The row of the room list showing `room`, once a scan has found it; -1 when none does.
  int RowOf(Phone& p, const std::string& room, double seconds = 12) {
    int row = -1;
    lan.StepUntil(
        [&] {
          for (int i = 0; i < kRoomRows; ++i) {
            const std::string idx = "[" + std::to_string(i) + "]";
            if (Text(p, "roomName" + idx) == room && Shown(p, "roomJoinButton" + idx)) {
              row = i;
              return true;
            }
          }
          return false;
        },
        seconds);
    return row;
  }
  void Join(Phone& p, const std::string& room) {
    const int row = RowOf(p, room);
    ASSERT_GE(row, 0) << room << " is never listed";
    Press(p, "roomJoinButton[" + std::to_string(row) + "]");
  }

  // Ana, Beto and Cata on the room list.
  void ThreePhonesOnTheRoomList(std::uint64_t hostSeed = 11) {
    host = &AddPhone(2, hostSeed);
    beto = &AddPhone(3, 22);
    cata = &AddPhone(4, 33);
    ToRoomList(*host, "Ana");
    ToRoomList(*beto, "Beto");
    ToRoomList(*cata, "Cata");
  }
  // Ana hosts "Sala de Ana"; Beto and Cata join it.
  void ThreePhonesInTheRoom(int size = 4) {
    ThreePhonesOnTheRoomList();
    CreateRoom(*host, "Sala de Ana", size);
    Join(*beto, "Sala de Ana");
    Join(*cata, "Sala de Ana");
    lan.RunFor(0.25);  // the list that names both goes at the host's lists' next turn
  }
  // The players get ready in `order`; then the host starts.
  void Start(const std::vector<Phone*>& order) {
    for (Phone* p : order) Press(*p, "waitRoomButton");
    lan.Step(5);
    Press(*host, "waitRoomButton");
  }

  // The card messages the host sent to `p`, in order.
  std::vector<std::vector<std::int32_t>> CardsSentTo(Phone& p) {
    std::vector<std::vector<std::int32_t>> out;
    for (const auto& s : lan.SentTo(Discovery::CLIENT_GAME_PLAY_CARD)) {
      if (s.to != p.ip) continue;
      out.push_back(tofrom::ReadToFrom(*s.message.FirstText())->playedCards);
    }
    return out;
  }
  const std::vector<std::int32_t>& Record(Phone& p) { return Friends(p).calledCards(); }
  bool BoardAllCalled(Phone& p, std::size_t extra = 0) {
    const std::vector<std::int32_t>& called = Friends(*host).calledByHost();
    std::size_t last = 0;
    for (std::int32_t id : Peer::boardCards(Friends(p))) {
      const auto it = std::find(called.begin(), called.end(), id);
      if (it == called.end()) return false;
      last = std::max(last, static_cast<std::size_t>(it - called.begin()));
    }
    return called.size() > last + extra;
  }
  void ExpectAWinEndsTheGame(bool hostWins);
  void ExpectASeatTakenBack(bool newAddress);
  // Beto covers his board once all of it has been called, and claims: he wins, Ana and Cata lose.
  void BetoWins() {
    ASSERT_TRUE(lan.StepUntil([&] { return BoardAllCalled(*beto, 1); }, 130));
    lan.Step(2);
    FillBoard(*beto);
    Press(*beto, "loteriaButton");
    EXPECT_TRUE(Active(*beto, "winPanel"));
    lan.Step(3);
    for (Phone* p : {host, cata}) {
      EXPECT_TRUE(Active(*p, "losePanel")) << p->ip;
      EXPECT_FALSE(Active(*p, "winPanel")) << p->ip;
    }
  }

  // Ana leaves her game under way with Salir, and says yes to ending it for everybody.
  void HostEndsTheGameForAll() {
    Press(*host, "exitButton");
    Press(*host, "exitLeaveButton");
    ASSERT_TRUE(Shown(*host, "endForAllPanel")) << "the host is asked first";
    Press(*host, "endForAllYesButton");
  }

  int CardSounds(Phone& p) {
    int n = 0;
    for (const auto& played : p.gm().gameObject()->GetComponent<platform::AudioSource>()->history()) {
      if (played.clip.key.rfind("card:", 0) == 0) ++n;
    }
    return n;
  }
};

// ---- Lobby -----------------------------------------------------------------------------------

TEST_F(Group, TheWaitRoomsFillCountAndKeepTheReadyMarks) {
  ThreePhonesOnTheRoomList();
  Press(*host, "createRoomOpenButton");
  Type(*host, "newRoomName", "Sala de Ana");
  Press(*host, "maxPlayerIncrementButton");
  Press(*host, "maxPlayerIncrementButton");

  // Right after the press the host's own lists are still on their way.
  Lan::Use(*host);
  W<platform::Button>(*host, "createRoomButton").Click();
  EXPECT_EQ(Text(*host, "waitRoomCurrentPlayers"), "0 /4");
  EXPECT_EQ(Text(*host, "waitRoomTitle"), "Sala de Ana");
  EXPECT_EQ(State(*host), GameState::MP_HOST_WAIT_ROOM);
  lan.Step(3);
  EXPECT_EQ(Text(*host, "waitRoomCurrentPlayers"), "1 / 4");
  EXPECT_EQ(Screen(*host), "WaitRoom");
  const json hostRoom = Lobby(*host)["waitRoom"];
  EXPECT_EQ(hostRoom["button"], "start");
  EXPECT_EQ(Text(*host, "waitRoomButton.label"), "Comenzar");
  EXPECT_EQ(hostRoom["players"], json::parse(R"([{"row":0,"name":"Ana","mark":"ready"}])"));

  // Beto finds the room with its seats and joins; his count uses the size the room announced.
  const int row = RowOf(*beto, "Sala de Ana");
  ASSERT_GE(row, 0);
  const json listed = Lobby(*beto)["roomList"]["rooms"];
  const auto room = std::find_if(listed.begin(), listed.end(),
                                 [](const json& r) { return r["name"] == "Sala de Ana"; });
  ASSERT_NE(room, listed.end());
  EXPECT_EQ((*room)["players"], "1 / 4");
  EXPECT_EQ((*room)["join"], "open");
  Press(*beto, "roomJoinButton[" + std::to_string(row) + "]");
  EXPECT_EQ(Screen(*beto), "ClientWaitRoom");
  EXPECT_EQ(beto->discovery().maxPlayers, 8);
  lan.Step(3);
  EXPECT_EQ(Text(*beto, "waitRoomCurrentPlayers"), "2 / 4");
  EXPECT_EQ(Lobby(*beto)["waitRoom"]["button"], "ready");
  EXPECT_EQ(Text(*beto, "waitRoomButton.label"), "Estoy listo");
  // The joined list comes at once, the ready list with the next repetition.
  lan.RunFor(3.1);
  EXPECT_EQ(Lobby(*beto)["waitRoom"]["players"], json::parse(R"([
      {"row":0,"name":"Ana","mark":"ready"},{"row":1,"name":"Beto","mark":"waiting"}])"));

  // Beto is ready; Cata's join sends a new joined list, and Beto's mark stays.
  Press(*beto, "waitRoomButton");
  lan.Step(3);
  Join(*cata, "Sala de Ana");
  lan.Step(3);
  const json expected = json::parse(R"([{"row":0,"name":"Ana","mark":"ready"},
      {"row":1,"name":"Beto","mark":"ready"},{"row":2,"name":"Cata","mark":"waiting"}])");
  for (Phone* p : {host, beto}) {
    SCOPED_TRACE(p->ip);
    EXPECT_EQ(Lobby(*p)["waitRoom"]["players"], expected);
    EXPECT_EQ(Text(*p, "waitRoomCurrentPlayers"), "3 / 4");
  }
  lan.RunFor(3.1);
  EXPECT_EQ(Lobby(*cata)["waitRoom"]["players"], expected);
  EXPECT_EQ(LobbyPeer::playersIP(Rooms(*cata))[2], cata->ip);
}

TEST_F(Group, RoomSizesStayBetweenTwoAndEightAndAFullRoomCannotBeJoined) {
  host = &AddPhone(2, 11);
  beto = &AddPhone(3, 22);
  cata = &AddPhone(4, 33);
  ToRoomList(*host, "Ana");
  Press(*host, "createRoomOpenButton");
  ::Lobby& f = Rooms(*host);
  Press(*host, "maxPlayerDecrementButton");
  EXPECT_EQ(f.maxPlayerConfig, 2);
  EXPECT_EQ(Text(*host, "maxPlayersText"), "2 Jugadores") << "the scene's starting text";
  for (int i = 0; i < 6; ++i) Press(*host, "maxPlayerIncrementButton");
  EXPECT_EQ(Text(*host, "maxPlayersText"), "8 Jugadores");
  EXPECT_EQ(host->discovery().maxPlayers, 8);
  Press(*host, "maxPlayerIncrementButton");
  EXPECT_EQ(f.maxPlayerConfig, 8);
  for (int i = 0; i < 7; ++i) Press(*host, "maxPlayerDecrementButton");
  EXPECT_EQ(Text(*host, "maxPlayersText"), "2 Jugadores");
  EXPECT_EQ(host->discovery().maxPlayers, 2);

  Type(*host, "newRoomName", "Mesa chica");
  Press(*host, "createRoomButton");
  ToRoomList(*beto, "Beto");
  Join(*beto, "Mesa chica");
  lan.RunFor(0.25);  // the host's lists go at most 5 times a second
  EXPECT_EQ(Text(*beto, "waitRoomCurrentPlayers"), "2 / 2");

  // Cata sees the full room with its join button shown but not usable.
  ToRoomList(*cata, "Cata");
  bool full = lan.StepUntil(
      [&] {
        const json lobby = Lobby(*cata);
        for (const json& r : lobby["roomList"]["rooms"]) {
          if (r["name"] == "Mesa chica" && r["players"] == "2 / 2" && r.value("join", "") == "full")
            return true;
        }
        return false;
      },
      12);
  EXPECT_TRUE(full) << Lobby(*cata).dump();
  // A join that reaches the host anyway (an old list) is refused: nobody else is registered.
  Lan::Use(*cata);
  const std::vector<std::string>& rows = Rooms(*cata).RoomsShown();
  const auto row = std::find(rows.begin(), rows.end(), host->ip);
  ASSERT_NE(row, rows.end());
  lan.network->sent.clear();
  cata->lobby().JoinRoom(static_cast<std::int32_t>(row - rows.begin()));
  EXPECT_EQ(lan.SentTo(Discovery::SERVER_JOIN).size(), 1u);
  lan.Step(5);
  EXPECT_EQ(host->discovery().clients.size(), 2u);
}

TEST_F(Group, LeavingAndLosingTheRoom) {
  ThreePhonesInTheRoom();
  // The room gone from Beto's list (as a scan under way leaves it): the next joined list sends
  // him back to the room list, as his back button would.
  Lan::Use(*beto);
  beto->discovery().servers.Clear();
  ASSERT_TRUE(lan.StepUntil([&] { return State(*beto) == GameState::MP_JOIN_ROOM; }, 3.5));
  const auto& triggers = beto->gm().uiAnimator->triggerLog();
  EXPECT_EQ(triggers.back(), "HideClientWaitRoom");
  lan.Step(2);
  EXPECT_EQ(Screen(*beto), "MultiplayerMode");
  // He left: the host was told, and its lists reach him no more.
  EXPECT_EQ(host->discovery().clients.size(), 2u);
  lan.RunFor(3.5);
  EXPECT_EQ(Text(*beto, "waitRoomCurrentPlayers"), "3 / 4");

  // Cata leaves by her back button, with nothing of the room left on her phone; the host
  // leaves its room: registries emptied, serving off.
  Press(*cata, "waitRoomBackButton");
  EXPECT_EQ(State(*cata), GameState::MP_JOIN_ROOM);
  EXPECT_TRUE(LobbyPeer::localReadyList(Rooms(*cata)).empty()) << "its ready marks go with it";
  EXPECT_EQ(Rooms(*cata).role(), ::Lobby::Role::kNone) << "no player of any room";
  lan.Step(2);
  EXPECT_EQ(host->discovery().clients.size(), 1u);
  Press(*host, "waitRoomBackButton");
  EXPECT_EQ(State(*host), GameState::MP_CREATE_ROOM);
  EXPECT_EQ(host->gm().uiAnimator->triggerLog().back(), "HideWaitGame");
  lan.Step(2);
  EXPECT_EQ(Screen(*host), "CreateRoom");
  EXPECT_FALSE(host->discovery().IsServing);
  EXPECT_TRUE(host->discovery().clients.empty());
  EXPECT_TRUE(LobbyPeer::localReadyList(Rooms(*host)).empty());
  EXPECT_EQ(Rooms(*host).role(), ::Lobby::Role::kNone) << "no host of any room";
}

// ---- A lobby a table can trust --------------------------------------------------------------

// The rows of the room list as a player reads them: name (and address), seats.
std::vector<std::string> Rows(const json& lobby) {
  std::vector<std::string> out;
  for (const json& r : lobby["roomList"]["rooms"]) {
    std::string row = r["name"].get<std::string>();
    if (r.contains("address")) row += " @" + r["address"].get<std::string>();
    out.push_back(row + " " + r["players"].get<std::string>());
  }
  return out;
}

TEST_F(Group, TheRoomListHoldsEveryHostedRoomInItsHostsOrderAndTellsTwinNamesApart) {
  // Eight rooms, hosted from addresses whose text order is not their number order, two of them
  // with one name; two friends still in the menus; the seeker.
  const struct {
    int host;
    const char* room;
  } rooms[] = {{30, "Sala de Ana"}, {4, "Los primos"}, {12, "Sala de Ana"}, {100, "Mesa 4"},
               {7, "Mesa 5"},       {21, "Mesa 6"},    {9, "Mesa 7"},       {200, "Mesa 8"}};
  std::vector<Phone*> hosts;
  for (const auto& r : rooms) {
    hosts.push_back(&AddPhone(r.host, static_cast<std::uint64_t>(r.host)));
    ToRoomList(*hosts.back(), "Host");
    CreateRoom(*hosts.back(), r.room, 4);
  }
  for (int idle : {5, 50}) ToRoomList(AddPhone(idle, 1), "Idle");
  Phone& seeker = AddPhone(60, 60);
  ToRoomList(seeker, "Beto");
  const std::vector<std::string> expected = {
      "Los primos 1 / 4", "Mesa 5 1 / 4", "Mesa 7 1 / 4",
      "Sala de Ana @" + PhoneAddress(12) + " 1 / 4", "Mesa 6 1 / 4",
      "Sala de Ana @" + PhoneAddress(30) + " 1 / 4", "Mesa 4 1 / 4", "Mesa 8 1 / 4"};
  ASSERT_TRUE(lan.StepUntil([&] { return Rows(Lobby(seeker)) == expected; }, 12))
      << Lobby(seeker).dump();
  // The idle phones still answer the scans, as every phone does; they are just no rooms.
  EXPECT_EQ(seeker.discovery().servers.size(), 10u);

  // Rescans come and go (every 5 s): no row blinks, none moves.
  for (int frame = 0; frame < 60 * 12; ++frame) {
    lan.Step();
    ASSERT_EQ(Rows(Lobby(seeker)), expected) << "frame " << frame;
  }
  // Each row joins its own room, whatever order the answers came in.
  Press(seeker, "roomJoinButton[3]");
  EXPECT_EQ(seeker.lobby().selectedServerIP(), PhoneAddress(12));
  EXPECT_EQ(Text(seeker, "waitRoomTitle"), "Sala de Ana");
  Press(seeker, "waitRoomBackButton");

  // A room whose host leaves goes once a whole scan passed without its answer; the twin left
  // alone is shown by its name only.
  Press(*hosts[0], "waitRoomBackButton");
  ASSERT_TRUE(lan.StepUntil([&] { return Rows(Lobby(seeker)).size() == 7; }, 12));
  const std::vector<std::string> rows = Rows(Lobby(seeker));
  EXPECT_EQ(rows[3], "Sala de Ana 1 / 4");
}

TEST_F(Group, MoreRoomsThanRowsTakePagesInTheHostsOrderThatStayPutAcrossRescans) {
  // Ten rooms, hosted from addresses in no order, for eight rows; the seeker.
  std::map<int, Phone*> hosts;
  for (int at : {30, 4, 12, 100, 7, 21, 9, 200, 3, 150}) {
    hosts[at] = &AddPhone(at, static_cast<std::uint64_t>(at));
    ToRoomList(*hosts[at], "Host");
    CreateRoom(*hosts[at], "Mesa " + std::to_string(at), 4);
  }
  Phone& seeker = AddPhone(60, 60);
  ToRoomList(seeker, "Beto");
  auto rowsOf = [](std::initializer_list<int> hostsAt) {
    std::vector<std::string> rows;
    for (int at : hostsAt) rows.push_back("Mesa " + std::to_string(at) + " 1 / 4");
    return rows;
  };
  const std::vector<std::string> first = rowsOf({3, 4, 7, 9, 12, 21, 30, 100});
  const std::vector<std::string> second = rowsOf({150, 200});
  auto shows = [&](const std::vector<std::string>& rows, const char* page) {
    const json lobby = Lobby(seeker);
    return Rows(lobby) == rows && lobby["roomList"].value("page", "") == page;
  };
  ASSERT_TRUE(lan.StepUntil([&] { return shows(first, "1 / 2"); }, 12)) << Lobby(seeker).dump();
  EXPECT_EQ(Text(seeker, "roomPageText"), "1 / 2");
  EXPECT_TRUE(Shown(seeker, "roomPagePrevButton"));
  EXPECT_FALSE(W<platform::Button>(seeker, "roomPagePrevButton").interactable()) << "no page 0";

  // The next page: the two rooms left, in the first two rows; the others' rows are hidden.
  Press(seeker, "roomPageNextButton");
  EXPECT_TRUE(shows(second, "2 / 2")) << Lobby(seeker).dump();
  EXPECT_FALSE(Shown(seeker, "roomJoinButton[2]"));
  EXPECT_FALSE(W<platform::Button>(seeker, "roomPageNextButton").interactable()) << "no page 3";
  // Rescans come and go (every 5 s): the page stays, and so do its rows.
  for (int frame = 0; frame < 60 * 12; ++frame) {
    lan.Step();
    ASSERT_TRUE(shows(second, "2 / 2")) << "frame " << frame << " " << Lobby(seeker).dump();
  }
  // A row of the second page joins its own room.
  Press(seeker, "roomJoinButton[1]");
  EXPECT_EQ(seeker.lobby().selectedServerIP(), PhoneAddress(200));
  EXPECT_EQ(Text(seeker, "waitRoomTitle"), "Mesa 200");

  // Back on the room list, a fresh scan opens on the first page; back and forth.
  Press(seeker, "waitRoomBackButton");
  ASSERT_TRUE(lan.StepUntil([&] { return shows(first, "1 / 2"); }, 12)) << Lobby(seeker).dump();
  Press(seeker, "roomPageNextButton");
  Press(seeker, "roomPagePrevButton");
  EXPECT_TRUE(shows(first, "1 / 2"));
  Press(seeker, "roomPageNextButton");

  // The second page's rooms close: the list falls back to the one page left, and the page
  // buttons go.
  Press(*hosts[150], "waitRoomBackButton");
  Press(*hosts[200], "waitRoomBackButton");
  ASSERT_TRUE(lan.StepUntil([&] { return shows(first, ""); }, 12)) << Lobby(seeker).dump();
  for (const char* paging : {"roomPagePrevButton", "roomPageNextButton", "roomPageText"}) {
    EXPECT_FALSE(Shown(seeker, paging)) << paging;
  }
}

TEST_F(Group, AJoinThatWasNotTakenIsToldTheRoomIsFull) {
  ThreePhonesOnTheRoomList();
  // Either way no list comes within 2 s: a host sends its lists to its players only.
  const struct {
    const char* what;
    const char* room;
    int size;
    bool listsLost;  // everything the room sends Cata is lost, though it gave her the seat
  } cases[] = {{"another player took the last seat first", "Mesa chica", 2, false},
               {"the room's answers are lost", "Mesa muda", 4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CreateRoom(*host, c.room, c.size);
    const int betoRow = RowOf(*beto, c.room);
    const int cataRow = RowOf(*cata, c.room);
    ASSERT_GE(betoRow, 0);
    ASSERT_GE(cataRow, 0);
    const std::string hostIp = host->ip, cataIp = cata->ip;
    lan.network->drop = [&c, hostIp, cataIp](const platform::MemoryNetwork::Datagram& d) {
      return c.listsLost && d.from == hostIp && d.to == cataIp;
    };
    // Both press Unirme on the row they read, in the same frame, Beto first.
    Lan::Use(*beto);
    W<platform::Button>(*beto, "roomJoinButton[" + std::to_string(betoRow) + "]").Click();
    Lan::Use(*cata);
    W<platform::Button>(*cata, "roomJoinButton[" + std::to_string(cataRow) + "]").Click();
    lan.RunFor(1.9);
    EXPECT_EQ(State(*beto), GameState::MP_CLIENT_WAIT_ROOM);
    // Beto's count: the host and him, and Cata too where the host gave her the seat.
    EXPECT_EQ(Text(*beto, "waitRoomCurrentPlayers"),
              (c.listsLost ? "3 / " : "2 / ") + std::to_string(c.size));
    EXPECT_EQ(State(*cata), GameState::MP_CLIENT_WAIT_ROOM) << "still waiting for a list";
    lan.RunFor(0.2);
    EXPECT_EQ(State(*cata), GameState::MP_JOIN_ROOM);
    EXPECT_TRUE(Shown(*cata, "roomFullPanel"));
    EXPECT_EQ(Text(*cata, "roomFullPanel.text"), "La sala está llena");
    EXPECT_EQ(Lobby(*cata)["roomFull"], true);
    lan.network->drop = nullptr;
    lan.Step(3);
    // A seat given but never heard of is given back: her phone said it left.
    EXPECT_EQ(host->discovery().clients.Find(cata->ip), nullptr);
    // A ready from her, had she sent one, is no seat at the host.
    lan.Inject(cata->ip, host->ip, Discovery::SERVER_CLIENT_IS_READY,
               tofrom::ToJson(ToFrom(host->ip, cata->ip)));
    lan.Step(3);
    for (const ToFrom& r : host->discovery().clientsThatAreReady) EXPECT_NE(r.client, cata->ip);
    Press(*cata, "roomFullButton");
    EXPECT_FALSE(Shown(*cata, "roomFullPanel"));
    EXPECT_EQ(Screen(*cata), "MultiplayerMode");
    // Everyone back to the room list for the next case.
    Press(*beto, "waitRoomBackButton");
    Press(*host, "waitRoomBackButton");
    Press(*host, "createRoomBackButton");
    lan.Step(3);
  }
}

// A real network loses the lobby's datagrams too: a player's join and its ready go out again
// (kRepeatGap apart) until the room has answered, so that one lost datagram neither turns a
// player away from a room with seats nor leaves it unready for good.
TEST_F(Group, ALostJoinOrReadyOrTheirAnswerIsMadeUpByACopy) {
  ThreePhonesOnTheRoomList();
  CreateRoom(*host, "Sala de Ana", 4);
  const std::string hostIp = host->ip, betoIp = beto->ip;
  const struct {
    const char* what;
    std::string from, to, address;
  } cases[] = {{"the join is lost", betoIp, hostIp, Discovery::SERVER_JOIN},
               {"the joined list that answers it is lost", hostIp, betoIp,
                Discovery::CLIENT_JOINED_LIST},
               {"the ready is lost", betoIp, hostIp, Discovery::SERVER_CLIENT_IS_READY}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int lost = 0;
    lan.network->drop = [&](const platform::MemoryNetwork::Datagram& d) {
      const bool first = lost == 0 && d.from == c.from && d.to == c.to &&
                         std::string(d.bytes.begin(), d.bytes.end()).rfind(c.address, 0) == 0;
      if (first) ++lost;
      return first;
    };
    const int row = RowOf(*beto, "Sala de Ana");
    ASSERT_GE(row, 0);
    Press(*beto, "roomJoinButton[" + std::to_string(row) + "]");
    lan.RunFor(1);
    Press(*beto, "waitRoomButton");
    lan.RunFor(1.5);  // within the 2 s a join waits for its seat, and before the lists' repeat
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(State(*beto), GameState::MP_CLIENT_WAIT_ROOM);
    EXPECT_EQ(Lobby(*beto)["roomFull"], false);
    EXPECT_NE(host->discovery().clients.Find(beto->ip), nullptr);
    EXPECT_NE(host->discovery().clientsThatAreReady.Find(beto->ip), nullptr);
    lan.network->drop = nullptr;
    Press(*beto, "waitRoomBackButton");
    lan.RunFor(3.5);
    EXPECT_EQ(host->discovery().clients.Find(beto->ip), nullptr);
  }
}

TEST_F(Group, LeavingARoomLeavesItHowEverThePlayerGoes) {
  ThreePhonesOnTheRoomList();
  CreateRoom(*host, "Sala de Ana", 4);
  CreateRoom(*cata, "Sala de Cata", 4);
  // Beto is ready in Ana's room, then goes: by Salir, by creating a room of his own, or by
  // joining Cata's room.
  const struct {
    const char* how;
    std::function<void()> leave;
    GameState where;
    std::function<void()> back;
  } ways[] = {
      {"Salir", [this] { Press(*beto, "waitRoomBackButton"); }, GameState::MP_JOIN_ROOM, [] {}},
      {"creating a room",
       [this] {
         Press(*beto, "waitRoomBackButton");
         CreateRoom(*beto, "Sala de Beto", 4);
       },
       GameState::MP_HOST_WAIT_ROOM,
       [this] {
         Press(*beto, "waitRoomBackButton");
         Press(*beto, "createRoomBackButton");
       }},
      {"joining another room",
       [this] {
         Press(*beto, "waitRoomBackButton");
         Join(*beto, "Sala de Cata");
       },
       GameState::MP_CLIENT_WAIT_ROOM, [] {}},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Join(*beto, "Sala de Ana");
    lan.Step(3);
    Press(*beto, "waitRoomButton");
    lan.Step(3);
    ASSERT_EQ(host->discovery().clientsThatAreReady.size(), 2u);
    ASSERT_EQ(Lobby(*host)["waitRoom"]["players"].size(), 2u);

    way.leave();
    lan.RunFor(0.25);
    EXPECT_EQ(State(*beto), way.where);
    // Ana's registries drop him at once, her rows at her lists' next turn.
    EXPECT_EQ(host->discovery().clients.size(), 1u);
    EXPECT_EQ(host->discovery().clientsThatAreReady.size(), 1u);
    EXPECT_EQ(Lobby(*host)["waitRoom"]["players"],
              json::parse(R"([{"row":0,"name":"Ana","mark":"ready"}])"));
    EXPECT_TRUE(LobbyPeer::localReadyList(Rooms(*beto)).empty() || way.where != GameState::MP_JOIN_ROOM);
    // Nothing of Ana's room reaches him any more: her lists are not about where he is.
    const json before = Lobby(*beto)["waitRoom"];
    lan.RunFor(3.5);
    EXPECT_EQ(Lobby(*beto)["waitRoom"]["title"], before["title"]);
    if (way.where == GameState::MP_CLIENT_WAIT_ROOM) {
      EXPECT_EQ(Text(*beto, "waitRoomTitle"), "Sala de Cata");
      EXPECT_EQ(Lobby(*beto)["waitRoom"]["players"].size(), 2u) << "Cata's room: Cata and him";
      EXPECT_EQ(Lobby(*beto)["waitRoom"]["players"][1]["mark"], "waiting")
          << "his ready in Ana's room is not a ready here";
    }
    if (way.where == GameState::MP_HOST_WAIT_ROOM) {
      EXPECT_EQ(Lobby(*beto)["waitRoom"]["players"],
                json::parse(R"([{"row":0,"name":"Beto","mark":"ready"}])"));
    }
    way.back();
    lan.Step(3);
  }
  // Ana deals: the one who left is not pulled into her game.
  Press(*host, "waitRoomButton");
  lan.RunFor(5);
  EXPECT_EQ(State(*host), GameState::GAMEPLAY);
  EXPECT_EQ(State(*beto), GameState::MP_CLIENT_WAIT_ROOM);
  EXPECT_EQ(Text(*beto, "waitRoomTitle"), "Sala de Cata");
  for (const auto& s : lan.SentTo(Discovery::CLIENT_GAME_START)) EXPECT_NE(s.to, beto->ip);
  EXPECT_FALSE(Shown(*beto, "waitRoomStartedNotice")) << "Ana's cards are not his room's";
}

TEST_F(Group, AClosedRoomSaysSoAndItsButtonLeadsBackToTheRoomList) {
  ThreePhonesOnTheRoomList();
  // Ana's room closes: she leaves her wait room, she leaves the game (Cata, not ready, watches
  // it from her wait room), or her phone goes silent (power lost: nothing she sends arrives). The
  // notice names her, and says whether she closed the room or went silent.
  const struct {
    const char* how;
    std::function<void()> close;
    double noticeWithin;
    const char* notice;
  } ways[] = {
      {"the host leaves its wait room", [this] { Press(*host, "waitRoomBackButton"); }, 0.1,
       "Ana cerró la sala"},
      {"the host leaves the game",
       [this] {
         Press(*beto, "waitRoomButton");
         lan.Step(3);
         Press(*host, "waitRoomButton");
         lan.RunFor(5);
         ASSERT_EQ(Lobby(*cata)["waitRoom"]["startedWithoutYou"], true);
         Press(*host, "exitButton");
         Press(*host, "exitLeaveButton");
         // Beto still plays: she is asked first, and ends the game for everybody.
         ASSERT_TRUE(Shown(*host, "endForAllPanel"));
         Press(*host, "endForAllYesButton");
       },
       0.1, "Ana cerró la sala"},
      {"the host goes silent",
       [this] {
         const std::string hostIp = host->ip;
         lan.network->drop = [hostIp](const platform::MemoryNetwork::Datagram& d) {
           return d.from == hostIp;
         };
       },
       7.1, "Ana se desconectó"},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    CreateRoom(*host, "Sala de Ana", 4);
    Join(*cata, "Sala de Ana");
    lan.RunFor(6.5);  // lists keep coming: no notice while they do
    ASSERT_FALSE(Shown(*cata, "roomClosedPanel"));
    if (std::string(way.how) == "the host leaves the game") Join(*beto, "Sala de Ana");
    way.close();
    const bool shownInTime = lan.StepUntil([&] { return Shown(*cata, "roomClosedPanel"); },
                                           way.noticeWithin + 0.1);
    EXPECT_TRUE(shownInTime);
    EXPECT_EQ(Text(*cata, "roomClosedPanel.text"), way.notice);
    EXPECT_EQ(Lobby(*cata)["roomClosed"], true);
    EXPECT_TRUE(Shown(*cata, "waitRoomPanel")) << "over the wait room";
    EXPECT_EQ(Text(*cata, "roomClosedButton.label"), "Ver salas") << "its button says where it goes";
    EXPECT_FALSE(W<platform::Button>(*cata, "waitRoomButton").interactable());
    // A ready that reaches the shell anyway goes nowhere: the room is left.
    lan.network->sent.clear();
    Lan::Use(*cata);
    cata->lobby().ReadyOrStartGame();
    EXPECT_TRUE(lan.SentTo(Discovery::SERVER_CLIENT_IS_READY).empty());
    EXPECT_TRUE(cata->discovery().JoinedServer().empty());
    Press(*cata, "roomClosedButton");
    EXPECT_EQ(State(*cata), GameState::MP_JOIN_ROOM);
    lan.Step(2);
    EXPECT_FALSE(Shown(*cata, "roomClosedPanel"));
    EXPECT_EQ(Screen(*cata), "MultiplayerMode");
    lan.network->drop = nullptr;
    // Ana back to her create-room screen (her restart took her to the menu), Beto to the list.
    if (State(*host) == GameState::MP_HOST_WAIT_ROOM) Press(*host, "waitRoomBackButton");
    if (State(*host) == GameState::MAIN_MENU) {
      Press(*host, "playButton");
      Press(*host, "friendsButton");
      Press(*host, "createRoomOpenButton");
    }
    if (State(*beto) != GameState::MP_JOIN_ROOM) {
      Lan::Use(*beto);
      beto->gm().RestartGame();
      lan.Step(3);
      ToRoomList(*beto, "Beto");
    }
    if (State(*host) == GameState::MP_CREATE_ROOM) Press(*host, "createRoomBackButton");
    lan.Step(3);
  }
}

TEST_F(Group, ANewRoomStartsFromNothingAndAJoinAgainIsNotReady) {
  ThreePhonesOnTheRoomList();
  // An older phone joins Ana while she is still in the menus ("Nemi Room").
  ToFrom stray(host->ip, cata->ip);
  stray.clientName = "Cata";
  lan.Inject(cata->ip, host->ip, Discovery::SERVER_JOIN, tofrom::ToJson(stray));
  lan.Step(2);
  ASSERT_EQ(host->discovery().clients.size(), 1u);
  CreateRoom(*host, "Sala de Ana", 8);
  lan.Step(3);
  EXPECT_EQ(host->discovery().clients[0].client, host->ip) << "the host first";
  EXPECT_EQ(host->discovery().clients.size(), 1u) << "the stray join is gone";

  // Beto is ready, then his game is relaunched and joins again: not ready until he says so.
  Join(*beto, "Sala de Ana");
  lan.Step(3);
  Press(*beto, "waitRoomButton");
  lan.Step(3);
  ASSERT_EQ(host->discovery().clientsThatAreReady.size(), 2u);
  Lan::Use(*beto);
  beto->engine().RequestReload();  // what a relaunch leaves: a fresh scene on the same address
  lan.Step(2);
  ToRoomList(*beto, "Beto");
  Join(*beto, "Sala de Ana");
  lan.Step(3);
  EXPECT_EQ(host->discovery().clients.size(), 2u);
  EXPECT_EQ(host->discovery().clientsThatAreReady.size(), 1u);
  EXPECT_EQ(Lobby(*host)["waitRoom"]["players"], json::parse(R"([
      {"row":0,"name":"Ana","mark":"ready"},{"row":1,"name":"Beto","mark":"waiting"}])"));
  EXPECT_EQ(Lobby(*beto)["waitRoom"]["players"][1]["mark"], "waiting");
  EXPECT_FALSE(Shown(*beto, "roomFullPanel")) << "his seat is his";

  // Names from the network are cut to what the name fields hold before they are stored and
  // relayed: a join with long names reaches every wait room cut.
  const struct {
    std::string sent;
    std::string shown;
  } names[] = {{"Maximiliano José Hernández", "Maximiliano José"},
               {std::string(5000, 'x'), std::string(16, 'x')},
               {"ÑandúÑandúÑandúÑandú", "ÑandúÑandúÑandúÑ"}};
  int n = 0;
  for (const auto& name : names) {
    SCOPED_TRACE(name.shown);
    const std::string from = PhoneAddress(80 + n++);
    ToFrom join(host->ip, from);
    join.clientName = name.sent;
    join.serverName = std::string(300, 's');
    lan.Inject(from, host->ip, Discovery::SERVER_JOIN, tofrom::ToJson(join));
    lan.RunFor(0.25);
    const ToFrom* stored = host->discovery().clients.Find(from);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->clientName, name.shown);
    EXPECT_EQ(stored->serverName, std::string(20, 's'));
    EXPECT_EQ(Lobby(*beto)["waitRoom"]["players"].back()["name"], name.shown);
  }
}

// ---- The game --------------------------------------------------------------------------------

TEST_F(Group, TheHostDealsBoardsInReadyOrderAndEachIsTitledByItsId) {
  ThreePhonesInTheRoom();
  Start({cata, beto});
  lan.Step(3);
  GameManager& shell = host->gm();
  const struct {
    Phone* phone;
    std::size_t place;
  } deal[] = {{host, 0}, {cata, 1}, {beto, 2}};
  for (const auto& d : deal) {
    SCOPED_TRACE(d.phone->ip);
    const std::int32_t id = shell.boards[d.place]->id;
    EXPECT_EQ(State(*d.phone), GameState::GAMEPLAY);
    EXPECT_TRUE(Shown(*d.phone, "gameplayUI"));
    EXPECT_EQ(Text(*d.phone, "boardTitle"), "Loteria " + std::to_string(id + 1));
    EXPECT_EQ(W<platform::Image>(*d.phone, "board").sprite().key, "board:" + std::to_string(id));
    EXPECT_EQ(Friends(*d.phone).timeBetweenCards, kT);
  }
  // The phones shuffled differently: Cata's board sits elsewhere in her own list.
  EXPECT_NE(cata->gm().boards[1]->id, shell.boards[1]->id);
  EXPECT_TRUE(Friends(*host).isHost);
  EXPECT_FALSE(Friends(*beto).isHost);
  EXPECT_FALSE(W<platform::Button>(*host, "loseButton").interactable());
  EXPECT_FALSE(host->discovery().IsServing);
  EXPECT_FALSE(host->discovery().IsAcceptingClients);
}

TEST_F(Group, AWholeDeckWithNoClaimEndsInALossEverywhere) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  // Watch when each phone hides the deck's last card and when its lose panel comes.
  std::map<Phone*, double> hidden, lost;
  for (int frame = 0; frame < 60 * 130 && lost.size() < 3; ++frame) {
    lan.Step();
    for (Phone* p : {host, beto, cata}) {
      const double now = p->engine().clock().time();
      if (Record(*p).size() == kDeck && !Active(*p, "cardPanel") && !hidden.contains(p)) {
        hidden[p] = now;
      }
      if (Active(*p, "losePanel") && !lost.contains(p)) lost[p] = now;
    }
  }
  ASSERT_EQ(lost.size(), 3u);
  const std::vector<std::int32_t>& deck = Friends(*host).calledByHost();
  std::vector<std::int32_t> hostDeck;
  for (const auto& c : host->gm().cards) hostDeck.push_back(c->id);
  EXPECT_EQ(deck, hostDeck) << "the host's deck, in its own order";
  for (Phone* p : {host, beto, cata}) {
    SCOPED_TRACE(p->ip);
    // One message a card, the deck's last three times.
    const auto sent = CardsSentTo(*p);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kDeck + 2));
    EXPECT_EQ(sent[kDeck - 1], hostDeck);
    EXPECT_EQ(sent.back(), hostDeck);
    EXPECT_EQ(Record(*p), hostDeck);
    EXPECT_NEAR(lost[p] - hidden[p], kT, 2.5 * Lan::kFrame);
    EXPECT_EQ(State(*p), GameState::ENDGAME);
    EXPECT_TRUE(W<platform::Button>(*p, "loseButton").interactable());
  }
  // Each call sounds once on the host, by its caller, and nowhere else.
  EXPECT_EQ(CardSounds(*host), kDeck);
  EXPECT_EQ(CardSounds(*beto), 0);
  // The caller's last run ends without a 55th card.
  lan.RunFor(5);
  EXPECT_EQ(CardsSentTo(*beto).size(), static_cast<std::size_t>(kDeck + 2));
}

// The host's caller keeps its own pace from the deal: the first card 3 s after it, then one
// every call interval, each card of its deck once, also when the host's own start comes back
// to it only after the first card went out.
TEST_F(Group, TheHostCallsItsDeckOnThePaceOfTheDealWhenItsOwnStartComesLate) {
  ThreePhonesInTheRoom();
  for (Phone* p : {beto, cata}) Press(*p, "waitRoomButton");
  lan.Step(5);
  const std::string self = host->ip;
  lan.network->delayOf = [self](const platform::MemoryNetwork::Datagram& d) -> std::int64_t {
    const std::string address(d.bytes.data(), std::min<std::size_t>(d.bytes.size(), 20));
    const bool ownStart = d.from == self && d.to == self &&
                          address.rfind(Discovery::CLIENT_GAME_START, 0) == 0;
    return ownStart ? 4'000'000 : 0;
  };
  const double deal = host->engine().clock().time();
  Press(*host, "waitRoomButton");

  std::vector<double> calledAt;
  const std::vector<std::int32_t>& called = Friends(*host).calledByHost();
  const double interval = GamePlayFriends::CallInterval(kT);
  lan.StepUntil(
      [&] {
        if (called.size() > calledAt.size()) calledAt.push_back(host->engine().clock().time());
        return calledAt.size() == kDeck;
      },
      3 + kDeck * interval + 5);
  ASSERT_EQ(calledAt.size(), static_cast<std::size_t>(kDeck));
  EXPECT_NEAR(calledAt[0] - deal, 3, 1.5 * Lan::kFrame) << "the countdown from the deal";
  for (std::size_t k = 1; k < calledAt.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(calledAt[k] - calledAt[k - 1], interval, 1.5 * Lan::kFrame);
  }
  std::vector<std::int32_t> hostDeck;
  for (const auto& c : host->gm().cards) hostDeck.push_back(c->id);
  EXPECT_EQ(called, hostDeck) << "every card once, in the deck's order";
  lan.Step(5);
  EXPECT_TRUE(Friends(*host).started()) << "its own start came at last";
  EXPECT_EQ(Record(*host), hostDeck) << "and its record caught up with the next card";
}

// A stop that names nobody (an older host's own win sends an empty record) is the host's win:
// the name comes from the joined list; with no board told, none shows. A claim too early is
// nobody's win: no name shows.
TEST_F(Group, AStopWithNoNameIsTheHostsWinAndAnEarlyClaimNamesNobody) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  lan.RunFor(6);
  Lan::Use(*beto);
  Friends(*beto).CheckLoteria();
  lan.Step(2);
  EXPECT_TRUE(Active(*beto, "claimTooEarlyPanel"));
  EXPECT_FALSE(Shown(*beto, "winnerNameText"));
  EXPECT_FALSE(Shown(*beto, "winningBoard"));
  lan.Inject(host->ip, cata->ip, Discovery::CLIENT_GAME_STOP,
             json{{"room", cata->discovery().seat().roomId}}.dump());
  lan.Step(2);
  ASSERT_TRUE(Active(*cata, "losePanel"));
  EXPECT_EQ(Text(*cata, "winnerNameText"), "¡Lotería! Ganó Ana");
  EXPECT_FALSE(Shown(*cata, "winningBoard"));
}

TEST_F(Group, ALostClaimOnTheHostLeavesTheOthersPlaying) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  lan.RunFor(8);
  FillBoard(*host);
  Press(*host, "loteriaButton");
  EXPECT_TRUE(Active(*host, "claimTooEarlyPanel"));
  EXPECT_EQ(State(*host), GameState::ENDGAME);
  EXPECT_FALSE(W<platform::Button>(*host, "loseButton").interactable())
      << "the host still calls for the others";
  // The exit menu holds nothing in a group game either.
  Press(*beto, "exitButton");
  EXPECT_TRUE(Shown(*beto, "exitPanel"));
  const std::size_t before = Record(*beto).size();
  lan.RunFor(10);
  EXPECT_GE(Record(*beto).size(), before + 4);
  EXPECT_EQ(State(*beto), GameState::GAMEPLAY);
  EXPECT_EQ(State(*cata), GameState::GAMEPLAY);
}

TEST(NamesAsSaidTest, NamesAreJoinedAsASentenceSaysThem) {
  struct Case {
    std::vector<std::string> names;
    std::string and_, said;
  };
  for (const Case& c : {Case{{}, "%s y %s", ""}, Case{{"Ana"}, "%s y %s", "Ana"},
                        Case{{"Ana", "Beto"}, "%s y %s", "Ana y Beto"},
                        Case{{"Ana", "Beto", "Cata", "Dani"}, "%s and %s", "Ana, Beto, Cata and Dani"},
                        // A name that looks like a placeholder stays a name.
                        Case{{"%s", "Beto"}, "%s y %s", "%s y Beto"},
                        // A translation without its placeholders still names everybody.
                        Case{{"Ana", "Beto"}, "y", "Ana, Beto"},
                        Case{{"Ana", "Beto"}, "%s y", "Ana y Beto"}}) {
    EXPECT_EQ(NamesAsSaid(c.names, c.and_), c.said) << c.and_;
  }
}

// Every phone's game screen names who plays, counts the calls as they come, and its pause menu
// says the game goes on (it holds nothing).
TEST_F(Group, TheGameScreenNamesWhoPlaysCountsTheCallsAndSaysTheGameGoesOn) {
  ThreePhonesInTheRoom();
  Start({cata, beto});
  lan.RunFor(8);
  for (Phone* p : {host, beto, cata}) {
    SCOPED_TRACE(p->ip);
    EXPECT_TRUE(Shown(*p, "tablePlayersText"));
    EXPECT_EQ(Text(*p, "tablePlayersText"), "En la mesa: Ana, Cata y Beto") << "in ready order";
    ASSERT_FALSE(Record(*p).empty());
    EXPECT_EQ(Text(*p, "calledCountText"), std::to_string(Record(*p).size()) + " de 54");
  }
  Press(*beto, "exitButton");
  EXPECT_EQ(Text(*beto, "exitPanel.text"),
            "La partida sigue.\n¿Sigues jugando?");
  const std::size_t before = Record(*beto).size();
  lan.RunFor(6);
  EXPECT_GT(Record(*beto).size(), before) << "and it does";
  EXPECT_EQ(Text(*beto, "calledCountText"), std::to_string(Record(*beto).size()) + " de 54");
}

// The winner's phone shows its win; the host ends the game with the lose panel on every other
// phone (itself included when a player won) and stops calling.
void Group::ExpectAWinEndsTheGame(bool hostWins) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  Phone* winner = hostWins ? host : beto;
  ASSERT_TRUE(lan.StepUntil([&] { return BoardAllCalled(*winner, 1); }, 130));
  lan.Step(2);
  FillBoard(*winner);
  Press(*winner, "loteriaButton");
  EXPECT_TRUE(Active(*winner, "winPanel"));
  EXPECT_EQ(State(*winner), GameState::ENDGAME);
  lan.Step(3);
  for (Phone* p : {host, beto, cata}) {
    if (p == winner) continue;
    SCOPED_TRACE(p->ip);
    EXPECT_TRUE(Active(*p, "losePanel"));
    EXPECT_FALSE(Active(*p, "winPanel"));
    EXPECT_EQ(State(*p), GameState::ENDGAME);
  }
  EXPECT_FALSE(Active(*winner, "losePanel"));
  // Every other phone names the winner and the cards it took, and shows the board that won
  // with a bean on each of its cards.
  const std::string name = winner == host ? "Ana" : "Beto";
  const std::string took = std::to_string(Friends(*host).calledByHost().size());
  for (Phone* p : {host, beto, cata}) {
    if (p == winner) continue;
    SCOPED_TRACE(p->ip);
    EXPECT_TRUE(Shown(*p, "winnerNameText"));
    EXPECT_EQ(Text(*p, "winnerNameText"), "¡Lotería! Ganó " + name + " en " + took + " cartas");
    EXPECT_FALSE(Shown(*p, "losePanel.text")) << "the winner's line is told in its place";
    ASSERT_TRUE(Shown(*p, "winningBoard"));
    EXPECT_EQ(W<platform::Image>(*p, "winningBoard").sprite().key,
              W<platform::Image>(*winner, "board").sprite().key);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(Shown(*p, "winningBoardBeans[" + std::to_string(i) + "]"));
  }
  EXPECT_TRUE(W<platform::Button>(*host, "loseButton").interactable()) << "the host may leave";
  const std::size_t sent = CardsSentTo(*cata).size();
  lan.RunFor(6);
  EXPECT_EQ(CardsSentTo(*cata).size(), sent) << "calling stopped";
  const auto stops = lan.SentTo(Discovery::CLIENT_GAME_STOP);
  EXPECT_EQ(stops.size(), 2u * Discovery::kRepeats);
  EXPECT_TRUE(std::none_of(stops.begin(), stops.end(),
                           [&](const Lan::Sent& s) { return s.to == winner->ip; }));
}

TEST_F(Group, APlayersGoodClaimWinsAndEveryOtherPhoneLoses) { ExpectAWinEndsTheGame(false); }

TEST_F(Group, TheHostsGoodClaimWinsAndEveryOtherPhoneLoses) { ExpectAWinEndsTheGame(true); }

TEST_F(Group, AWinWhileTheLastCardShowsStaysTheOnlyVerdict) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  FillBoard(*beto);
  ASSERT_TRUE(lan.StepUntil([&] { return Record(*beto).size() == kDeck; }, 130));
  ASSERT_TRUE(Active(*beto, "cardPanel"));
  Press(*beto, "loteriaButton");
  EXPECT_TRUE(Active(*beto, "winPanel"));
  EXPECT_FALSE(Active(*beto, "losePanel"));
  lan.RunFor(kT * 0.5 + 1.5 + kT + 0.1);
  EXPECT_TRUE(Active(*beto, "winPanel"));
  EXPECT_FALSE(Active(*beto, "losePanel")) << "the last card's display shows no second verdict";
  EXPECT_TRUE(W<platform::Button>(*beto, "loseButton").interactable());
  EXPECT_TRUE(Active(*cata, "losePanel"));
  EXPECT_FALSE(Active(*cata, "winPanel"));
}

TEST_F(Group, TwoGoodClaimsAtOnceLeaveTheFirstReportTheOnlyWinner) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  ASSERT_TRUE(lan.StepUntil([&] { return BoardAllCalled(*beto, 1) && BoardAllCalled(*cata, 1); },
                            130));
  FillBoard(*beto);
  FillBoard(*cata);
  // Both claims in one frame: Beto's report is on the wire first.
  Lan::Use(*beto);
  W<platform::Button>(*beto, "loteriaButton").Click();
  Lan::Use(*cata);
  W<platform::Button>(*cata, "loteriaButton").Click();
  EXPECT_TRUE(Active(*cata, "winPanel")) << "each phone judges its own claim at once";
  lan.RunFor(2);
  EXPECT_TRUE(Active(*beto, "winPanel"));
  EXPECT_FALSE(Active(*beto, "losePanel"));
  for (Phone* p : {host, cata}) {
    SCOPED_TRACE(p->ip);
    EXPECT_TRUE(Active(*p, "losePanel"));
    EXPECT_FALSE(Active(*p, "winPanel")) << "the stop replaced the later win";
    EXPECT_EQ(Friends(*p).verdict(), GamePlayFriends::Verdict::kLose);
  }
  // The host ended the game once: three stops each to itself and Cata, none to Beto; Cata's
  // later report only brought her the stop once more.
  std::map<std::string, int> stops;
  for (const auto& st : lan.SentTo(Discovery::CLIENT_GAME_STOP)) ++stops[st.to];
  EXPECT_EQ(stops, (std::map<std::string, int>{{host->ip, 3}, {cata->ip, 3 + 3}}));
}

// Each message that starts or ends something may lose two of its three copies on the way to
// (or, for the win report, from) one phone: the game still ends right everywhere.
enum class Ending { kBetoWins, kNoClaim };
struct LostCopies {
  const char* what;
  const char* address;
  bool toCata;  // whose copies are lost: Cata's, else Beto's
  Ending ending;
};

class GroupLostCopies : public Group, public ::testing::WithParamInterface<LostCopies> {};

TEST_P(GroupLostCopies, TheGameStillEndsRightOnEveryPhone) {
  const LostCopies& c = GetParam();
  ThreePhonesInTheRoom();
  Phone& target = c.toCata ? *cata : *beto;
  const bool fromTarget = c.address == std::string(Discovery::SERVER_CLIENT_WON);
  int lost = 0;
  lan.network->drop = [&](const platform::MemoryNetwork::Datagram& d) {
    std::vector<platform::osc::Message> m;
    if ((fromTarget ? d.from : d.to) != target.ip ||
        !platform::osc::Decode(d.bytes.data(), d.bytes.size(), m) ||
        m.front().address != c.address) {
      return false;
    }
    if (m.front().address == Discovery::CLIENT_GAME_PLAY_CARD &&
        tofrom::ReadToFrom(*m.front().FirstText())->playedCards.size() != kDeck) {
      return false;  // only the deck's last card
    }
    return lost < 2 ? (++lost, true) : false;
  };
  Start({beto, cata});
  lan.RunFor(1);
  EXPECT_EQ(State(*beto), GameState::GAMEPLAY);
  EXPECT_EQ(State(*cata), GameState::GAMEPLAY);
  if (c.ending == Ending::kBetoWins) {
    ASSERT_TRUE(lan.StepUntil([&] { return BoardAllCalled(*beto, 1); }, 130));
    lan.Step(2);
    FillBoard(*beto);
    Press(*beto, "loteriaButton");
    lan.RunFor(2);
    EXPECT_EQ(Friends(*beto).verdict(), GamePlayFriends::Verdict::kWin);
    const std::size_t sent = CardsSentTo(*cata).size();
    lan.RunFor(4);
    EXPECT_EQ(CardsSentTo(*cata).size(), sent) << "calling stopped";
  } else {
    ASSERT_TRUE(
        lan.StepUntil([&] { return Friends(*host).calledByHost().size() == kDeck; }, 130));
    lan.RunFor(kT * 0.5 + 1.5 + kT + 1);
    EXPECT_EQ(Friends(*beto).verdict(), GamePlayFriends::Verdict::kLose);
  }
  EXPECT_EQ(lost, 2);
  EXPECT_EQ(Friends(*host).verdict(), GamePlayFriends::Verdict::kLose);
  EXPECT_EQ(Friends(*cata).verdict(), GamePlayFriends::Verdict::kLose);
  for (Phone* p : {host, beto, cata}) EXPECT_EQ(State(*p), GameState::ENDGAME) << p->ip;
}

INSTANTIATE_TEST_SUITE_P(
    Copies, GroupLostCopies,
    ::testing::Values(
        LostCopies{"LostStart", Discovery::CLIENT_GAME_START, false, Ending::kBetoWins},
        LostCopies{"LostWon", Discovery::SERVER_CLIENT_WON, false, Ending::kBetoWins},
        LostCopies{"LostStop", Discovery::CLIENT_GAME_STOP, true, Ending::kBetoWins},
        LostCopies{"LostLastCard", Discovery::CLIENT_GAME_PLAY_CARD, true, Ending::kNoClaim}),
    [](const ::testing::TestParamInfo<LostCopies>& info) { return std::string(info.param.what); });

// A player's game that hears nothing from its room for three call intervals past the next card
// before a verdict,
// or hears that the room closed, shows the closed-room panel over the game; its button goes back
// to the main menu. The host, which calls, never waits for anyone.
TEST_F(Group, ARoomThatFallsSilentOrClosesInTheGameSaysSoOverIt) {
  ThreePhonesInTheRoom();
  // Every copy of the stop to Cata is lost.
  lan.network->drop = [&](const platform::MemoryNetwork::Datagram& d) {
    return d.to == cata->ip && testing_support::table::AddressOf(d) == Discovery::CLIENT_GAME_STOP;
  };
  Start({beto, cata});
  ASSERT_TRUE(lan.StepUntil([&] { return BoardAllCalled(*beto, 1); }, 130));
  lan.Step(2);
  FillBoard(*beto);
  Press(*beto, "loteriaButton");
  // Three call intervals after the next card was due.
  const double silence = 4 * GamePlayFriends::CallInterval(kT);
  lan.RunFor(silence - 1);
  EXPECT_EQ(State(*cata), GameState::GAMEPLAY);
  EXPECT_FALSE(Shown(*cata, "roomClosedPanel"));
  // A window sleeping between frames wakes for the silence's end: it is among the deadlines.
  const platform::Engine& engine = cata->engine();
  EXPECT_LE(engine.NextDeadlineMicros(), engine.clock().timeMicros() + platform::Clock::ToMicros(1.05));
  lan.RunFor(1.5);
  EXPECT_TRUE(Shown(*cata, "roomClosedPanel"));
  EXPECT_EQ(Text(*cata, "roomClosedPanel.text"), "Ana se desconectó");
  for (Phone* p : {host, beto}) EXPECT_FALSE(Shown(*p, "roomClosedPanel")) << p->ip;
  EXPECT_EQ(Text(*cata, "roomClosedButton.label"), "Ir al menú") << "its button says where it goes";
  Press(*cata, "roomClosedButton");
  lan.Step(3);
  EXPECT_EQ(State(*cata), GameState::MAIN_MENU);
  EXPECT_FALSE(Shown(*cata, "gameplayUI"));
}

TEST_F(Group, TheHostLeavingItsGameClosesTheRoomForEveryPlayerStillPlaying) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  lan.RunFor(8);
  // Beto's claim was too early: he shows his loss, and the room's closing changes nothing on him.
  Lan::Use(*beto);
  Friends(*beto).CheckLoteria();
  ASSERT_EQ(Friends(*beto).verdict(), GamePlayFriends::Verdict::kLose);
  // Only the room can say it closed: a stranger's word, and a card list older than the one on
  // screen, change nothing.
  lan.Inject(PhoneAddress(77), cata->ip, Discovery::CLIENT_ROOM_CLOSED, "{}");
  lan.Inject(host->ip, cata->ip, Discovery::CLIENT_GAME_PLAY_CARD,
             "{\"playedCards\":[" + std::to_string(Friends(*host).calledByHost().front()) + "]}");
  const std::string onScreen = W<platform::Image>(*cata, "card").sprite().key;
  lan.Step(2);
  EXPECT_FALSE(Shown(*cata, "roomClosedPanel"));
  EXPECT_EQ(W<platform::Image>(*cata, "card").sprite().key, onScreen);
  HostEndsTheGameForAll();
  const auto closed = lan.SentTo(Discovery::CLIENT_ROOM_CLOSED);
  EXPECT_EQ(std::count_if(closed.begin(), closed.end(),
                          [&](const Lan::Sent& m) { return m.from == host->ip; }),
            2);
  lan.Step(2);
  EXPECT_TRUE(Shown(*cata, "roomClosedPanel"));
  // Beto, out of the game and watching it, hears it too: no other game will come.
  EXPECT_TRUE(Shown(*beto, "roomClosedPanel"));
  EXPECT_EQ(Text(*beto, "roomClosedPanel.text"), "Ana cerró la sala");
  EXPECT_TRUE(Active(*beto, "claimTooEarlyPanel"));
  EXPECT_EQ(State(*host), GameState::MAIN_MENU);
}

TEST_F(Group, ACopyOfTheStartChangesNothingOnAPhoneInTheGame) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  lan.Step(3);
  W<platform::Toggle>(*beto, "beansToggles[0]").SetIsOn(true);
  const std::string title = Text(*beto, "boardTitle");
  platform::log::Capture log;
  lan.RunFor(1);
  EXPECT_TRUE(log.Contains("this phone's game is already on"));
  EXPECT_TRUE(W<platform::Toggle>(*beto, "beansToggles[0]").isOn()) << "the bean stays";
  EXPECT_EQ(Text(*beto, "boardTitle"), title);
}

TEST_F(Group, AJoinedButNeverReadyPhoneWatchesTheGameStartWithoutItAndChangesNothing) {
  ThreePhonesInTheRoom();
  for (Phone* p : {beto}) Press(*p, "waitRoomButton");  // Cata never gets ready
  lan.Step(5);
  // The host starts once, however often its button is pressed before its own start is back.
  Lan::Use(*host);
  W<platform::Button>(*host, "waitRoomButton").Click();
  platform::log::Capture log;
  host->lobby().ReadyOrStartGame();
  EXPECT_TRUE(log.Contains("no second deal"));
  lan.RunFor(10);
  const auto starts = lan.SentTo(Discovery::CLIENT_GAME_START);
  EXPECT_EQ(starts.size(), 2u * Discovery::kRepeats);
  EXPECT_TRUE(std::none_of(starts.begin(), starts.end(),
                           [&](const Lan::Sent& s) { return s.to == cata->ip; }));

  // Cata's wait room says the game started without her, and nothing of it reaches her game.
  EXPECT_EQ(State(*cata), GameState::MP_CLIENT_WAIT_ROOM);
  EXPECT_FALSE(Shown(*cata, "gameplayUI"));
  EXPECT_TRUE(Shown(*cata, "waitRoomPanel"));
  EXPECT_GE(Record(*beto).size(), 4u);
  EXPECT_TRUE(Record(*cata).empty()) << "the cards change nothing on her";
  EXPECT_FALSE(Active(*cata, "cardPanel"));
  EXPECT_TRUE(Shown(*cata, "waitRoomStartedNotice"));
  EXPECT_EQ(Text(*cata, "waitRoomStartedNotice"), "La partida ya empezó");
  EXPECT_FALSE(Shown(*cata, "waitRoomCurrentPlayers"));
  EXPECT_FALSE(W<platform::Button>(*cata, "waitRoomButton").interactable());
  EXPECT_EQ(Lobby(*cata)["waitRoom"]["startedWithoutYou"], true);
  // No list comes from a room in play, yet that is no closed room.
  EXPECT_FALSE(Shown(*cata, "roomClosedPanel"));

  ASSERT_TRUE(lan.StepUntil([&] { return BoardAllCalled(*beto); }, 130));
  lan.Step(2);
  FillBoard(*beto);
  Press(*beto, "loteriaButton");
  lan.Step(3);
  EXPECT_EQ(State(*host), GameState::ENDGAME);
  EXPECT_EQ(State(*cata), GameState::MP_CLIENT_WAIT_ROOM) << "the stop changes nothing on her";
  EXPECT_FALSE(Active(*cata, "losePanel"));
  // A press that reaches the button anyway deals nothing: she is no host.
  Lan::Use(*cata);
  log.Clear();
  cata->lobby().ReadyOrStartGame();
  lan.Step(3);
  EXPECT_EQ(lan.SentTo(Discovery::CLIENT_GAME_START).size(), 2u * Discovery::kRepeats);
  EXPECT_TRUE(Friends(*cata).calledByHost().empty());
  // Her way out is the room list.
  Press(*cata, "waitRoomBackButton");
  EXPECT_EQ(State(*cata), GameState::MP_JOIN_ROOM);
  lan.Step(2);
  EXPECT_FALSE(Shown(*cata, "waitRoomStartedNotice"));
}

// ---- What the network may say ----------------------------------------------------------------

TEST_F(Group, UnknownBoardsAndCardsFromTheRoomEndOnlyThatOperation) {
  ThreePhonesInTheRoom();
  Press(*beto, "waitRoomButton");
  lan.Step(3);
  // The host's word, as the host says it: in its room's name.
  const std::string room = host->discovery().hostedRoom().id();
  auto fromHost = [&](const char* address, const std::string& text) {
    lan.Inject(host->ip, beto->ip, address, R"({"room":")" + room + "\"," + text.substr(1));
    lan.Step(2);
  };
  platform::log::Capture log;
  for (const char* start : {R"({"playSet":20})", R"({"playSet":-1})", R"({"playSet":2147483647})"}) {
    SCOPED_TRACE(start);
    fromHost(Discovery::CLIENT_GAME_START, start);
    EXPECT_EQ(State(*beto), GameState::MP_CLIENT_WAIT_ROOM);
    EXPECT_FALSE(Shown(*beto, "gameplayUI"));
  }
  EXPECT_TRUE(log.Contains("out of range for sortedBoards"));

  // A good start at a difficulty outside the table: the board, but the difficulty and the pace
  // stay as they were.
  const Difficulty before = beto->gm().difficulty;
  fromHost(Discovery::CLIENT_GAME_START, R"({"playSet":6,"difficulty":-2147483648})");
  EXPECT_EQ(State(*beto), GameState::GAMEPLAY);
  EXPECT_EQ(beto->gm().difficulty, before);
  EXPECT_TRUE(log.Contains("difficulty -2147483648 is not in the table"));
  EXPECT_EQ(Text(*beto, "boardTitle"), "Loteria 7");
  EXPECT_EQ(Friends(*beto).timeBetweenCards, 0.0f);
  // Lists no caller sends: a card outside the deck, a card twice, more cards than the deck has.
  std::string huge = R"({"playedCards":[)";
  for (int i = 0; i < 10000; ++i) huge += std::to_string(i % kDeck) + ",";
  huge += "0]}";
  std::string sameCard = R"({"playedCards":[)";
  for (int i = 0; i < kDeck; ++i) sameCard += "5,";
  sameCard += "5]}";
  for (const std::string& list :
       {std::string(R"({"playedCards":[]})"), std::string(R"({"playedCards":[3,999]})"),
        std::string(R"({"playedCards":[-5,3]})"), std::string(R"({"playedCards":[3,2147483647]})"),
        std::string(R"({"playedCards":[3,7,3]})"), huge, sameCard}) {
    SCOPED_TRACE(list.substr(0, 40));
    log.Clear();
    fromHost(Discovery::CLIENT_GAME_PLAY_CARD, list);
    EXPECT_TRUE(log.Contains("Card message with a list no caller sends"));
    EXPECT_TRUE(Record(*beto).empty());
    EXPECT_FALSE(Active(*beto, "cardPanel"));
  }

  // A card list records every card not yet recorded, in order, and shows the newest; the same
  // list again, or an older and shorter one, records nothing new.
  fromHost(Discovery::CLIENT_GAME_PLAY_CARD, R"({"playedCards":[5]})");
  fromHost(Discovery::CLIENT_GAME_PLAY_CARD, R"({"playedCards":[5,9,12]})");
  EXPECT_EQ(Record(*beto), (std::vector<std::int32_t>{5, 9, 12}));
  EXPECT_EQ(W<platform::Image>(*beto, "card").sprite().key, "card:12");
  fromHost(Discovery::CLIENT_GAME_PLAY_CARD, R"({"playedCards":[5,9,12]})");
  fromHost(Discovery::CLIENT_GAME_PLAY_CARD, R"({"playedCards":[5,9]})");
  EXPECT_EQ(Record(*beto), (std::vector<std::int32_t>{5, 9, 12}));
  // A list that says other cards were called before is none the room sent: a whole board of
  // uncalled cards slipped in after the calls cannot make a board win.
  log.Clear();
  fromHost(Discovery::CLIENT_GAME_PLAY_CARD, R"({"playedCards":[5,30,31,32]})");
  EXPECT_TRUE(log.Contains("Card message with a list no caller sends"));
  EXPECT_EQ(Record(*beto), (std::vector<std::int32_t>{5, 9, 12}));
  // The same from a stranger, or from the room's address without its name, is not the room's
  // word.
  lan.Inject(PhoneAddress(77), beto->ip, Discovery::CLIENT_GAME_PLAY_CARD,
             R"({"room":")" + room + R"(","playedCards":[5,9,12,1]})");
  lan.Inject(host->ip, beto->ip, Discovery::CLIENT_GAME_PLAY_CARD, R"({"playedCards":[5,9,12,1]})");
  lan.Step(2);
  EXPECT_EQ(Record(*beto).size(), 3u);
}

// With a fifth of all datagrams lost: rooms are still found, the wait rooms agree once players
// retry as players do (join again, press ready again), and a board whose cards were all called
// wins although card messages were lost on the way.
// ---- A seat taken back, a room gone on with --------------------------------------------------

// The row of `p`'s room list that shows `room`'s game under way, once a scan has found it; -1
// when none does.
int RowOfGameUnderWay(Phone& p, Lan& lan, const std::string& room) {
  int row = -1;
  lan.StepUntil(
      [&] {
        for (int i = 0; i < kRoomRows; ++i) {
          const std::string idx = "[" + std::to_string(i) + "]";
          auto* name = p.engine().scene().FindComponent<platform::Text>("roomName" + idx);
          auto* state = p.engine().scene().FindComponent<platform::Text>("roomState" + idx);
          if (name->text() == room && state->text().starts_with("Partida en curso\n(")) {
            row = i;
            return true;
          }
        }
        return false;
      },
      12);
  return row;
}

// Beto's app dies in the game; started again with the same preferences, on its old address or
// a new one, it lists the game under way with Volver, presses it and plays on: its board, beans
// and calls come back, the next card comes, and it can win. Meanwhile the host kept its seat and
// called on for Cata; a phone that kept no seat sees the game under way and nothing to press.
void Group::ExpectASeatTakenBack(bool newAddress) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  ASSERT_TRUE(lan.StepUntil([&] { return Record(*beto).size() >= 4; }, 30));
  lan.Step(5);
  for (int i : {0, 5}) W<platform::Toggle>(*beto, "beansToggles[" + std::to_string(i) + "]").SetIsOn(true);
  lan.Step();
  const std::string title = Text(*beto, "boardTitle");
  const std::vector<std::int32_t> calls = Record(*beto);
  const std::string oldIP = beto->ip;
  lan.Remove(*beto);

  const std::size_t before = Record(*cata).size();
  lan.RunFor(3 * GamePlayFriends::CallInterval(kT));
  EXPECT_GE(Record(*cata).size(), before + 2) << "the host calls on";
  EXPECT_TRUE(host->discovery().clients.Contains(oldIP)) << "and keeps the silent seat";

  beto = &lan.Add(newAddress ? PhoneAddress(9) : oldIP, 44, lan.PrefsOf(oldIP));
  for (GameManager::DifficultyRow& row : beto->gm().difficultyTable) row.time = kT;
  Phone& dora = AddPhone(5, 55);
  ToRoomList(*beto, "Beto");
  ToRoomList(dora, "Dora");
  const int row = RowOfGameUnderWay(*beto, lan, "Sala de Ana");
  ASSERT_GE(row, 0) << Lobby(*beto).dump();
  const std::string idx = "[" + std::to_string(row) + "]";
  EXPECT_TRUE(Shown(*beto, "roomRejoinButton" + idx));
  EXPECT_EQ(Text(*beto, "roomState" + idx), "Partida en curso\n(3 jugando)")
      << "the seats of the game, the silent one kept";
  EXPECT_FALSE(Shown(*beto, "roomJoinButton" + idx)) << "a game under way takes no join";
  EXPECT_EQ(Lobby(*beto)["roomList"]["rooms"][0].value("rejoin", false), true);
  const int doraRow = RowOfGameUnderWay(dora, lan, "Sala de Ana");
  ASSERT_GE(doraRow, 0);
  const std::string doraIdx = "[" + std::to_string(doraRow) + "]";
  EXPECT_FALSE(Shown(dora, "roomRejoinButton" + doraIdx)) << "Dora kept no seat there";
  EXPECT_FALSE(Shown(dora, "roomJoinButton" + doraIdx));
  // The state lies clear of Volver, and of the way the room plays, on both rows.
  auto clear = [&](Phone& p, const std::string& i, const std::string& other) {
    const platform::GameObject* a = p.engine().scene().Find("roomState" + i);
    const platform::GameObject* b = p.engine().scene().Find(other + i);
    if (!b->activeInHierarchy() || (b->GetComponent<platform::Text>() != nullptr &&
                                    b->GetComponent<platform::Text>()->text().empty())) {
      return true;
    }
    const platform::Rect r = a->WorldRect(), s = b->WorldRect();
    return r.x >= s.x + s.w || s.x >= r.x + r.w || r.y >= s.y + s.h || s.y >= r.y + r.h;
  };
  for (const char* other : {"roomRejoinButton", "roomPattern"}) {
    EXPECT_TRUE(clear(*beto, idx, other)) << other;
    EXPECT_TRUE(clear(dora, doraIdx, other)) << other;
  }

  Press(*beto, "roomRejoinButton" + idx);
  // Back in the game, with everything called so far, in under 2 s.
  EXPECT_TRUE(lan.StepUntil(
      [&] {
        return State(*beto) == GameState::GAMEPLAY && Record(*beto) == Friends(*host).calledByHost();
      },
      2));
  EXPECT_EQ(Text(*beto, "boardTitle"), title);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(W<platform::Toggle>(*beto, "beansToggles[" + std::to_string(i) + "]").isOn(),
              i == 0 || i == 5)
        << i;
  }
  ASSERT_GE(Record(*beto).size(), calls.size());
  EXPECT_TRUE(std::equal(calls.begin(), calls.end(), Record(*beto).begin()));
  EXPECT_EQ(host->discovery().clients.Contains(oldIP), !newAddress);
  EXPECT_TRUE(host->discovery().clients.Contains(beto->ip));
  const std::size_t had = Record(*beto).size();
  EXPECT_TRUE(lan.StepUntil([&] { return Record(*beto).size() == had + 1; },
                            GamePlayFriends::CallInterval(kT) + 0.1))
      << "the next card";

  ASSERT_NO_FATAL_FAILURE(BetoWins());
  EXPECT_FALSE(beto->engine().prefs().HasKey("groupSeat")) << "a seat is kept no longer than its game";
  EXPECT_FALSE(host->engine().prefs().HasKey("hostedRoom"));
}

TEST_F(Group, APlayerWhoseAppDiedTakesItsSeatBackOnItsOldAddressAndCanWin) {
  ExpectASeatTakenBack(false);
}

TEST_F(Group, APlayerWhoseAppDiedTakesItsSeatBackOnANewAddressAndCanWin) {
  ExpectASeatTakenBack(true);
}

// Beto's app dies and the game is won while he is away: started again, he still finds the game
// with Volver, and pressing it shows him his board and that he lost; his seat is kept no more.
TEST_F(Group, APlayerBackAfterTheGameWasWonTakesItsSeatBackAndSeesItLost) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  ASSERT_TRUE(lan.StepUntil([&] { return Record(*beto).size() >= 3; }, 30));
  const std::string title = Text(*beto, "boardTitle");
  const std::string ip = beto->ip;
  lan.Remove(*beto);
  ASSERT_TRUE(lan.StepUntil([&] { return BoardAllCalled(*cata, 1); }, 130));
  FillBoard(*cata);
  Press(*cata, "loteriaButton");
  lan.Step(3);
  ASSERT_TRUE(Active(*cata, "winPanel"));
  ASSERT_TRUE(Active(*host, "losePanel"));

  beto = &lan.Add(ip, 44, lan.PrefsOf(ip));
  lan.Step();
  ToRoomList(*beto, "Beto");
  const int row = RowOfGameUnderWay(*beto, lan, "Sala de Ana");
  ASSERT_GE(row, 0) << "a won game is still there to come back to";
  Press(*beto, "roomRejoinButton[" + std::to_string(row) + "]");
  lan.Step(3);
  EXPECT_TRUE(Active(*beto, "losePanel"));
  EXPECT_FALSE(Active(*beto, "winPanel"));
  EXPECT_EQ(Text(*beto, "boardTitle"), title);
  EXPECT_FALSE(beto->engine().prefs().HasKey("groupSeat"));
  EXPECT_TRUE(Active(*cata, "winPanel")) << "the winner stays the winner";
}

// Ana's app dies in the game she hosts; started again with the same preferences, the play-mode
// screen offers to go on, and her caller calls on from her kept deck where it stopped: the
// players still there take the next cards as new, and Beto wins.
TEST_F(Group, AHostStartedAgainGoesOnCallingAndAPlayerStillThereWins) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  ASSERT_TRUE(lan.StepUntil([&] { return Friends(*host).calledByHost().size() >= 4; }, 30));
  W<platform::Toggle>(*host, "beansToggles[2]").SetIsOn(true);
  lan.Step();
  const std::vector<std::int32_t> calls = Friends(*host).calledByHost();
  std::vector<std::int32_t> deck;
  for (const auto& c : host->gm().cards) deck.push_back(c->id);
  const std::string title = Text(*host, "boardTitle");
  const std::string ip = host->ip;
  lan.Remove(*host);

  host = &lan.Add(ip, 99, lan.PrefsOf(ip));
  for (GameManager::DifficultyRow& row : host->gm().difficultyTable) row.time = kT;
  lan.Step();
  EXPECT_EQ(W<platform::InputField>(*host, "nameInputField").text(), "Ana") << "the name is kept";
  Press(*host, "playButton");
  EXPECT_TRUE(Shown(*host, "resumeRoomButton"));
  EXPECT_FALSE(Shown(*host, "friendsHintText"));
  Press(*host, "resumeRoomButton");
  EXPECT_EQ(State(*host), GameState::GAMEPLAY);
  EXPECT_EQ(Text(*host, "boardTitle"), title);
  EXPECT_TRUE(W<platform::Toggle>(*host, "beansToggles[2]").isOn());
  const std::vector<std::int32_t>& called = Friends(*host).calledByHost();
  ASSERT_GT(called.size(), calls.size());
  EXPECT_TRUE(std::equal(called.begin(), called.end(), deck.begin())) << "the kept deck, in order";
  ASSERT_TRUE(lan.StepUntil([&] { return Record(*beto).size() > calls.size(); }, 1));
  for (Phone* p : {beto, cata}) {
    EXPECT_EQ(State(*p), GameState::GAMEPLAY) << p->ip;
    EXPECT_FALSE(Shown(*p, "roomClosedPanel")) << p->ip;
    EXPECT_EQ(Record(*p), Friends(*host).calledByHost()) << p->ip;
  }

  ASSERT_NO_FATAL_FAILURE(BetoWins());
  EXPECT_FALSE(host->engine().prefs().HasKey("hostedRoom")) << "a room is kept no longer than its game";
}

// Beto's link goes down in the game: his room falls silent and he sees it closed, but his seat
// stays kept; once the link is back he goes to the menu, finds the game under way and takes his
// seat back. A room its host closes keeps no seat.
TEST_F(Group, APlayerWhoseRoomFellSilentTakesItsSeatBackOnceItsLinkIsBack) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  ASSERT_TRUE(lan.StepUntil([&] { return Record(*beto).size() >= 3; }, 30));
  bool linkDown = true;
  lan.network->drop = [&](const platform::MemoryNetwork::Datagram& d) {
    return linkDown && (d.to == beto->ip || d.from == beto->ip);
  };
  ASSERT_TRUE(lan.StepUntil([&] { return Shown(*beto, "roomClosedPanel"); },
                            5 * GamePlayFriends::CallInterval(kT)));
  lan.Step(2);
  EXPECT_TRUE(beto->engine().prefs().HasKey("groupSeat")) << "a silent room may come back";
  linkDown = false;
  Press(*beto, "roomClosedButton");
  lan.Step(2);
  EXPECT_TRUE(beto->engine().prefs().HasKey("groupSeat"));
  ToRoomList(*beto, "Beto");
  const int row = RowOfGameUnderWay(*beto, lan, "Sala de Ana");
  ASSERT_GE(row, 0);
  Press(*beto, "roomRejoinButton[" + std::to_string(row) + "]");
  EXPECT_TRUE(lan.StepUntil(
      [&] {
        return State(*beto) == GameState::GAMEPLAY && Record(*beto) == Friends(*host).calledByHost();
      },
      2));
  EXPECT_FALSE(Shown(*beto, "roomClosedPanel"));

  // Ana leaves her game: the room is closed for Beto, and his seat is kept no more.
  HostEndsTheGameForAll();
  lan.Step(3);
  EXPECT_TRUE(Shown(*beto, "roomClosedPanel"));
  EXPECT_FALSE(beto->engine().prefs().HasKey("groupSeat"));
  EXPECT_FALSE(host->engine().prefs().HasKey("hostedRoom"));
}

// A seat is taken back only with its token, in its room's game: not before the deal, not with
// a wrong or missing token, not from an address that holds another seat, and not into a later
// room of the same host.
TEST_F(Group, ASeatIsTakenBackOnlyWithItsTokenInTheGameOfItsRoom) {
  ThreePhonesInTheRoom();
  Press(*beto, "waitRoomButton");
  Press(*cata, "waitRoomButton");
  lan.Step(5);
  const std::string token = beto->discovery().seat().token;
  const std::string id = host->discovery().hostedRoom().id();
  ASSERT_FALSE(token.empty());
  auto resume = [&](const std::string& from, const std::optional<std::string>& seat,
                    const std::string& room) {
    ToFrom r(host->ip, from);
    r.clientName = "Beto";
    r.room = room;
    r.seat = seat;
    auto startsTo = [&] {
      const auto starts = lan.SentTo(Discovery::CLIENT_GAME_START);
      return std::count_if(starts.begin(), starts.end(), [&](const Lan::Sent& m) { return m.to == from; });
    };
    const auto before = startsTo();
    lan.Inject(from, host->ip, Discovery::SERVER_RESUME, tofrom::ToJson(r));
    lan.RunFor(1.5);
    return startsTo() - before;
  };
  const std::string stranger = PhoneAddress(77);
  platform::log::Capture log;
  EXPECT_EQ(resume(stranger, token, id), 0) << "no game is under way yet";
  Press(*host, "waitRoomButton");
  lan.RunFor(6);
  const struct {
    const char* what;
    std::string from;
    std::optional<std::string> seat;
    std::string room;
  } refused[] = {
      {"a wrong token", stranger, "0123456789abcdef", id},
      {"no token", stranger, std::nullopt, id},
      {"an empty token", stranger, "", id},
      {"another room's id", stranger, token, "fedcba9876543210"},
      {"an address that holds another seat", cata->ip, token, id},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    const std::size_t lines = log.Lines().size();
    EXPECT_EQ(resume(r.from, r.seat, r.room), 0);
    EXPECT_GT(log.Lines().size(), lines) << "a refusal says so";
  }
  EXPECT_TRUE(log.Contains("Resume refused from " + stranger));
  EXPECT_EQ(resume(stranger, token, id), Discovery::kRepeats) << "the seat's own word holds";

  // Ana leaves the game, hosts a new room and deals it: the old seat's word is no word there.
  HostEndsTheGameForAll();
  lan.Step(3);
  ToRoomList(*host, "Ana");
  CreateRoom(*host, "Otra", 2);
  lan.Step(3);
  Press(*host, "waitRoomButton");
  lan.RunFor(4);
  ASSERT_EQ(State(*host), GameState::GAMEPLAY);
  const std::string later = PhoneAddress(78);
  EXPECT_EQ(resume(later, token, id), 0);
  EXPECT_EQ(resume(later, token, host->discovery().hostedRoom().id()), 0);
}

TEST_F(Group, WithOneDatagramInFiveLostTheLobbyConvergesAndAFullBoardStillWins) {
  std::mt19937 coin(2026);
  std::vector<platform::MemoryNetwork::Datagram> lost;
  lan.network->drop = [&](const platform::MemoryNetwork::Datagram& d) {
    const bool drop = std::uniform_int_distribution<int>(0, 4)(coin) == 0;
    if (drop) lost.push_back(d);
    return drop;
  };
  ThreePhonesOnTheRoomList();
  CreateRoom(*host, "Sala de Ana", 4);
  lan.Step(3);

  auto InTheList = [&](Phone& p) {
    const auto& ips = LobbyPeer::playersIP(Rooms(p));
    return std::find(ips.begin(), ips.end(), p.ip) != ips.end();
  };
  auto ownRowReady = [&](Phone& p) {
    const auto& ips = LobbyPeer::playersIP(Rooms(p));
    for (std::size_t i = 0; i < ips.size(); ++i) {
      if (ips[i] == p.ip) return W<platform::Image>(p, "readyIcon[" + std::to_string(i) + "]").enabled();
    }
    return false;
  };
  auto agreed = [&] {
    for (Phone* p : {host, beto, cata}) {
      const json players = Lobby(*p)["waitRoom"]["players"];
      if (players.size() != 3) return false;
      for (const json& r : players) {
        if (r["mark"] != "ready") return false;
      }
    }
    return true;
  };
  for (int attempt = 0; attempt < 30 && !agreed(); ++attempt) {
    for (Phone* p : {beto, cata}) {
      if (State(*p) == GameState::MP_JOIN_ROOM) {
        const int row = RowOf(*p, "Sala de Ana", 11);
        if (row >= 0) Press(*p, "roomJoinButton[" + std::to_string(row) + "]");
      } else if (!InTheList(*p)) {
        Press(*p, "waitRoomBackButton");  // no list names this phone: the join was lost
      } else if (!ownRowReady(*p)) {
        Press(*p, "waitRoomButton");
      }
    }
    lan.RunFor(3.5);
  }
  ASSERT_TRUE(agreed()) << Lobby(*host).dump() << Lobby(*beto).dump() << Lobby(*cata).dump();
  for (Phone* p : {host, beto, cata}) EXPECT_EQ(Text(*p, "waitRoomCurrentPlayers"), "3 / 4");

  // Play on with a phone whose start came (one of three copies is enough).
  Press(*host, "waitRoomButton");
  lan.Step(5);
  // A player whose start came and whose board's cards all come three calls before the deck's
  // end, so that a lost call is made up by a later one.
  auto endsEarly = [&](Phone& p) {
    const std::vector<CardRef>& deck = host->gm().cards;
    std::size_t last = 0;
    for (std::int32_t id : Peer::boardCards(Friends(p))) {
      const auto it = std::find_if(deck.begin(), deck.end(),
                                   [&](const CardRef& c) { return c->id == id; });
      last = std::max(last, static_cast<std::size_t>(it - deck.begin()));
    }
    return last + 3 < deck.size();
  };
  Phone* player = nullptr;
  for (Phone* p : {beto, cata}) {
    if (State(*p) == GameState::GAMEPLAY && endsEarly(*p)) player = p;
  }
  ASSERT_NE(player, nullptr) << "both starts lost, or no board that ends early";
  ASSERT_TRUE(lan.StepUntil([&] { return BoardAllCalled(*player, 3); }, 130));
  lan.Step(2);
  int lostCards = 0;
  for (const auto& d : lost) {
    std::vector<platform::osc::Message> m;
    if (d.to == player->ip && platform::osc::Decode(d.bytes.data(), d.bytes.size(), m) &&
        m.front().address == Discovery::CLIENT_GAME_PLAY_CARD) {
      ++lostCards;
    }
  }
  EXPECT_GT(lostCards, 0) << "some calls never reached the player";
  FillBoard(*player);
  Press(*player, "loteriaButton");
  EXPECT_TRUE(Active(*player, "winPanel"));
  EXPECT_FALSE(Active(*player, "losePanel"));
}

}  // namespace

// ---- Patterns in a room ----------------------------------------------------------------------

namespace {

// What the host last told `p` at a deal, as a plain phone reads it.
std::optional<ToFrom> StartSentTo(Lan& lan, const Phone& p) {
  std::optional<ToFrom> last;
  for (const auto& s : lan.SentTo(Discovery::CLIENT_GAME_START)) {
    if (s.to == p.ip) last = tofrom::ReadToFrom(*s.message.FirstText());
  }
  return last;
}

}  // namespace

// A room of four plays three games with "Cambia cada ronda" chosen on the host's create-room
// screen: each game plays the rotation's next pattern on every phone, the first to cover it wins
// and the others lose. The room list names the pattern and what an older phone plays there.
TEST_F(Group, ARoomOfFourPlaysThreeRoundsOfRotatingPatternsToTheirVerdicts) {
  ThreePhonesOnTheRoomList();
  Phone* dani = &AddPhone(5, 44);
  ToRoomList(*dani, "Dani");
  const std::vector<Phone*> all = {host, beto, cata, dani};
  for (int round = 0; round < 3; ++round) {
    const rules::Pattern expected = rules::Rotation()[static_cast<std::size_t>(round)];
    SCOPED_TRACE(rules::PatternName(expected));
    if (round > 0) {
      for (Phone* p : all) {
        // The scene was built anew: the tests' pace again.
        for (GameManager::DifficultyRow& r : p->gm().difficultyTable) r.time = kT;
        Press(*p, "playButton");
        Press(*p, "friendsButton");
      }
    }
    Press(*host, "createRoomOpenButton");
    if (round == 0) Press(*host, "roomPatternChoice[" + std::to_string(rules::kRotatingChoice) + "]");
    Type(*host, "newRoomName", "Sala de Ana");
    while (Rooms(*host).maxPlayerConfig < 4) Press(*host, "maxPlayerIncrementButton");
    Press(*host, "createRoomButton");
    const int row = RowOf(*beto, "Sala de Ana");
    ASSERT_GE(row, 0);
    EXPECT_EQ(Text(*beto, "roomPattern[" + std::to_string(row) + "]"),
              rules::PatternName(expected) + " (jugadores con versión antigua: tabla llena)");
    for (Phone* p : {beto, cata, dani}) Join(*p, "Sala de Ana");
    lan.Step(5);
    Start({beto, cata, dani});
    lan.Step(3);
    for (Phone* p : all) {
      EXPECT_EQ(Friends(*p).options.pattern, expected) << p->ip;
      EXPECT_EQ(Active(*p, "patternBanner"), expected != rules::Pattern::kFull) << p->ip;
      const std::optional<ToFrom> start = StartSentTo(lan, *p);
      ASSERT_TRUE(start) << p->ip;
      EXPECT_EQ(start->pattern, rules::Number(expected));
    }
    // The first phone whose board the calls cover on the pattern puts its beans there and claims.
    Phone* winner = nullptr;
    rules::Judgement won;
    ASSERT_TRUE(lan.StepUntil(
        [&] {
          for (Phone* p : all) {
            won = rules::JudgeBoard(Peer::boardCards(Friends(*p)), Record(*p), expected);
            if (won.wins) winner = p;
            if (winner != nullptr) return true;
          }
          return false;
        },
        130));
    for (int i = 0; i < 16; ++i) {
      if (won.figure.Has(i)) {
        W<platform::Toggle>(*winner, "beansToggles[" + std::to_string(i) + "]").SetIsOn(true);
      }
    }
    lan.Step();
    EXPECT_FALSE(Active(*winner, "patternBanner")) << "gone with the first card";
    Press(*winner, "loteriaButton");
    lan.Step(3 * 60);
    for (Phone* p : all) {
      SCOPED_TRACE(p->ip);
      EXPECT_EQ(Active(*p, "winPanel"), p == winner);
      EXPECT_EQ(Active(*p, "losePanel"), p != winner);
    }
    // Everyone back to the menu; the host's next room plays the next pattern.
    for (Phone* p : all) {
      Press(*p, p == winner ? "winRestartButton" : "loseButton");
      lan.Step(2);
    }
  }
}

// Beto claims before his board is called: he sees what it lacks, is out, and watches on with
// Seguir mirando until Cata's win, which he then sees; Ana and Cata see who sang early.
TEST_F(Group, AClaimTooEarlyShowsWhatIsMissingTellsTheOthersAndWatchesOnToTheVerdict) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  lan.RunFor(6);
  FillBoard(*beto);
  Press(*beto, "loteriaButton");
  EXPECT_TRUE(Active(*beto, "claimTooEarlyPanel"));
  const std::size_t missing = Friends(*beto).missingAtClaim().size();
  ASSERT_GT(missing, 0u);
  EXPECT_EQ(Text(*beto, "missingCardsText").rfind("Te faltan " + std::to_string(missing) + ": ", 0), 0u)
      << Text(*beto, "missingCardsText");
  lan.Step(3);
  for (Phone* p : {host, cata}) {
    EXPECT_TRUE(Shown(*p, "earlyClaimNotice")) << p->ip;
    EXPECT_EQ(Text(*p, "earlyClaimNotice"), "Beto cantó antes de tiempo") << p->ip;
    EXPECT_FALSE(Shown(*p, "tablePlayersText")) << "the notice is told in its place: " << p->ip;
  }
  EXPECT_FALSE(Shown(*beto, "earlyClaimNotice")) << "the claimant knows";
  lan.RunFor(GamePlayFriends::kNoticeSeconds + 0.1);
  for (Phone* p : {host, cata}) {
    EXPECT_FALSE(Shown(*p, "earlyClaimNotice")) << "gone: " << p->ip;
    EXPECT_TRUE(Shown(*p, "tablePlayersText")) << "who plays, back: " << p->ip;
  }
  Press(*beto, "keepWatchingButton");
  EXPECT_FALSE(Active(*beto, "claimTooEarlyPanel"));
  // No second claim, and the calls keep coming.
  Lan::Use(*beto);
  Friends(*beto).CheckLoteria();
  EXPECT_FALSE(Active(*beto, "winPanel"));
  const std::size_t seen = Record(*beto).size();
  ASSERT_TRUE(lan.StepUntil([&] { return BoardAllCalled(*cata, 1); }, 130));
  EXPECT_GT(Record(*beto).size(), seen) << "he watches the calls";
  lan.Step(2);
  FillBoard(*cata);
  Press(*cata, "loteriaButton");
  lan.Step(3);
  EXPECT_TRUE(Active(*beto, "losePanel")) << "the verdict comes to the watcher";
  EXPECT_EQ(Text(*beto, "winnerNameText").rfind("¡Lotería! Ganó Cata", 0), 0u);
  // A word from a stranger, or an early claim of a seat that is not dealt, tells nobody.
  EXPECT_FALSE(Shown(*host, "earlyClaimNotice"));
}

// Otra partida: the same room, back in the wait room with its score; the old game's words do
// not count in the new one; an older phone, which has no way back to a wait room, is let go and
// stays at its end panel.
TEST_F(Group, AnotherGameInTheSameRoomKeepsItsSeatsAndTellsTheScore) {
  ThreePhonesInTheRoom();
  Start({beto, cata});
  BetoWins();
  lan.Step(5);
  // Ana, who lost, may start another once the game is over; Beto and Cata wait for her.
  ASSERT_TRUE(Shown(*host, "rematchButton"));
  EXPECT_EQ(Text(*host, "loseButton.label"), "Salir");
  // Salir beside Otra partida: its label went with the button, so the word is whole on it.
  for (const char* leave : {"loseButton", "winRestartButton"}) {
    const platform::GameObject& button = *host->engine().scene().Find(leave);
    const platform::Rect label = host->engine().scene().Find(std::string(leave) + ".label")->rect;
    EXPECT_EQ(label.w, button.rect.w) << leave;
    EXPECT_EQ(label.h, button.rect.h) << leave;
  }
  for (Phone* p : {beto, cata}) {
    EXPECT_TRUE(Shown(*p, "rematchWaitText")) << p->ip;
    EXPECT_EQ(Text(*p, "rematchWaitText"), "Esperando a que Ana empiece otra") << p->ip;
    EXPECT_FALSE(Shown(*p, "rematchButton")) << p->ip;
  }
  const std::string id = host->discovery().hostedRoom().id();
  const std::string betoToken = beto->discovery().seat().token;
  const std::vector<std::int32_t> oldCalls = Friends(*host).calledByHost();
  Press(*host, "rematchButton");
  lan.RunFor(1);
  EXPECT_EQ(State(*host), GameState::MP_HOST_WAIT_ROOM);
  for (Phone* p : {beto, cata}) EXPECT_EQ(State(*p), GameState::MP_CLIENT_WAIT_ROOM) << p->ip;
  EXPECT_EQ(host->discovery().hostedRoom().id(), id) << "the same room";
  EXPECT_EQ(beto->discovery().seat().token, betoToken) << "the seat keeps its token";
  for (Phone* p : {host, beto, cata}) {
    EXPECT_TRUE(Shown(*p, "scoreText")) << p->ip;
    EXPECT_EQ(Text(*p, "scoreText"), "Beto 1") << p->ip;
    EXPECT_FALSE(Shown(*p, "gameplayUI")) << p->ip;
  }
  EXPECT_EQ(Lobby(*host)["waitRoom"]["players"].size(), 3u);
  // Nobody but the host is ready: the ready marks were cleared.
  EXPECT_EQ(host->discovery().clientsThatAreReady.size(), 1u);
  // A late copy of the old game's calls changes nothing in the new one.
  lan.Inject(host->ip, beto->ip, Discovery::CLIENT_GAME_PLAY_CARD,
             json{{"playedCards", oldCalls}, {"room", id}}.dump());
  lan.Step(2);
  EXPECT_EQ(State(*beto), GameState::MP_CLIENT_WAIT_ROOM);
  EXPECT_FALSE(Lobby(*beto)["waitRoom"]["startedWithoutYou"]);
  // The second game: Beto wins again; the score follows.
  Start({beto, cata});
  lan.Step(3);
  for (Phone* p : {host, beto, cata}) EXPECT_EQ(State(*p), GameState::GAMEPLAY) << p->ip;
  // The first phone whose board is called claims it and wins.
  Phone* winner = nullptr;
  ASSERT_TRUE(lan.StepUntil(
      [&] {
        for (Phone* p : {host, beto, cata}) {
          if (winner == nullptr && BoardAllCalled(*p)) winner = p;
        }
        return winner != nullptr;
      },
      130));
  lan.Step(2);
  FillBoard(*winner);
  Press(*winner, "loteriaButton");
  lan.Step(5);
  Press(*host, "rematchButton");
  lan.RunFor(1);
  const std::string name = winner == host ? "Ana" : winner == beto ? "Beto" : "Cata";
  EXPECT_EQ(Text(*cata, "scoreText"), winner == beto ? "Beto 2" : "Beto 1, " + name + " 1");
  EXPECT_EQ(Text(*host, "scoreText"), Text(*cata, "scoreText"));
}

// Cata plays as an older phone would: she hears only the addresses such a phone binds, says
// nothing on the ones ours added, and what she says reaches the host without our keys.
void PlayAsAnOlderPhone(Lan& lan, const std::string& older) {
  lan.network->drop = [&lan, older](const platform::MemoryNetwork::Datagram& d) {
    if (d.to == older) return !testing_support::table::OlderPhoneKnows(testing_support::table::AddressOf(d));
    if (d.from != older) return false;
    const std::string address = testing_support::table::AddressOf(d);
    if (!testing_support::table::OlderPhoneKnows(address)) return true;
    std::vector<platform::osc::Message> m;
    platform::osc::Decode(d.bytes.data(), d.bytes.size(), m);
    const std::string* text = m.empty() ? nullptr : m.front().FirstText();
    json record = text ? json::parse(*text, nullptr, false) : json();
    if (!record.is_object()) return false;
    bool ours = false;
    for (const char* key : {"room", "seat", "missing", "playing", "pattern", "quickRound", "noHelps",
                            "wonBoard", "wonAfter", "round", "wins"}) {
      ours |= record.erase(key) != 0;
    }
    if (!ours) return false;
    lan.network->Inject(d.from, d.to, d.port, platform::osc::Encode({address, {{'s', record.dump()}}, {}}));
    return true;
  };
}

// At Otra partida an older phone's seat is let go: it is told nothing new and stays at its end
// panel, whose Jugar otra vez takes it to the menu; from there it joins the room again, not
// ready, and plays the next game.
TEST_F(Group, AnOlderPhoneStaysAtItsEndPanelAtAnotherGameAndMayJoinAgain) {
  ThreePhonesOnTheRoomList();
  PlayAsAnOlderPhone(lan, cata->ip);
  CreateRoom(*host, "Sala de Ana", 4);
  Join(*beto, "Sala de Ana");
  Join(*cata, "Sala de Ana");
  lan.RunFor(0.25);
  ASSERT_EQ(host->discovery().clients.size(), 3u);
  ASSERT_NE(host->discovery().hostedRoom().SeatOf(cata->ip), nullptr);
  EXPECT_FALSE(host->discovery().hostedRoom().SeatOf(cata->ip)->speaksTokens) << "an older phone's seat";
  Start({beto, cata});
  BetoWins();
  lan.Step(5);
  const std::size_t sentBefore = lan.network->sent.size();
  Press(*host, "rematchButton");
  lan.RunFor(1);
  EXPECT_EQ(State(*beto), GameState::MP_CLIENT_WAIT_ROOM);
  EXPECT_EQ(host->discovery().clients.Find(cata->ip), nullptr) << "her seat is let go";
  EXPECT_EQ(host->discovery().hostedRoom().SeatOf(cata->ip), nullptr);
  EXPECT_EQ(Lobby(*host)["waitRoom"]["players"].size(), 2u);
  EXPECT_EQ(Lobby(*beto)["waitRoom"]["players"].size(), 2u);
  // Nothing after the game's end is sent to her but the lists she ignores at her end panel.
  for (std::size_t k = sentBefore; k < lan.network->sent.size(); ++k) {
    const auto& d = lan.network->sent[k];
    if (d.to != cata->ip) continue;
    const std::string address = testing_support::table::AddressOf(d);
    EXPECT_TRUE(address == Discovery::CLIENT_JOINED_LIST || address == Discovery::CLIENT_READY_LIST)
        << address;
  }
  EXPECT_EQ(State(*cata), GameState::ENDGAME);
  EXPECT_TRUE(Active(*cata, "losePanel"));
  // Jugar otra vez: the menu; the room list; the room again, where she waits, not ready.
  Press(*cata, "loseButton");
  lan.Step(3);
  ToRoomList(*cata, "Cata");
  Join(*cata, "Sala de Ana");
  lan.RunFor(0.5);
  EXPECT_EQ(State(*cata), GameState::MP_CLIENT_WAIT_ROOM);
  EXPECT_EQ(Lobby(*host)["waitRoom"]["players"], json::parse(R"([
      {"row":0,"name":"Ana","mark":"ready"},{"row":1,"name":"Beto","mark":"waiting"},
      {"row":2,"name":"Cata","mark":"waiting"}])"));
  EXPECT_EQ(host->discovery().clientsThatAreReady.size(), 1u);
  // And she is dealt in the next game with Beto.
  Start({beto, cata});
  lan.Step(3);
  for (Phone* p : {host, beto, cata}) EXPECT_EQ(State(*p), GameState::GAMEPLAY) << p->ip;
}

// In a room that plays a line, the host judges an older phone's claim (it says no pattern) on
// the full board, and one of ours on the line; a quick round ends after 30 cards with nobody's
// win, the older phone told so by the stop.
TEST_F(Group, AnOlderPhonesClaimIsJudgedOnTheFullBoardAndAQuickRoundEndsWithNoWinner) {
  // Shuffles that call a line of Beto's or Cata's within the quick round's 30 cards.
  ThreePhonesOnTheRoomList(12);
  Lan::Use(*host);
  host->gm().playOptions->Choose(rules::Number(rules::Pattern::kLine));
  host->gm().playOptions->SetQuickRound(true);
  CreateRoom(*host, "Sala de Ana", 4);
  Join(*beto, "Sala de Ana");
  Join(*cata, "Sala de Ana");
  lan.Step(5);
  Start({beto, cata});
  lan.Step(3);
  EXPECT_TRUE(Friends(*beto).options.quickRound);
  // Run until a line of Beto's or Cata's board is called; that player claims as an older phone
  // would: its seat's word, but no pattern.
  Phone* claimer = nullptr;
  ASSERT_TRUE(lan.StepUntil(
      [&] {
        for (Phone* p : {beto, cata}) {
          if (rules::Wins(Peer::boardCards(Friends(*p)), Friends(*host).calledByHost(),
                          rules::Pattern::kLine)) {
            claimer = p;
          }
        }
        return claimer != nullptr || Friends(*host).calledByHost().size() >= 30;
      },
      80));
  ASSERT_NE(claimer, nullptr) << "these shuffles call a line within 30 cards";
  Phone* other = claimer == beto ? cata : beto;
  EXPECT_FALSE(rules::Wins(Peer::boardCards(Friends(*claimer)), Friends(*host).calledByHost()));
  ASSERT_NE(claimer->discovery().servers.Find(host->ip), nullptr);
  ToFrom claim = *claimer->discovery().servers.Find(host->ip);
  claim.client = claimer->ip;
  claim.seat = claimer->discovery().seat().token;
  claim.pattern = 0;
  lan.Inject(claimer->ip, host->ip, Discovery::SERVER_CLIENT_WON, tofrom::ToJson(claim));
  lan.Step(3);
  EXPECT_TRUE(host->discovery().hostedRoom().winner().empty()) << "judged on the full board";
  // The host told it what its full board still lacks: it shows them, out of the game.
  EXPECT_TRUE(Active(*claimer, "claimTooEarlyPanel"));
  EXPECT_EQ(Friends(*claimer).verdict(), GamePlayFriends::Verdict::kLose);
  // Nobody else claims: the quick round ends after its 30th card, with the stop for everyone.
  ASSERT_TRUE(lan.StepUntil([&] { return Friends(*host).calledByHost().size() >= 30; }, 80));
  lan.RunFor(10);
  EXPECT_EQ(Friends(*host).calledByHost().size(), 30u);
  for (Phone* p : {host, other}) {
    EXPECT_TRUE(Active(*p, "losePanel")) << p->ip;
    EXPECT_FALSE(Active(*p, "winnerNameText")) << p->ip << ": nobody won the quick round";
  }
  const auto stops = lan.SentTo(Discovery::CLIENT_GAME_STOP);
  EXPECT_TRUE(std::any_of(stops.begin(), stops.end(),
                          [&](const Lan::Sent& s) { return s.to == other->ip; }));
}

// ---- The web table -----------------------------------------------------------------------------

namespace {

// The joined list the host last sent `to`, as a plain phone reads it.
std::vector<ToFrom> JoinedListSentTo(Lan& lan, const std::string& to) {
  std::vector<ToFrom> last;
  for (const auto& s : lan.SentTo(Discovery::CLIENT_JOINED_LIST)) {
    if (s.to != to) continue;
    const std::optional<ToFromArrayWrapper> list = tofrom::ReadWrapper(*s.message.FirstText());
    last = list ? std::vector<ToFrom>(list->elements.begin(), list->elements.end()) : std::vector<ToFrom>();
  }
  return last;
}

}  // namespace

// A plain phone and a browser's page sit in Ana's room: the plain phone's wait room lists the
// page's seat by its name (its stand-in address reaches no wire), the host's wait room shows
// the page's address and marks the page away while its socket is down, and the game plays on.
TEST_F(Group, APlainPhonesWaitRoomListsAWebSeatByNameAndPlaysOn) {
  testing_support::FakeWebServer server;
  host = &AddPhone(2, 11);
  Rooms(*host).webListen = [&server, this](const web::Options& options, std::function<void()>) {
    EXPECT_EQ(options.address, host->ip);
    EXPECT_EQ(options.port, 7000);
    EXPECT_EQ(options.roomCode.size(), 4u);
    return std::make_unique<testing_support::ForwardingWebServer>(server);
  };
  ToRoomList(*host, "Ana");
  CreateRoom(*host, "Sala de Ana", 4);
  lan.Step(3);
  const std::string url = Lobby(*host)["waitRoom"]["webUrl"];
  ASSERT_EQ(url.rfind("http://" + server.Listening() + "/", 0), 0u) << url;
  EXPECT_TRUE(Shown(*host, "webQrImage"));
  const std::string code = url.substr(url.size() - 4);

  // The plain phone joins and is ready, as one built without our keys would.
  const std::string plain = PhoneAddress(9);
  ToFrom record(host->ip, plain);
  record.clientName = "Viejo";
  lan.Inject(plain, host->ip, Discovery::SERVER_JOIN, tofrom::ToJson(record));
  lan.RunFor(0.5);
  lan.Inject(plain, host->ip, Discovery::SERVER_CLIENT_IS_READY, tofrom::ToJson(record));
  lan.RunFor(0.5);
  // Lupe's page takes a seat and is ready.
  const web::ConnectionId lupe = server.Open();
  server.Say(lupe, web::page::Encode(web::page::FromPage{web::page::Hello{code, "Lupe", {}}}));
  lan.RunFor(0.5);
  server.Say(lupe, web::page::Encode(web::page::FromPage{web::page::Ready{}}));
  lan.RunFor(1);

  const std::vector<ToFrom> listed = JoinedListSentTo(lan, plain);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[2].clientName, "Lupe");
  for (const auto& s : lan.SentTo()) EXPECT_FALSE(web::WebSeats::IsSeatAddress(s.to)) << s.to;
  EXPECT_EQ(Lobby(*host)["waitRoom"]["players"][2]["name"], "Lupe");
  EXPECT_EQ(Lobby(*host)["waitRoom"]["players"][2]["mark"], "ready");
  EXPECT_EQ(Text(*host, "waitRoomCurrentPlayers"), "2 / 4 y 1 en el teléfono")
      << "the page's seat sits on top of the room's size";

  // Away, the page's seat is held and marked; back, it is not.
  server.Drop(lupe);
  lan.RunFor(0.5);
  EXPECT_EQ(Lobby(*host)["waitRoom"]["players"][2]["name"], "Lupe (sin conexión)");
  const web::ConnectionId back = server.Open();
  const std::string token = server.Last(lupe, "welcome")["seat"];
  server.Say(back, web::page::Encode(web::page::FromPage{web::page::Hello{code, "Lupe", token}}));
  lan.RunFor(0.5);
  EXPECT_EQ(Lobby(*host)["waitRoom"]["players"][2]["name"], "Lupe");

  // The game: the plain phone and the page are dealt, and both hear the calls.
  Press(*host, "waitRoomButton");
  lan.RunFor(6);
  bool plainDealt = false;
  for (const auto& s : lan.SentTo(Discovery::CLIENT_GAME_START)) plainDealt |= s.to == plain;
  EXPECT_TRUE(plainDealt);
  EXPECT_FALSE(server.Last(back, "start").is_null());
  EXPECT_FALSE(server.Last(back, "calls").is_null());
  bool plainHeardCalls = false;
  for (const auto& s : lan.SentTo(Discovery::CLIENT_GAME_PLAY_CARD)) plainHeardCalls |= s.to == plain;
  EXPECT_TRUE(plainHeardCalls);
  // A claim too early from the page: told what it lacks, and the game goes on for everybody.
  server.Say(back, web::page::Encode(web::page::FromPage{web::page::Claim{}}));
  lan.RunFor(0.5);
  EXPECT_FALSE(server.Last(back, "missing").is_null());
  EXPECT_TRUE(host->discovery().GameInProgress());
  // The room closes with the host's leaving: the page is told.
  Lan::Use(*host);
  host->gm().RestartGame();
  lan.Step(3);
  EXPECT_EQ(server.Last(back, "closed")["why"], "closed");
}

// Ana's game quits with a browser's page seated and dealt; started again, she takes up her kept
// room: the desktop seats play on, and what the room says to the page's seat (whose table went
// with the old game) is lost with a log line, never a datagram nor a fault.
TEST_F(Group, AHostStartedAgainTakesUpARoomWhereABrowserSat) {
  testing_support::FakeWebServer server;
  ThreePhonesOnTheRoomList();
  Rooms(*host).webListen = [&server](const web::Options&, std::function<void()>) {
    return std::make_unique<testing_support::ForwardingWebServer>(server);
  };
  CreateRoom(*host, "Sala de Ana", 2);
  Join(*beto, "Sala de Ana");
  lan.RunFor(0.25);
  const std::string url = Lobby(*host)["waitRoom"]["webUrl"];
  const std::string code = url.substr(url.size() - 4);
  const web::ConnectionId lupe = server.Open();
  server.Say(lupe, web::page::Encode(web::page::FromPage{web::page::Hello{code, "Lupe", {}}}));
  lan.RunFor(0.5);
  server.Say(lupe, web::page::Encode(web::page::FromPage{web::page::Ready{}}));
  Start({beto});
  ASSERT_TRUE(lan.StepUntil([&] { return Friends(*host).calledByHost().size() >= 3; }, 30));
  ASSERT_FALSE(server.Last(lupe, "start").is_null());
  const std::string ip = host->ip;
  lan.Remove(*host);

  host = &lan.Add(ip, 99, lan.PrefsOf(ip));
  for (GameManager::DifficultyRow& row : host->gm().difficultyTable) row.time = kT;
  lan.Step();
  Press(*host, "playButton");
  ASSERT_TRUE(Shown(*host, "resumeRoomButton")) << "the room with the page's seat was kept";
  Press(*host, "resumeRoomButton");
  EXPECT_EQ(State(*host), GameState::GAMEPLAY);
  const std::size_t before = Record(*beto).size();
  ASSERT_TRUE(lan.StepUntil([&] { return Record(*beto).size() > before + 1; }, 30));
  EXPECT_EQ(State(*beto), GameState::GAMEPLAY);
  for (const auto& s : lan.SentTo()) EXPECT_FALSE(room::IsBrowserSeat(s.to)) << s.to;
}
