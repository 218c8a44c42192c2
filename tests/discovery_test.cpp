// The network component on phones that share an in-memory network: the address and prefix, the
// room scan, the host's registries and their broadcasts, the game messages, and the checks that
// keep a stranger from steering another phone's game. Time is the simulated frame clock.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "net/Discovery.h"
#include "net/Registry.h"
#include "net_support.h"
#include "platform/fault.h"
#include "platform/log.h"

namespace {

using platform::InterfaceAddress;
using testing_support::Lan;
using testing_support::Phone;

// Counts raised notifications and keeps the last payload.
struct Seen {
  int count = 0;
  std::vector<ToFrom> last;
  void Watch(platform::Event<>& e) {
    e.AddListener([this] { ++count; });
  }
  void Watch(MessageEvent& e) {
    e.AddListener([this](const ToFrom& r) {
      ++count;
      last = {r};
    });
  }
  void Watch(ArrayMessageEvent& e) {
    e.AddListener([this](const std::vector<ToFrom>& l) {
      ++count;
      last = l;
    });
  }
};

// The cards of board `id` in these tests: sixteen in a row from the id on.
rules::CardList TestBoard(std::int32_t id) {
  rules::CardList cards;
  for (int k = 0; k < 16; ++k) cards.push_back((id + k) % 54);
  return cards;
}

std::vector<std::string> Clients(const std::vector<ToFrom>& list) {
  std::vector<std::string> out;
  for (const ToFrom& r : list) out.push_back(r.client);
  return out;
}

// ---- The registries ----------------------------------------------------------------------------

TEST(Registry, HoldsEachAddressOnceInRegistrationOrder) {
  Registry players(&ToFrom::client);
  auto player = [](const std::string& ip, const std::string& name) {
    ToFrom r("127.0.0.1", ip);
    r.clientName = name;
    return r;
  };
  struct Step {
    const char* what;
    std::function<bool()> run;
    bool result;
    std::vector<std::string> after;
  };
  const std::vector<Step> steps = {
      {"first", [&] { return players.Add(player("127.0.0.5", "Ana")); }, true, {"127.0.0.5"}},
      {"second", [&] { return players.Add(player("127.0.0.3", "Beto")); }, true,
       {"127.0.0.5", "127.0.0.3"}},
      {"again", [&] { return players.Add(player("127.0.0.5", "Otra")); }, false,
       {"127.0.0.5", "127.0.0.3"}},
      {"put in place", [&] { players.Put(player("127.0.0.5", "Ana B")); return true; }, true,
       {"127.0.0.5", "127.0.0.3"}},
      {"put new", [&] { players.Put(player("127.0.0.9", "Cata")); return true; }, true,
       {"127.0.0.5", "127.0.0.3", "127.0.0.9"}},
      {"remove", [&] { return players.Remove("127.0.0.3"); }, true, {"127.0.0.5", "127.0.0.9"}},
      {"remove unknown", [&] { return players.Remove("127.0.0.3"); }, false,
       {"127.0.0.5", "127.0.0.9"}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.run(), s.result) << s.what;
    EXPECT_EQ(Clients(players), s.after) << s.what;
  }
  ASSERT_NE(players.Find("127.0.0.5"), nullptr);
  EXPECT_EQ(players.Find("127.0.0.5")->clientName, "Ana B");
  EXPECT_EQ(players.Find("127.0.0.3"), nullptr);
  players.Clear();
  EXPECT_TRUE(players.empty());

  // The rooms a scan found go by the room's address, not the asker's.
  Registry rooms(&ToFrom::server);
  EXPECT_TRUE(rooms.Add(ToFrom("127.0.0.40", "127.0.0.2")));
  EXPECT_FALSE(rooms.Add(ToFrom("127.0.0.40", "127.0.0.7")));
  EXPECT_TRUE(rooms.Contains("127.0.0.40"));
}

// ---- The phone's address -----------------------------------------------------------------------

InterfaceAddress V4(std::string name, std::string address, bool loopback = false) {
  return {std::move(name), true, std::move(address), loopback};
}
InterfaceAddress V6(std::string name, std::string address) {
  return {std::move(name), false, std::move(address), false};
}

TEST(LocalAddress, TheLastIPv4AddressWinsAndGivesThePrefix) {
  Lan lan;
  Discovery& d = lan.Add("127.0.0.2").discovery();
  d.engine().pinnedAddress.clear();
  struct Case {
    const char* what;
    std::optional<std::vector<InterfaceAddress>> lookup;
    std::string ip;
    std::string prefix;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"two IPv4 then IPv6",
       std::vector{V4("eth0", "10.0.0.5"), V4("wlan0", "192.168.1.23"), V6("wlan0", "fe80::1")},
       "192.168.1.23", "192.168.1.", false},
      {"no IPv4 at all", std::vector{V6("eth0", "fe80::2")}, "127.0.0.1", "127.0.0.", false},
      {"nothing", std::vector<InterfaceAddress>{}, "127.0.0.1", "127.0.0.", false},
      {"the lookup fails", std::nullopt, "127.0.0.1", "127.0.0.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.localIP = "127.0.0.1";
    d.localIPPrefix = "120.0.0.";
    d.hostAddresses = [&c] { return c.lookup; };
    platform::log::Capture log;
    d.DetectLocalIP();
    d.GetIPPrefix();
    EXPECT_EQ(d.localIP, c.ip);
    EXPECT_EQ(d.localIPPrefix, c.prefix);
    EXPECT_EQ(log.Contains("Falla al localizar la IP local"), c.logged);
    EXPECT_EQ(log.Lines().size(), c.logged ? 1u : 0u);
  }

  // A pinned address is the phone's address; nothing is looked up.
  d.engine().pinnedAddress = "127.0.0.9";
  d.hostAddresses = [] { return std::vector{V4("eth0", "10.1.1.1")}; };
  d.DetectLocalIP();
  EXPECT_EQ(d.localIP, "127.0.0.9");
}

TEST(LocalAddress, APrefixNeedsFourParts) {
  Lan lan;
  Discovery& d = lan.Add("127.0.0.2").discovery();
  for (const auto& [ip, prefix] : std::vector<std::pair<std::string, std::string>>{
           {"192.168.1.23", "192.168.1."},
           {"10.0.0", "keep."},
           {"1.2.3.4.5", "keep."},
           {"", "keep."},
           {"a.b.c.d", "a.b.c."}}) {
    d.localIP = ip;
    d.localIPPrefix = "keep.";
    d.GetIPPrefix();
    EXPECT_EQ(d.localIPPrefix, prefix) << ip;
  }
}

TEST(LocalAddress, ADesktopFindsItsLanAddressPastContainersAndTunnels) {
  const std::vector<InterfaceAddress> desktop = {
      V4("lo", "127.0.0.1", true),   V4("enp3s0", "192.168.1.40"), V6("enp3s0", "fe80::1"),
      V4("docker0", "172.17.0.1"),   V4("br-5f2a9c", "172.18.0.1"), V4("veth12ab", "169.254.3.3"),
      V4("virbr0", "192.168.122.1"), V4("vmnet8", "172.16.5.1"),    V4("tun0", "10.8.0.6"),
      V4("tap0", "10.9.0.2"),        V4("wg0", "10.10.0.3"),        V6("lo", "::1"),
  };
  const std::vector<InterfaceAddress> kept = platform::LanAddresses(desktop);
  std::vector<std::string> names;
  for (const auto& a : kept) names.push_back(a.interfaceName);
  EXPECT_EQ(names, (std::vector<std::string>{"enp3s0", "enp3s0"}));

  Lan lan;
  Discovery& d = lan.Add("127.0.0.2").discovery();
  d.engine().pinnedAddress.clear();
  d.hostAddresses = [&] { return platform::LanAddresses(desktop); };
  d.DetectLocalIP();
  EXPECT_EQ(d.localIP, "192.168.1.40");

  // The real lookup never hands back loopback.
  if (auto mine = platform::LookUpHostAddresses()) {
    for (const auto& a : *mine) EXPECT_FALSE(a.loopback || a.address.starts_with("127.")) << a.address;
  }
}

// ---- The room scan -------------------------------------------------------------------------------

TEST(RoomScan, AScanAsksEveryOtherAddressOfTheSubnetOnce) {
  struct Case {
    std::string ip;
    std::size_t queries;
  };
  for (const Case& c : {Case{"127.0.0.23", 253}, Case{"127.0.0.0", 254}, Case{"127.0.0.255", 254}}) {
    SCOPED_TRACE(c.ip);
    Lan lan;
    Phone& phone = lan.Add(c.ip);
    phone.discovery().clientName = "Ana";
    lan.network->sent.clear();
    phone.discovery().DiscoverServers();
    const auto queries = lan.SentTo(Discovery::IS_SERVER_QUERY);
    ASSERT_EQ(queries.size(), c.queries);
    ASSERT_EQ(lan.network->sent.size(), c.queries);
    std::set<std::string> to;
    for (const auto& q : queries) {
      to.insert(q.to);
      EXPECT_EQ(q.from, c.ip);
      const std::optional<ToFrom> r = tofrom::ReadToFrom(*q.message.FirstText());
      ASSERT_TRUE(r);
      EXPECT_EQ(r->server, q.to);
      EXPECT_EQ(r->client, c.ip);
      EXPECT_EQ(r->clientName, "Ana");
    }
    EXPECT_EQ(to.size(), c.queries);
    EXPECT_EQ(to.count("127.0.0.1"), 1u);
    EXPECT_EQ(to.count("127.0.0.254"), 1u);
    for (const char* never : {"127.0.0.0", "127.0.0.255"}) EXPECT_EQ(to.count(never), 0u);
    EXPECT_EQ(to.count(c.ip), 0u);
  }
}

TEST(RoomScan, ServingPhonesAnswerAndEachRoomIsListedOnce) {
  Lan lan;
  Phone& seeker = lan.Add("127.0.0.23");
  Phone& room = lan.Add("127.0.0.40");
  Phone& idle = lan.Add("127.0.0.41");
  lan.Add("127.0.1.5");  // the same machine, another /24: never asked
  room.discovery().serverName = "Sala de Ana";
  room.discovery().maxPlayers = 4;
  room.discovery().difficulty = 2;
  room.discovery().RegisterServerAsClient();
  Discovery& d = seeker.discovery();
  Seen updates;
  updates.Watch(d.OnServersUpdate);

  platform::log::Capture log;
  d.DiscoverServers();
  EXPECT_EQ(updates.count, 1);  // emptied at once, before any answer
  EXPECT_TRUE(d.servers.empty());
  lan.Step(3);
  ASSERT_EQ(d.servers.size(), 2u);
  EXPECT_EQ(updates.count, 3);
  EXPECT_EQ(d.servers[0].server, "127.0.0.40");
  EXPECT_EQ(d.servers[0].serverName, "Sala de Ana");
  EXPECT_EQ(d.servers[0].maxPlayers, 4);
  EXPECT_EQ(d.servers[0].difficulty, 2);
  EXPECT_EQ(d.servers[0].usedSeats, 1);
  EXPECT_EQ(d.servers[0].client, "127.0.0.23");
  EXPECT_EQ(d.servers[1].server, "127.0.0.41");  // not hosting, yet serving
  EXPECT_EQ(d.servers[1].serverName, "Nemi Room");
  EXPECT_EQ(d.servers[1].usedSeats, 0);
  EXPECT_TRUE(log.Contains("Server Query From: 127.0.0.23"));

  // The same answer again changes nothing; a later answer holds the room's seats, in its place.
  // Both are logged.
  ToFrom again = d.servers[0];
  log.Clear();
  lan.Inject("127.0.0.40", "127.0.0.23", Discovery::CLIENT_SERVER_ON, tofrom::ToJson(again));
  lan.Step();
  EXPECT_EQ(updates.count, 3);
  again.usedSeats = 2;
  lan.Inject("127.0.0.40", "127.0.0.23", Discovery::CLIENT_SERVER_ON, tofrom::ToJson(again));
  lan.Step();
  EXPECT_EQ(d.servers.size(), 2u);
  EXPECT_EQ(d.servers[0].usedSeats, 2);
  EXPECT_EQ(updates.count, 4);
  EXPECT_TRUE(log.Contains("Server On response: 127.0.0.40"));

  // A phone that stops serving keeps its place while the scan that would find it is under way,
  // and goes once a whole scan passed without its answer; the list never blinks empty.
  idle.discovery().IsServing = false;
  d.DiscoverServers();
  EXPECT_EQ(d.servers.size(), 2u);
  lan.Step(3);
  EXPECT_EQ(d.servers.size(), 2u);
  d.DiscoverServers();
  ASSERT_EQ(d.servers.size(), 1u);
  EXPECT_EQ(d.servers[0].server, "127.0.0.40");
  // A fresh room list forgets them all.
  d.ForgetServers();
  EXPECT_TRUE(d.servers.empty());
}

// ---- A room, host and players --------------------------------------------------------------------

// A host on .10 with its room open, and players that found it.
class Room : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = &lan.Add("127.0.0.10");
    host().serverName = "Sala";
    host().maxPlayers = 4;
    for (int i = 1; i <= 5; ++i) players_.push_back(&lan.Add("127.0.0." + std::to_string(10 + i)));
    host().boardCards = TestBoard;
    host().RegisterServerAsClient();
    for (Phone* p : players_) p->discovery().DiscoverServers();
    // Past the turn of the host's own lists: a list may go at once again.
    lan.RunFor(0.25);
    // Every phone serves, so each player also lists the others; the host is among them.
    for (Phone* p : players_) {
      ASSERT_EQ(p->discovery().servers.size(), 5u) << p->ip;
      ASSERT_EQ(p->discovery().servers[0].server, "127.0.0.10") << p->ip;
    }
    lan.network->sent.clear();
  }

  Discovery& host() { return host_->discovery(); }
  Discovery& player(int i) { return players_[static_cast<std::size_t>(i - 1)]->discovery(); }
  std::string ip(int i) { return "127.0.0." + std::to_string(10 + i); }
  void Join(int i) { player(i).SendJoin2ServerMsg("127.0.0.10"); }
  void Ready(int i) { player(i).SendReady2ServerMsg("127.0.0.10"); }
  // A record of the host's room, as the room itself sends them.
  std::string OfTheRoom(ToFrom record) {
    record.room = host().hostedRoom().id();
    return tofrom::ToJson(record);
  }
  // Recipients of the messages sent to `address` since the last clear.
  std::vector<std::string> To(const std::string& address) {
    std::vector<std::string> out;
    for (const auto& s : lan.SentTo(address)) out.push_back(s.to);
    return out;
  }

  Lan lan;
  Phone* host_ = nullptr;
  std::vector<Phone*> players_;
};

TEST_F(Room, JoiningFillsTheListsOfEveryJoinedPhoneInRegistrationOrder) {
  Seen hostList, playerList, playerReady, clientsUpdate, clientReady;
  hostList.Watch(host().OnClientJoinedList);
  playerList.Watch(player(1).OnClientJoinedList);
  playerReady.Watch(player(1).OnClientReadyList);
  clientsUpdate.Watch(host().OnClientsUpdate);
  clientReady.Watch(host().OnClientReady);
  Join(1);
  Join(2);
  // Two joins in one frame: the list that names both goes at the lists' next turn.
  lan.RunFor(0.25);
  EXPECT_EQ(Clients(host().clients), (std::vector<std::string>{"127.0.0.10", ip(1), ip(2)}));
  EXPECT_EQ(clientsUpdate.count, 2);
  EXPECT_EQ(Clients(playerList.last), Clients(host().clients));
  EXPECT_EQ(Clients(hostList.last), Clients(host().clients));
  EXPECT_EQ(host().clients[1].clientName, "Nemi");

  // A ready from a phone that never joined is no seat: dropped, nothing sent.
  lan.network->sent.clear();
  platform::log::Capture log;
  Ready(3);
  lan.Step(2);
  EXPECT_EQ(Clients(host().clientsThatAreReady), std::vector<std::string>{"127.0.0.10"});
  EXPECT_EQ(clientReady.count, 0);
  EXPECT_TRUE(To(Discovery::CLIENT_READY_LIST).empty());
  EXPECT_TRUE(log.Contains("Dropped /server/ready from " + ip(3) + ": not joined to this room"));

  // A joined player's ready is listed, and sent to the joined phones.
  Ready(2);
  lan.Step(2);
  EXPECT_EQ(Clients(host().clientsThatAreReady), (std::vector<std::string>{"127.0.0.10", ip(2)}));
  EXPECT_EQ(clientReady.count, 1);
  EXPECT_EQ(To(Discovery::CLIENT_READY_LIST),
            (std::vector<std::string>{"127.0.0.10", ip(1), ip(2)}));
  EXPECT_EQ(Clients(playerReady.last), Clients(host().clientsThatAreReady));

  // A repeated ready changes nothing: its phone alone hears the ready list again, at the lists'
  // next turn.
  lan.network->sent.clear();
  Ready(2);
  lan.Step(2);
  EXPECT_TRUE(To(Discovery::CLIENT_READY_LIST).empty());
  lan.RunFor(0.2);
  EXPECT_EQ(clientReady.count, 1);
  EXPECT_EQ(To(Discovery::CLIENT_READY_LIST), std::vector<std::string>{ip(2)});
}

TEST_F(Room, ARepeatedJoinStartsThePlayerOverAndAFullRoomTakesNoOneMore) {
  // A player that joins again (relaunched) keeps its one seat, is not ready any more, and hears
  // both lists at their next turn.
  Join(1);
  Ready(1);
  lan.Step(2);
  ASSERT_EQ(host().clientsThatAreReady.size(), 2u);
  lan.network->sent.clear();
  Join(1);
  lan.RunFor(0.25);
  EXPECT_EQ(host().clients.size(), 2u);
  EXPECT_EQ(Clients(host().clientsThatAreReady), std::vector<std::string>{"127.0.0.10"});
  EXPECT_EQ(To(Discovery::CLIENT_JOINED_LIST), (std::vector<std::string>{"127.0.0.10", ip(1)}));
  EXPECT_EQ(To(Discovery::CLIENT_READY_LIST), (std::vector<std::string>{"127.0.0.10", ip(1)}));

  // 2 of 4 registered: the next one is taken; at 3 of 4, two joins in one frame: exactly one.
  Join(2);
  lan.Step(2);
  ASSERT_EQ(host().clients.size(), 3u);
  Join(3);
  Join(4);
  lan.Step(2);
  EXPECT_EQ(Clients(host().clients),
            (std::vector<std::string>{"127.0.0.10", ip(1), ip(2), ip(3)}));
  Join(5);
  lan.Step(2);
  EXPECT_EQ(host().clients.size(), 4u);
  // The refused never hear from the room.
  EXPECT_EQ(player(4).clients.size(), 0u);
  for (const auto& s : lan.SentTo(Discovery::CLIENT_JOINED_LIST)) {
    EXPECT_NE(s.to, ip(4));
    EXPECT_NE(s.to, ip(5));
  }
}

TEST_F(Room, TheListsGoAtMostFiveTimesASecondWhateverComesInAndAFirstJoinIsAnsweredSoon) {
  Join(1);
  Join(2);
  lan.RunFor(0.5);
  lan.network->sent.clear();
  // Two seconds in which every frame brings what would each move a list: a join under a new
  // name, a ready, a repeat of a join, and a leave and a join again.
  for (int frame = 0; frame < 120; ++frame) {
    ToFrom renamed("127.0.0.10", ip(1));
    renamed.clientName = "Nombre " + std::to_string(frame);
    lan.Inject(ip(1), "127.0.0.10", Discovery::SERVER_JOIN, tofrom::ToJson(renamed));
    lan.Inject(ip(1), "127.0.0.10", Discovery::SERVER_CLIENT_IS_READY, tofrom::ToJson(renamed));
    lan.Inject(ip(2), "127.0.0.10", frame % 2 ? Discovery::SERVER_JOIN : Discovery::SERVER_LEAVE,
               tofrom::ToJson(ToFrom("127.0.0.10", ip(2))));
    lan.Step();
  }
  // Each list reaches each phone at least 0.2 s after the one before it.
  std::map<std::pair<std::string, std::string>, std::vector<std::int64_t>> times;
  for (const auto& d : lan.network->sent) {
    std::vector<platform::osc::Message> m;
    if (d.from != "127.0.0.10" || !platform::osc::Decode(d.bytes.data(), d.bytes.size(), m)) continue;
    times[{d.to, m[0].address}].push_back(d.dueMicros);
  }
  for (const char* list : {Discovery::CLIENT_JOINED_LIST, Discovery::CLIENT_READY_LIST}) {
    const auto& toPlayer = times[{ip(1), list}];
    EXPECT_GE(toPlayer.size(), 5u) << list << ": the lists still go, at their pace";
    for (const auto& [key, at] : times) {
      for (std::size_t i = 1; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 200'000 - 1000) << key.first << " " << key.second;
      }
    }
  }
  // A phone that joins now hears its seat within 0.2 s.
  Seen list;
  list.Watch(player(3).OnClientJoinedList);
  Join(3);
  lan.RunFor(0.2);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(Clients(list.last).back(), ip(3));
}

TEST_F(Room, TheListsRepeatEveryThreeSecondsFromTheLastJoinUntilTheRoomCloses) {
  auto listTimes = [&] { return lan.SentTo(Discovery::CLIENT_JOINED_LIST).size(); };
  Join(1);
  lan.Step(2);  // the join arrives and is broadcast to both
  ASSERT_EQ(listTimes(), 2u);
  lan.RunFor(2.9);
  EXPECT_EQ(listTimes(), 2u);
  // A repeated join is answered to its phone alone and leaves the wait as it was: the lists
  // repeat 3 s after the join that was taken.
  Join(1);
  lan.Step(2);
  EXPECT_EQ(listTimes(), 3u);
  lan.RunFor(0.2);
  EXPECT_EQ(listTimes(), 5u);
  EXPECT_EQ(lan.SentTo(Discovery::CLIENT_READY_LIST).size(), 3u);
  lan.RunFor(3);
  EXPECT_EQ(listTimes(), 7u);

  // Only one routine runs, however many joins came.
  Join(2);
  Join(3);
  lan.RunFor(0.25);
  const std::size_t afterJoins = listTimes();
  lan.RunFor(3.05);
  EXPECT_EQ(listTimes(), afterJoins + 4);  // one pair of lists to the four phones... once

  // The room closes: one more round, then silence.
  host().IsAcceptingClients = false;
  lan.RunFor(3.05);
  const std::size_t last = listTimes();
  EXPECT_EQ(last, afterJoins + 8);
  lan.RunFor(10);
  EXPECT_EQ(listTimes(), last);
}

TEST_F(Room, LeavingTheWaitRoomTellsNobodyAndEndsTheRepetition) {
  Join(1);
  lan.Step(2);
  Seen list;
  list.Watch(player(1).OnClientJoinedList);
  host().ClearClientLists();
  EXPECT_TRUE(host().clients.empty());
  EXPECT_TRUE(host().clientsThatAreReady.empty());
  lan.network->sent.clear();
  lan.RunFor(10);
  EXPECT_TRUE(lan.network->sent.empty());
  EXPECT_EQ(list.count, 0);
}

TEST_F(Room, ALeaverIsGoneFromBothListsAndAClosedRoomTellsItsPlayers) {
  Join(1);
  Join(2);
  Ready(1);
  lan.RunFor(0.25);
  Seen closed1, closed2, list1;
  closed1.Watch(player(1).OnRoomClosed);
  closed2.Watch(player(2).OnRoomClosed);
  list1.Watch(player(1).OnClientJoinedList);

  // Player 1 leaves: the host drops it from both registries and tells the others at once; the
  // room's messages reach player 1 no more.
  lan.network->sent.clear();
  player(1).LeaveServer();
  EXPECT_TRUE(player(1).JoinedServer().empty());
  lan.RunFor(0.25);
  EXPECT_EQ(To(Discovery::SERVER_LEAVE), std::vector<std::string>{"127.0.0.10"});
  EXPECT_EQ(Clients(host().clients), (std::vector<std::string>{"127.0.0.10", ip(2)}));
  EXPECT_EQ(Clients(host().clientsThatAreReady), std::vector<std::string>{"127.0.0.10"});
  EXPECT_EQ(To(Discovery::CLIENT_JOINED_LIST), (std::vector<std::string>{"127.0.0.10", ip(2)}));
  lan.Inject("127.0.0.10", ip(1), Discovery::CLIENT_JOINED_LIST,
             tofrom::ToJson(ToFromArrayWrapper{host().clients}));
  lan.Step();
  EXPECT_EQ(list1.count, 0);
  // A leave for nobody it holds, or in another phone's name, changes nothing.
  lan.network->sent.clear();
  player(1).SendJoin2ServerMsg("127.0.0.10");  // back in, then a stranger speaks for it
  lan.Step(2);
  lan.Inject("127.0.0.66", "127.0.0.10", Discovery::SERVER_LEAVE,
             tofrom::ToJson(ToFrom("127.0.0.10", ip(1))));
  lan.Inject(ip(3), "127.0.0.10", Discovery::SERVER_LEAVE,
             tofrom::ToJson(ToFrom("127.0.0.10", ip(3))));
  lan.Step(2);
  EXPECT_EQ(Clients(host().clients), (std::vector<std::string>{"127.0.0.10", ip(2), ip(1)}));

  // The host closes its room: every other joined player is told, the host is not; only the
  // room a player joined can close it there.
  lan.network->sent.clear();
  host().CloseRoom();
  EXPECT_TRUE(host().clients.empty());
  lan.Step(2);
  EXPECT_EQ(To(Discovery::CLIENT_ROOM_CLOSED), (std::vector<std::string>{ip(2), ip(1)}));
  EXPECT_EQ(closed1.count, 1);
  EXPECT_EQ(closed2.count, 1);
  player(3).SendJoin2ServerMsg("127.0.0.10");
  lan.Inject("127.0.0.66", ip(3), Discovery::CLIENT_ROOM_CLOSED, tofrom::ToJson(ToFrom()));
  lan.Inject(ip(3), ip(3), Discovery::CLIENT_ROOM_CLOSED, tofrom::ToJson(ToFrom()));
  Seen closed3;
  closed3.Watch(player(3).OnRoomClosed);
  lan.Step(2);
  EXPECT_EQ(closed3.count, 0);
}

TEST_F(Room, TheHostDealsRelaysCardsAndEndsTheGameForEveryoneButTheWinner) {
  Join(1);
  Join(2);
  lan.Step(2);
  Ready(1);
  Ready(2);
  lan.Step(2);
  Seen start1, start3, cards1, cardsHost, stopHost, stop1, stop2, won;
  start1.Watch(player(1).OnClientGameStart);
  start3.Watch(player(3).OnClientGameStart);
  cards1.Watch(player(1).OnClientGamePlayCard);
  cardsHost.Watch(host().OnClientGamePlayCard);
  stopHost.Watch(host().OnGameStop);
  stop1.Watch(player(1).OnGameStop);
  stop2.Watch(player(2).OnGameStop);
  won.Watch(host().OnClientWon);

  host().difficulty = 2;
  host().SendStart2Client(7, ip(1));
  host().SendStart2Client(8, ip(2));
  host().SendCard2Clients(TestBoard(7));
  lan.Step(2);
  ASSERT_EQ(start1.count, 1);
  EXPECT_EQ(start1.last[0].playSet, 7);
  EXPECT_EQ(start1.last[0].difficulty, 2);
  EXPECT_EQ(start3.count, 0);
  EXPECT_EQ(cards1.last[0].playedCards, TestBoard(7));
  EXPECT_EQ(cardsHost.count, 1);  // through the network, like everyone

  // Player 1 wins: everyone but player 1 is stopped, the host too, and the host stops calling.
  // The report and the stop go out three times each, 0.3 s apart; the host takes the report
  // once.
  lan.network->sent.clear();
  player(1).SendWon2ServerMsg("127.0.0.10");
  lan.Step(3);
  EXPECT_EQ(won.count, 1);
  EXPECT_EQ(To(Discovery::CLIENT_GAME_STOP), (std::vector<std::string>{"127.0.0.10", ip(2)}));
  lan.RunFor(1);
  EXPECT_EQ(To(Discovery::SERVER_CLIENT_WON),
            (std::vector<std::string>{"127.0.0.10", "127.0.0.10", "127.0.0.10"}));
  EXPECT_EQ(won.count, 1);
  EXPECT_EQ(To(Discovery::CLIENT_GAME_STOP),
            (std::vector<std::string>{"127.0.0.10", ip(2), "127.0.0.10", ip(2), "127.0.0.10", ip(2)}));
  EXPECT_EQ(stop1.count, 0);
  EXPECT_EQ(stop2.count, 3) << "every copy is raised; the controller takes copies as nothing new";

  // A later win changes nothing at the table: its sender, which missed its stops, gets the stop
  // once more, and the host's own later claim sends nothing.
  lan.network->sent.clear();
  player(2).SendWon2ServerMsg("127.0.0.10");
  lan.Step(3);
  EXPECT_EQ(won.count, 1);
  EXPECT_EQ(To(Discovery::CLIENT_GAME_STOP), (std::vector<std::string>{ip(2)}));
  lan.RunFor(1);
  lan.network->sent.clear();
  host().SendWon2ServerMsg("127.0.0.10");
  lan.RunFor(1);
  EXPECT_EQ(won.count, 1);
  EXPECT_TRUE(To(Discovery::CLIENT_GAME_STOP).empty());
}

TEST_F(Room, TheHostsOwnWinStopsEveryoneElseAtOnce) {
  Join(1);
  Join(2);
  lan.Step(2);
  Ready(1);
  Ready(2);
  lan.Step(2);
  Seen stopHost, won;
  stopHost.Watch(host().OnGameStop);
  won.Watch(host().OnClientWon);
  host().SendStart2Client(6, "127.0.0.10");
  host().SendStart2Client(7, ip(1));
  host().SendStart2Client(8, ip(2));
  host().SendCard2Clients(TestBoard(6));
  lan.Step(2);
  lan.network->sent.clear();
  host().SendWon2ServerMsg("127.0.0.10");
  EXPECT_EQ(won.count, 1);
  lan.Step(3);
  EXPECT_EQ(To(Discovery::CLIENT_GAME_STOP), (std::vector<std::string>{ip(1), ip(2)}));
  lan.RunFor(1);
  EXPECT_EQ(To(Discovery::CLIENT_GAME_STOP).size(), 6u);
  EXPECT_EQ(stopHost.count, 0);
  EXPECT_TRUE(To(Discovery::SERVER_CLIENT_WON).empty());
  // A player's win after it: the game was the host's; that player hears its stop again.
  lan.network->sent.clear();
  player(1).SendWon2ServerMsg("127.0.0.10");
  lan.Step(3);
  EXPECT_EQ(won.count, 1);
  EXPECT_EQ(To(Discovery::CLIENT_GAME_STOP), (std::vector<std::string>{ip(1)}));
}

TEST_F(Room, MessagesAboutARoomThisPhoneNeverFoundEndTheOperation) {
  lan.network->sent.clear();
  for (auto send : {&Discovery::SendJoin2ServerMsg, &Discovery::SendReady2ServerMsg,
                    &Discovery::SendWon2ServerMsg}) {
    EXPECT_FALSE(platform::Guard("test", [&] { (player(1).*send)("127.0.0.99"); }));
  }
  EXPECT_TRUE(lan.network->sent.empty());
  // A recipient that is not an address ends a send with a fault, nothing goes out.
  EXPECT_FALSE(platform::Guard("test", [&] { host().SendStart2Client(1, "nobody"); }));
  EXPECT_TRUE(lan.network->sent.empty());
}

// ---- Strangers on the network ----------------------------------------------------------------------

TEST_F(Room, AMessageCountsOnlyFromThePhoneItNames) {
  Join(1);
  lan.Step(2);
  lan.network->sent.clear();
  platform::log::Capture log;
  const std::string stranger = "127.0.0.66";

  // A query naming someone else: no answer, so no reflection onto a victim.
  lan.Inject(stranger, "127.0.0.10", Discovery::IS_SERVER_QUERY,
             tofrom::ToJson(ToFrom("127.0.0.10", ip(3))));
  // A join and a ready in another phone's name.
  lan.Inject(stranger, "127.0.0.10", Discovery::SERVER_JOIN, tofrom::ToJson(ToFrom("127.0.0.10", ip(3))));
  lan.Inject(stranger, "127.0.0.10", Discovery::SERVER_CLIENT_IS_READY,
             tofrom::ToJson(ToFrom("127.0.0.10", ip(3))));
  // A room answer in another room's name.
  ToFrom fake("127.0.0.77", ip(4));
  fake.serverName = "Trampa";
  lan.Inject(stranger, ip(4), Discovery::CLIENT_SERVER_ON, tofrom::ToJson(fake));
  const std::size_t injected = lan.network->sent.size();
  lan.Step(2);
  EXPECT_EQ(lan.network->sent.size(), injected);  // nothing answered, nothing broadcast
  EXPECT_EQ(host().clients.size(), 2u);
  EXPECT_EQ(host().clientsThatAreReady.size(), 1u);
  EXPECT_EQ(player(4).servers.size(), 5u);
  for (const ToFrom& r : player(4).servers) EXPECT_NE(r.serverName, "Trampa");
  EXPECT_TRUE(log.Contains("Dropped /server/join from 127.0.0.66: it names " + ip(3)));
}

TEST_F(Room, OnlyAPlayerDealtABoardWhoseCardsWereAllCalledCanEndTheGame) {
  Join(1);
  Join(2);
  Ready(1);
  Ready(2);
  lan.Step(2);
  Seen won, missing;
  won.Watch(host().OnClientWon);
  missing.Watch(player(1).OnClaimMissing);
  auto winFrom = [&](const std::string& from) {
    lan.network->sent.clear();
    lan.Inject(from, "127.0.0.10", Discovery::SERVER_CLIENT_WON,
               tofrom::ToJson(ToFrom("127.0.0.10", from)));
    lan.Step(2);
  };
  rules::CardList fifteen = TestBoard(4);
  fifteen.pop_back();
  const struct {
    const char* what;
    std::function<void()> before;
    std::string from;
    bool ends;
    const char* line;
  } cases[] = {
      {"a stranger", [] {}, "127.0.0.66", false, "not dealt a board in this room"},
      {"a ready player, before any deal", [] {}, ip(1), false, "not dealt a board in this room"},
      {"a joined player the deal passed over", [&] { host().SendStart2Client(4, ip(1)); }, ip(2),
       false, "not dealt a board in this room"},
      {"the player dealt a board, before any card", [] {}, ip(1), false,
       "A claim too early from 127.0.0.11: 16 cards not called"},
      {"the player dealt a board, one card short",
       [&] { host().SendCard2Clients(fifteen); }, ip(1), false,
       "A claim too early from 127.0.0.11: 1 cards not called"},
      {"the player dealt a board, all its cards called",
       [&] { host().SendCard2Clients(TestBoard(4)); }, ip(1), true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = won.count;
    platform::log::Capture log;
    c.before();
    winFrom(c.from);
    EXPECT_EQ(won.count, before + (c.ends ? 1 : 0));
    EXPECT_EQ(To(Discovery::CLIENT_GAME_STOP).empty(), !c.ends);
    if (!c.ends) {
      EXPECT_TRUE(log.Contains(c.line));
    }
  }
  // A claim too early is told, to the claimant alone, what its board still lacks.
  ASSERT_EQ(missing.count, 2);
  EXPECT_EQ(missing.last[0].missing, rules::CardList{TestBoard(4).back()});
}

TEST_F(Room, APlayersGameIsSteeredOnlyByItselfOrItsRoom) {
  Join(1);
  lan.Step(2);
  Ready(1);
  lan.Step(2);
  Seen start, cards, stop, list, ready;
  start.Watch(player(1).OnClientGameStart);
  cards.Watch(player(1).OnClientGamePlayCard);
  stop.Watch(player(1).OnGameStop);
  list.Watch(player(1).OnClientJoinedList);
  ready.Watch(player(1).OnClientReadyList);
  auto spoof = [&](const std::string& from, const std::string& room) {
    ToFrom any;
    any.room = room;
    ToFromArrayWrapper emptyList;
    emptyList.room = room;
    lan.Inject(from, ip(1), Discovery::CLIENT_GAME_START, tofrom::ToJson(any));
    lan.Inject(from, ip(1), Discovery::CLIENT_GAME_PLAY_CARD, tofrom::ToJson(any));
    lan.Inject(from, ip(1), Discovery::CLIENT_GAME_STOP, tofrom::ToJson(any));
    lan.Inject(from, ip(1), Discovery::CLIENT_JOINED_LIST, tofrom::ToJson(emptyList));
    lan.Inject(from, ip(1), Discovery::CLIENT_READY_LIST, tofrom::ToJson(emptyList));
    lan.Step();
  };
  const std::string id = host().hostedRoom().id();
  ASSERT_FALSE(id.empty());
  spoof("127.0.0.66", id);     // a stranger
  spoof(ip(2), id);            // another player of the same room
  spoof("127.0.0.10", "");     // its room's address, blind: without the room's id
  spoof("127.0.0.10", "0123456789abcdef");  // or with another room's
  for (const Seen* s : {&start, &cards, &stop, &list, &ready}) EXPECT_EQ(s->count, 0);
  spoof("127.0.0.10", id);  // its room
  spoof(ip(1), id);         // itself, hosting no room: a host's own word counts only while it hosts
  for (const Seen* s : {&start, &cards, &stop, &list, &ready}) EXPECT_EQ(s->count, 1);
}

TEST_F(Room, ABadMessageIsDroppedAndTheNextOneHandled) {
  Seen list;
  list.Watch(host().OnClientJoinedList);
  platform::log::Capture log;
  for (const std::string& text : {std::string("not json"), std::string("[1,2]"), std::string("\"x\""),
                                  std::string(100000, '['), std::string("{\"client\":\"\xff\"}")}) {
    lan.Inject(ip(1), "127.0.0.10", Discovery::SERVER_JOIN, text);
  }
  lan.network->Inject(ip(1), "127.0.0.10", Discovery::SERVER_PORT,
                      platform::osc::Encode({Discovery::SERVER_JOIN, {}, {}}));  // no argument
  lan.Inject(ip(1), "127.0.0.10", "/SERVER/JOIN", tofrom::ToJson(ToFrom("127.0.0.10", ip(1))));
  lan.Inject(ip(1), "127.0.0.10", Discovery::SERVER_JOIN, tofrom::ToJson(ToFrom("127.0.0.10", ip(1))));
  lan.Step(2);
  EXPECT_EQ(Clients(host().clients), (std::vector<std::string>{"127.0.0.10", ip(1)}));
  EXPECT_EQ(list.count, 1);
  // The five drops of one kind from one sender: one line.
  EXPECT_TRUE(log.Contains("Dropped /server/join from " + ip(1) +
                           " 5 times in the last second: its argument is not a JSON record"));
}

TEST_F(Room, HostileLeaveAndClosedMessagesChangeNothingButWhatTheySay) {
  Join(1);
  Join(2);
  player(2).SendJoin2ServerMsg("127.0.0.10");
  lan.Step(2);
  platform::log::Capture log;
  const std::string broken[] = {"not json", "[1,2]", std::string(100000, '['),
                                "{\"client\":\"\xff\"}",
                                R"({"client":")" + ip(1) + R"(","maxPlayers":NaN})",
                                R"({"client":")" + ip(1) + R"(","maxPlayers":1e999})"};
  // A leave in any of these forms is no record: nobody leaves.
  for (const std::string& text : broken) lan.Inject(ip(1), "127.0.0.10", Discovery::SERVER_LEAVE, text);
  lan.network->Inject(ip(1), "127.0.0.10", Discovery::SERVER_PORT,
                      platform::osc::Encode({Discovery::SERVER_LEAVE, {}, {}}));
  lan.Step(2);
  EXPECT_EQ(host().clients.size(), 3u);
  // A record with a huge name is still its sender's leave.
  lan.Inject(ip(1), "127.0.0.10", Discovery::SERVER_LEAVE,
             R"({"client":")" + ip(1) + R"(","clientName":")" +
                 std::string(1 << 20, 'x') + "\"}");
  lan.Step(2);
  EXPECT_EQ(Clients(host().clients), (std::vector<std::string>{"127.0.0.10", ip(2)}));
  Join(1);
  lan.Step(2);
  // The room's closed notice carries only the room's id: from its room, in the room's name, it
  // closes; the host leaving mid-notification tells each player once.
  Seen closed;
  closed.Watch(player(2).OnRoomClosed);
  player(2).OnRoomClosed.AddListener([&] { player(2).LeaveServer(); });  // re-enters: leaves
  // From its room's address but not in the room's name (no record, so no room id): nothing.
  lan.Inject("127.0.0.10", ip(2), Discovery::CLIENT_ROOM_CLOSED, std::string(100000, '['));
  lan.Inject("127.0.0.10", ip(2), Discovery::CLIENT_ROOM_CLOSED, "\xff\xfe");
  lan.Step(3);
  EXPECT_EQ(closed.count, 0);
  lan.Inject("127.0.0.10", ip(2), Discovery::CLIENT_ROOM_CLOSED, OfTheRoom(ToFrom()));
  lan.Inject("127.0.0.10", ip(2), Discovery::CLIENT_ROOM_CLOSED, OfTheRoom(ToFrom()));
  lan.Step(3);
  EXPECT_EQ(closed.count, 1) << "the second came after it left: not its room any more";
  EXPECT_EQ(Clients(host().clients), (std::vector<std::string>{"127.0.0.10", ip(1)}));
  // A leave handled while the host closes from inside its notification.
  host().OnClientsUpdate.AddListener([&] { host().CloseRoom(); });
  Seen closed1;
  closed1.Watch(player(1).OnRoomClosed);
  player(1).LeaveServer();
  lan.Step(3);
  EXPECT_TRUE(host().clients.empty());
  EXPECT_EQ(closed1.count, 0) << "it had left";
}

TEST(LossyLan, ListsHealByRepetitionAndDelayedDatagramsArriveLater) {
  Lan lan;
  Phone& hostPhone = lan.Add("127.0.0.10");
  Phone& playerPhone = lan.Add("127.0.0.11");
  hostPhone.discovery().RegisterServerAsClient();
  playerPhone.discovery().DiscoverServers();
  lan.Step(3);
  ASSERT_EQ(playerPhone.discovery().servers.size(), 1u);

  // Every list for the player is lost until the third; the delay holds each datagram 0.5 s.
  int listsForPlayer = 0;
  lan.network->drop = [&](const platform::MemoryNetwork::Datagram& d) {
    std::vector<platform::osc::Message> m;
    platform::osc::Decode(d.bytes.data(), d.bytes.size(), m);
    return d.to == "127.0.0.11" && m[0].address == Discovery::CLIENT_JOINED_LIST &&
           ++listsForPlayer < 3;
  };
  lan.network->delayMicros = 500'000;
  Seen list;
  list.Watch(playerPhone.discovery().OnClientJoinedList);
  playerPhone.discovery().SendJoin2ServerMsg("127.0.0.10");
  lan.RunFor(0.45);
  EXPECT_EQ(hostPhone.discovery().clients.size(), 1u);  // the join is still on its way
  // The join's copies (0.3 s apart, sent while no list names the player) are each answered
  // with the lists at once: the answers to the join and to its first copy are lost.
  lan.RunFor(0.75);
  EXPECT_EQ(hostPhone.discovery().clients.size(), 2u);
  EXPECT_EQ(list.count, 0);
  lan.RunFor(0.5);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(Clients(list.last), (std::vector<std::string>{"127.0.0.10", "127.0.0.11"}));
  // Then the host's own repetition, 3 s after the join it took (its copies, which changed
  // nothing, leave the wait as it was).
  lan.RunFor(2.2);
  EXPECT_EQ(list.count, 1);
  lan.RunFor(0.2);
  EXPECT_EQ(list.count, 2);
}

}  // namespace

namespace {

TEST(ReentrantSubscribers, ANotificationThatCallsBackIntoDiscoveryLeavesItWhole) {
  Lan lan;
  Phone& seeker = lan.Add("127.0.0.23");
  Phone& hostPhone = lan.Add("127.0.0.40");
  Discovery& d = seeker.discovery();
  Discovery& host = hostPhone.discovery();
  // The first answer starts a new scan from inside the answer's handler; a join notification
  // clears the registries from inside JoinServer; a ready notification registers another.
  bool rescanned = false;
  d.OnServersUpdate.AddListener([&] {
    if (!d.servers.empty() && !rescanned) {
      rescanned = true;
      d.DiscoverServers();
    }
  });
  bool cleared = false;
  host.OnClientsUpdate.AddListener([&] {
    if (host.clients.size() == 2 && !std::exchange(cleared, true)) host.ClearClientLists();
  });
  host.OnClientReady.AddListener([&](const ToFrom& r) {
    if (r.client != "127.0.0.23") return;
    host.JoinServer(ToFrom("127.0.0.40", "127.0.0.99"));
    host.RegisterClientAsReady(ToFrom("127.0.0.40", "127.0.0.99"));
  });
  host.RegisterServerAsClient();
  d.DiscoverServers();
  lan.Step(4);
  EXPECT_TRUE(rescanned);
  ASSERT_FALSE(d.servers.empty());
  EXPECT_EQ(d.servers[0].server, "127.0.0.40");  // kept by the second scan
  d.SendJoin2ServerMsg("127.0.0.40");
  lan.Step(2);
  EXPECT_TRUE(host.clients.empty());
  // Joined again, into the emptied room, then ready.
  d.SendJoin2ServerMsg("127.0.0.40");
  lan.Step(2);
  EXPECT_EQ(Clients(host.clients), std::vector<std::string>{"127.0.0.23"});
  d.SendReady2ServerMsg("127.0.0.40");
  lan.Step(2);
  EXPECT_EQ(Clients(host.clientsThatAreReady),
            (std::vector<std::string>{"127.0.0.23", "127.0.0.99"}));
}

TEST(SceneReload, ANewSceneHasAFreshDiscoveryOnTheSameAddress) {
  Lan lan;
  Phone& phone = lan.Add("127.0.0.30");
  phone.discovery().serverName = "Sala";
  phone.discovery().RegisterServerAsClient();
  phone.engine().RequestReload();
  lan.Step();
  Discovery& fresh = phone.discovery();
  EXPECT_EQ(fresh.serverName, "Nemi Room");
  EXPECT_TRUE(fresh.clients.empty());
  EXPECT_TRUE(fresh.IsServing);
  EXPECT_TRUE(fresh.Receiver->listening());  // the old socket was closed, the port is free
  EXPECT_EQ(Discovery::instance, &fresh);
}

}  // namespace
