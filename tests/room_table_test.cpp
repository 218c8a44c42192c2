// The room's two tables on the in-memory transport, no wire between them: a host (Ana, at .1)
// and two seats (Beto at .2, Cata at .3) join, get ready, are dealt, hear the calls, claim,
// leave, hear their room close and take a seat back; and a host rebuilt from its snapshot calls
// on. Time is the routines' simulated clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/routine.h"
#include "room/Copies.h"
#include "room/HostTable.h"
#include "room/PlayerTable.h"
#include "room/Transport.h"
#include "rules/Pattern.h"

namespace {

using room::HostTable;
using room::PlayerTable;

constexpr const char* kHost = "10.0.0.1";
constexpr const char* kBeto = "10.0.0.2";
constexpr const char* kCata = "10.0.0.3";

// Board b holds the cards 4b to 4b + 3.
rules::CardList BoardCards(std::int32_t board) {
  return {board * 4, board * 4 + 1, board * 4 + 2, board * 4 + 3};
}

std::vector<std::string> Clients(const std::vector<room::Listing>& list) {
  std::vector<std::string> out;
  for (const room::Listing& l : list) out.push_back(l.client);
  return out;
}

// What a phone's player table took from its room.
struct Heard {
  std::vector<std::string> joined;
  std::vector<std::string> ready;
  std::vector<room::Start> starts;
  rules::CardList calls;
  std::vector<rules::CardList> missing;
  int stops = 0;
  int closed = 0;
};

struct Phone {
  Phone(room::MemoryNetwork& net, platform::RoutineScheduler& routines, std::string at,
        std::string who, std::function<std::string()> roomId)
      : address(std::move(at)),
        name(std::move(who)),
        host([this] {
          return HostTable::Settings{address, name, "Sala", 4, 1, true, accepting, ways};
        }),
        player(address, [this, roomId](const std::string& server) {
          room::Listing answer;
          answer.client = address;
          answer.server = server;
          answer.serverName = "Sala";
          answer.maxPlayers = 4;
          return std::optional<PlayerTable::Found>({answer, roomId()});
        }) {
    room::Transport& end = net.At(address);
    host.boardCards = BoardCards;
    host.Attach(end, routines);
    player.Attach(end, routines, &host);
    player.on.joinedList = [this](const room::JoinedList& l) { heard.joined = Clients(l.seats); };
    player.on.readyList = [this](const room::ReadyList& l) { heard.ready = Clients(l.seats); };
    player.on.start = [this](const room::Start& s) { heard.starts.push_back(s); };
    player.on.calls = [this](const room::Calls& c) { heard.calls = c.calls; };
    player.on.claimMissing = [this](const room::ClaimMissing& m) { heard.missing.push_back(m.missing); };
    player.on.stop = [this](const room::Stop&) { ++heard.stops; };
    player.on.closed = [this] { ++heard.closed; };
  }

  std::string address;
  std::string name;
  bool accepting = true;
  room::Ways ways;
  HostTable host;
  PlayerTable player;
  Heard heard;
};

// A host and two seats on one in-memory network and one clock.
struct Table {
  // `id` is the room's id as the scan found it: the host's room now.
  Phone& Add(const std::string& at, const std::string& who) {
    phones_.push_back(std::make_unique<Phone>(net_, routines_, at, who, [this] { return Host().host.room().id(); }));
    return *phones_.back();
  }

  Table() {
    Add(kHost, "Ana");
    Add(kBeto, "Beto");
    Add(kCata, "Cata");
  }

  Phone& Host() { return *phones_[hostAt_]; }
  Phone& Beto() { return *phones_[1]; }
  Phone& Cata() { return *phones_[2]; }

  // `seconds` of game time, a frame every 0.02 s, each frame's messages handed over.
  void Run(double seconds) {
    net_.Flush();
    for (std::int64_t t = 0; t < platform::Clock::ToMicros(seconds); t += platform::Clock::kFixedStepMicros) {
      clock_.BeginFrame(platform::Clock::kFixedStepMicros);
      routines_.Step();
      net_.Flush();
    }
  }

  // `seconds` of game time in which every message sent is lost.
  void RunLosing(double seconds) {
    for (std::int64_t t = 0; t < platform::Clock::ToMicros(seconds); t += platform::Clock::kFixedStepMicros) {
      clock_.BeginFrame(platform::Clock::kFixedStepMicros);
      routines_.Step();
      net_.Lose();
    }
  }

  void SeatedAndReady() {
    Host().host.Open();
    Beto().player.Join(kHost);
    Cata().player.Join(kHost);
    Run(1);
    Beto().player.Ready(kHost);
    Cata().player.Ready(kHost);
    Run(1);
  }

  // Ana gets board 0, Beto 1, Cata 2; the accepting ends, and Beto's first three cards are
  // called.
  void Dealt() {
    SeatedAndReady();
    for (Phone* p : {&Host(), &Beto(), &Cata()}) p->accepting = false;
    Host().host.Deal(0, kHost);
    Host().host.Deal(1, kBeto);
    Host().host.Deal(2, kCata);
    Host().host.Call({4, 5, 6}, 1);
    Run(1);
  }

  platform::Clock clock_;
  platform::RoutineScheduler routines_{clock_};
  room::MemoryNetwork net_;
  std::vector<std::unique_ptr<Phone>> phones_;
  std::size_t hostAt_ = 0;
};

struct Case {
  const char* name;
  std::function<void(Table&)> act;
};

TEST(RoomTable, EachStepOfAGameAsBothSidesSeeIt) {
  Table t;
  const std::vector<std::string> all{kHost, kBeto, kCata};
  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<void()> check;
  };
  const std::vector<Step> steps{
      {"join and ready: every seat in join order, each told its own token",
       [&] { t.SeatedAndReady(); },
       [&] {
         EXPECT_EQ(Clients(t.Host().host.joined()), all);
         EXPECT_EQ(Clients(t.Host().host.ready()), all);
         for (Phone* p : {&t.Beto(), &t.Cata()}) {
           EXPECT_EQ(p->heard.joined, all);
           EXPECT_EQ(p->heard.ready, all);
           EXPECT_EQ(p->player.seat().token, t.Host().host.room().SeatOf(p->address)->token);
           EXPECT_EQ(p->player.seat().roomId, t.Host().host.room().id());
         }
         EXPECT_NE(t.Beto().player.seat().token, t.Cata().player.seat().token);
       }},
      {"start and calls: each seat its board, at the room's pace, and the calls so far",
       [&] { t.Dealt(); },
       [&] {
         for (std::size_t i = 0; i < t.phones_.size(); ++i) {
           Phone& p = *t.phones_[i];
           ASSERT_EQ(p.heard.starts.size(), static_cast<std::size_t>(room::kRepeats)) << p.name;
           EXPECT_EQ(p.heard.starts.back().board, static_cast<std::int32_t>(i));
           EXPECT_EQ(p.heard.starts.back().pace, 1);
           EXPECT_EQ(p.heard.calls, (rules::CardList{4, 5, 6}));
         }
       }},
      {"a claim too early: told the card it lacks, and the game goes on",
       [&] { t.Beto().player.Claim(kHost); t.Run(1); },
       [&] {
         ASSERT_FALSE(t.Beto().heard.missing.empty());
         EXPECT_EQ(t.Beto().heard.missing.back(), rules::CardList{7});
         EXPECT_TRUE(t.Host().host.GameInProgress());
         EXPECT_EQ(t.Cata().heard.stops, 0);
       }},
      {"a full board wins: the others stopped, the winner not",
       [&] { t.Host().host.Call({4, 5, 6, 7}, 1); t.Run(0.1); t.Beto().player.Claim(kHost); t.Run(1); },
       [&] {
         EXPECT_EQ(t.Host().host.room().winner(), kBeto);
         EXPECT_FALSE(t.Host().host.GameInProgress());
         EXPECT_EQ(t.Cata().heard.stops, room::kRepeats);
         EXPECT_EQ(t.Beto().heard.stops, 0);
         EXPECT_EQ(t.Host().heard.stops, 0) << "a host takes no stop";
       }},
      {"a later claim is sent the stop it missed, the first winner stays",
       [&] { t.Cata().heard.stops = 0; t.Cata().player.Claim(kHost); t.Run(1); },
       [&] {
         EXPECT_EQ(t.Host().host.room().winner(), kBeto);
         EXPECT_GE(t.Cata().heard.stops, 1);
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    s.check();
  }
}

TEST(RoomTable, WhatASeatOrItsHostDoesOnItsOwn) {
  const std::vector<Case> cases{
      {"a join whose first copy is lost still gets its seat",
       [](Table& t) {
         t.Host().host.Open();
         t.Beto().player.Join(kHost);
         t.net_.Lose();
         t.Run(1);
         EXPECT_EQ(Clients(t.Host().host.joined()), (std::vector<std::string>{kHost, kBeto}));
         EXPECT_FALSE(t.Beto().player.seat().token.empty());
       }},
      {"a leave lets the seat go, and the lists show it",
       [](Table& t) {
         t.SeatedAndReady();
         t.Cata().player.Leave("Cata");
         t.Run(1);
         EXPECT_EQ(Clients(t.Host().host.joined()), (std::vector<std::string>{kHost, kBeto}));
         EXPECT_EQ(t.Beto().heard.joined, (std::vector<std::string>{kHost, kBeto}));
         EXPECT_EQ(t.Beto().heard.ready, (std::vector<std::string>{kHost, kBeto}));
       }},
      {"a closed room is told to its seats, and its lists go",
       [](Table& t) {
         t.SeatedAndReady();
         t.Host().host.Close();
         t.Run(1);
         EXPECT_EQ(t.Beto().heard.closed, 1);
         EXPECT_EQ(t.Cata().heard.closed, 1);
         EXPECT_EQ(t.Host().heard.closed, 0);
         EXPECT_TRUE(t.Host().host.joined().empty());
       }},
      {"a seat taken back from a new address hears its board and the calls so far",
       [](Table& t) {
         t.Dealt();
         const room::PlayerSeat kept = t.Cata().player.seat();
         t.net_.Unplug(kCata);
         Phone& back = t.Add("10.0.0.9", "Cata");
         back.player.Resume(kHost, kept.roomId, kept.token);
         t.Run(1);
         ASSERT_FALSE(back.heard.starts.empty());
         EXPECT_EQ(back.heard.starts.back().board, 2);
         EXPECT_EQ(back.heard.calls, (rules::CardList{4, 5, 6}));
         EXPECT_EQ(Clients(t.Host().host.joined()),
                   (std::vector<std::string>{kHost, kBeto, "10.0.0.9"}));
       }},
      {"the lists lost on their way to the seats come again with the deal",
       [](Table& t) {
         t.Host().host.Open();
         t.Beto().player.Join(kHost);
         t.Cata().player.Join(kHost);
         t.Run(1);
         t.Beto().player.Ready(kHost);
         t.Cata().player.Ready(kHost);
         t.net_.Flush();     // the readies reach the host; the ready lists it sends are lost
         t.RunLosing(0.5);
         for (Phone* p : {&t.Host(), &t.Beto(), &t.Cata()}) p->accepting = false;
         t.Host().host.Deal(0, kHost);
         t.Host().host.Deal(1, kBeto);
         t.Host().host.Deal(2, kCata);
         t.net_.Lose();  // and the first copies of the deal with them
         t.Run(1);       // before the room's 3-second repeat
         const std::vector<std::string> all{kHost, kBeto, kCata};
         EXPECT_EQ(t.Cata().heard.ready, all);
         EXPECT_EQ(t.Beto().heard.ready, all);
         EXPECT_EQ(t.Cata().heard.starts.size(), 2u);
       }},
      {"a ready from a phone that never joined is no seat's",
       [](Table& t) {
         t.Host().host.Open();
         t.Beto().player.Ready(kHost);
         t.Run(1);
         EXPECT_EQ(Clients(t.Host().host.ready()), std::vector<std::string>{kHost});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t;
    c.act(t);
  }
}

TEST(RoomTable, AHostRebuiltFromItsSnapshotCallsOnAndJudges) {
  Table t;
  t.Dealt();
  const std::optional<room::HostRoom> kept = room::HostRoom::FromSnapshot(t.Host().host.room().Snapshot());
  ASSERT_TRUE(kept.has_value());
  // Ana's phone dies; it starts again at its address and goes on with the room it kept.
  t.net_.Unplug(kHost);
  t.hostAt_ = t.phones_.size();
  Phone& again = t.Add(kHost, "Ana");
  again.accepting = false;
  again.host.Restore(*kept);
  EXPECT_EQ(Clients(again.host.joined()), (std::vector<std::string>{kHost, kBeto, kCata}));
  EXPECT_EQ(Clients(again.host.ready()), (std::vector<std::string>{kHost, kBeto, kCata}));
  EXPECT_TRUE(again.host.GameInProgress());

  again.host.Call({4, 5, 6, 7}, 1);
  t.Run(1);
  EXPECT_EQ(t.Beto().heard.calls, (rules::CardList{4, 5, 6, 7}));
  EXPECT_EQ(t.Cata().heard.calls, (rules::CardList{4, 5, 6, 7}));
  t.Beto().player.Claim(kHost);
  t.Run(1);
  EXPECT_EQ(again.host.room().winner(), kBeto) << "judged on the board dealt before the restart";
  EXPECT_EQ(t.Cata().heard.stops, room::kRepeats);
}

// A room that plays a line in a quick round without the helps: every start says so, and the
// host judges a claim on the line only when it names the line (a claim naming none, an older
// phone's, or another pattern is judged on the full board).
TEST(RoomTable, AClaimIsJudgedOnTheRoomsPatternOnlyWhenItNamesIt) {
  const room::Ways ways{rules::Number(rules::Pattern::kLine), true, true};
  struct Named {
    std::int32_t pattern;
    bool wins;
  };
  for (const Named& n : {Named{rules::Number(rules::Pattern::kLine), true}, Named{0, false},
                         Named{rules::Number(rules::Pattern::kCenter), false}}) {
    SCOPED_TRACE(n.pattern);
    Table t;
    t.Host().ways = ways;
    // Board b holds the sixteen cards 16b to 16b + 15; the calls give Beto his first row.
    t.Host().host.boardCards = [](std::int32_t b) {
      rules::CardList cards;
      for (std::int32_t c = 0; c < 16; ++c) cards.push_back(16 * b + c);
      return cards;
    };
    t.SeatedAndReady();
    t.Host().accepting = false;
    t.Host().host.Deal(0, kHost);
    t.Host().host.Deal(1, kBeto);
    t.Host().host.Deal(2, kCata);
    t.Host().host.Call({16, 17, 18, 19}, 1);
    t.Run(1);
    EXPECT_EQ(t.Host().host.room().pattern(), rules::Pattern::kLine);
    for (Phone* p : {&t.Host(), &t.Beto(), &t.Cata()}) {
      ASSERT_FALSE(p->heard.starts.empty()) << p->name;
      EXPECT_EQ(p->heard.starts.back().ways, ways) << p->name;
      EXPECT_EQ(p->player.dealtPattern(), ways.pattern) << p->name;
    }
    room::Listing beto;
    beto.client = kBeto;
    beto.server = kHost;
    t.net_.At(kBeto).Send(kHost, room::Claim{{kBeto, t.Beto().player.seat().token}, beto, n.pattern});
    t.Run(1);
    EXPECT_EQ(t.Host().host.room().winner(), n.wins ? kBeto : "");
    EXPECT_EQ(t.Cata().heard.stops, n.wins ? room::kRepeats : 0);
    if (!n.wins) {
      ASSERT_FALSE(t.Beto().heard.missing.empty());
      EXPECT_EQ(t.Beto().heard.missing.back().size(), 12u) << "the rest of the full board";
    }
  }
}

// A round whose calls end with nobody's good claim: every other phone is sent the stop, once,
// and a claim that comes later is told the game is over.
TEST(RoomTable, ARoundOverWithNoWinnerStopsEveryPhone) {
  Table t;
  t.Dealt();
  t.Host().host.EndWithoutAWinner();
  t.Run(1);
  EXPECT_FALSE(t.Host().host.GameInProgress());
  EXPECT_EQ(t.Beto().heard.stops, room::kRepeats);
  EXPECT_EQ(t.Cata().heard.stops, room::kRepeats);
  EXPECT_EQ(t.Host().heard.stops, 0) << "a host takes no stop";
  t.Host().host.EndWithoutAWinner();
  t.Host().host.Call({4, 5, 6, 7}, 1);
  t.Run(1);
  EXPECT_EQ(t.Cata().heard.stops, room::kRepeats) << "the stop goes out once";
  t.Beto().player.Claim(kHost);
  t.Run(1);
  EXPECT_GT(t.Beto().heard.stops, room::kRepeats) << "each copy of the late claim is told";
}

}  // namespace
