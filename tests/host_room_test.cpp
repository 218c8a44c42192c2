// A host's room as data (seats, tokens, ready marks, leaves, the deal and the judge of
// every claim), its snapshot and what a hostile one is, and which card lists a player takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "room/HostRoom.h"
#include "room/PlayerSeat.h"

namespace {

using room::HostRoom;
using Word = HostRoom::Word;

// An older phone's word (no token), one of ours asking for a seat, one of ours with its token.
Word Older(const std::string& address) { return {address, std::nullopt}; }
Word Asking(const std::string& address) { return {address, std::string()}; }
Word With(const std::string& address, const std::string& token) { return {address, token}; }

std::vector<std::string> Addresses(const HostRoom& r) {
  std::vector<std::string> out;
  for (const HostRoom::Seat& s : r.seats()) out.push_back(s.address);
  return out;
}

TEST(HostRoom, SeatsInJoinOrderUpToItsSizeAndAJoinAgainChangesOnlyWhatItSays) {
  HostRoom r("room", 3);
  EXPECT_EQ(r.Join(Older("10.0.0.1"), "Ana"), HostRoom::Joined::kSeated);
  EXPECT_EQ(r.Join(Asking("10.0.0.2"), "Beto"), HostRoom::Joined::kSeated);
  EXPECT_EQ(r.SeatOf("10.0.0.2")->token.size(), 16u);
  EXPECT_NE(r.SeatOf("10.0.0.1")->token, r.SeatOf("10.0.0.2")->token);
  EXPECT_FALSE(r.SeatOf("10.0.0.1")->speaksTokens);
  EXPECT_TRUE(r.SeatOf("10.0.0.2")->speaksTokens);

  // The same join again is a repeat; a new name, or a join after a ready, starts the seat over.
  EXPECT_EQ(r.Join(Older("10.0.0.1"), "Ana"), HostRoom::Joined::kRepeat);
  EXPECT_EQ(r.Join(Asking("10.0.0.2"), "Beto"), HostRoom::Joined::kRepeat);
  EXPECT_EQ(r.Join(Older("10.0.0.1"), "Ana María"), HostRoom::Joined::kAgain);
  EXPECT_EQ(r.SeatOf("10.0.0.1")->name, "Ana María");
  ASSERT_TRUE(r.Ready(Older("10.0.0.1")));
  EXPECT_EQ(r.Join(Older("10.0.0.1"), "Ana María"), HostRoom::Joined::kAgain);
  EXPECT_FALSE(r.SeatOf("10.0.0.1")->ready);

  EXPECT_EQ(r.Join(Older("10.0.0.3"), "Cata"), HostRoom::Joined::kSeated);
  EXPECT_EQ(r.Join(Older("10.0.0.4"), "Dora"), HostRoom::Joined::kFull);
  EXPECT_EQ(r.Join(Asking("10.0.0.4"), "Dora"), HostRoom::Joined::kFull);
  EXPECT_EQ(Addresses(r), (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
}

TEST(HostRoom, SeatsOnTopOfItsSizeAreCappedWithTheOthersByTheMostItHolds) {
  // A room of 3 whose "web-" seats come on top, all seats together at most 6.
  struct Case {
    std::vector<std::string> seated;  // joined in this order
    std::string next;
    HostRoom::Joined expected;
  };
  const std::vector<std::string> full3 = {"10.0.0.1", "10.0.0.2", "10.0.0.3"};
  const std::vector<Case> cases = {
      {full3, "web-1", HostRoom::Joined::kSeated},
      {full3, "10.0.0.4", HostRoom::Joined::kFull},
      {{"10.0.0.1", "web-1", "web-2", "web-3"}, "10.0.0.2", HostRoom::Joined::kSeated},
      {{"10.0.0.1", "web-1", "web-2", "web-3", "10.0.0.2"}, "10.0.0.3", HostRoom::Joined::kSeated},
      {{"10.0.0.1", "web-1", "web-2", "web-3", "10.0.0.2", "10.0.0.3"}, "web-4", HostRoom::Joined::kFull},
      {{"10.0.0.1", "web-1", "web-2", "web-3", "web-4", "web-5"}, "10.0.0.2", HostRoom::Joined::kFull},
  };
  for (const Case& c : cases) {
    HostRoom r("room", 3);
    r.SeatOnTop([](const std::string& a) { return a.rfind("web-", 0) == 0; }, 6);
    for (const std::string& a : c.seated) ASSERT_EQ(r.Join(Asking(a), a), HostRoom::Joined::kSeated) << a;
    EXPECT_EQ(r.Join(Asking(c.next), c.next), c.expected) << c.next << " after " << c.seated.size();
  }
  // Without seats on top, every seat counts.
  HostRoom plain("room", 2);
  EXPECT_EQ(plain.Join(Asking("10.0.0.1"), "Ana"), HostRoom::Joined::kSeated);
  EXPECT_EQ(plain.Join(Asking("web-1"), "Beto"), HostRoom::Joined::kSeated);
  EXPECT_EQ(plain.Join(Asking("web-2"), "Cata"), HostRoom::Joined::kFull);
  EXPECT_EQ(plain.SeatsCounted(), 2);
}

TEST(HostRoom, ASeatWhoseTokenCameBackMovesOnlyWithIt) {
  HostRoom r("room", 4);
  r.Join(Asking("10.0.0.2"), "Beto");
  r.Join(Older("10.0.0.3"), "Cata");
  const std::string token = r.SeatOf("10.0.0.2")->token;
  // Until the token comes back, the address holds the seat.
  EXPECT_NE(r.Holds(Older("10.0.0.2")), nullptr);
  EXPECT_EQ(r.Holds(With("10.0.0.2", "0123456789abcdef")), nullptr);
  ASSERT_NE(r.Holds(With("10.0.0.2", token)), nullptr);
  EXPECT_TRUE(r.SeatOf("10.0.0.2")->tokenShown);
  // From then on the address alone holds nothing, and the token holds from anywhere.
  EXPECT_EQ(r.Holds(Older("10.0.0.2")), nullptr);
  EXPECT_EQ(r.Holds(Asking("10.0.0.2")), nullptr);
  EXPECT_FALSE(r.Ready(Older("10.0.0.2")));
  EXPECT_EQ(r.Holds(With("10.0.0.9", token)), r.SeatOf("10.0.0.2"));

  // Its phone comes back from a new address with the token: the seat moves there. Another
  // seat's address cannot take it, nor can an address without the token after the deal.
  EXPECT_EQ(r.Join(With("10.0.0.3", token), "Beto"), HostRoom::Joined::kRefused);
  EXPECT_EQ(r.Join(With("10.0.0.7", token), "Beto"), HostRoom::Joined::kAgain);
  EXPECT_EQ(Addresses(r), (std::vector<std::string>{"10.0.0.7", "10.0.0.3"}));
  EXPECT_EQ(r.Join(With("10.0.0.7", token), "Beto"), HostRoom::Joined::kRepeat);
  EXPECT_EQ(r.Join(Older("10.0.0.7"), "Beto"), HostRoom::Joined::kRefused);
  // A phone of ours restarted before the deal starts its seat over with a new token.
  EXPECT_EQ(r.Join(Asking("10.0.0.7"), "Beto"), HostRoom::Joined::kAgain);
  EXPECT_NE(r.SeatOf("10.0.0.7")->token, token);
  EXPECT_EQ(r.Holds(With("10.0.0.7", token)), nullptr);
  const std::string second = r.SeatOf("10.0.0.7")->token;
  ASSERT_NE(r.Holds(With("10.0.0.7", second)), nullptr);
  r.Deal("10.0.0.7", 1, {1, 2});
  EXPECT_EQ(r.Join(Asking("10.0.0.7"), "Beto"), HostRoom::Joined::kRefused);

  // A token this room never gave asks for a seat like any join.
  EXPECT_EQ(r.Join(With("10.0.0.8", "0123456789abcdef"), "Eva"), HostRoom::Joined::kSeated);
}

TEST(HostRoom, ReadyAndLeaveHoldOnlyForTheSeatsWord) {
  HostRoom r("room", 4);
  r.Join(Older("10.0.0.1"), "Ana");
  r.Join(Asking("10.0.0.2"), "Beto");
  const std::string token = r.SeatOf("10.0.0.2")->token;
  EXPECT_FALSE(r.Ready(Older("10.0.0.5"))) << "no seat";
  EXPECT_FALSE(r.Ready(With("10.0.0.2", "0123456789abcdef")));
  EXPECT_TRUE(r.Ready(Older("10.0.0.1")));
  EXPECT_TRUE(r.Ready(With("10.0.0.2", token)));
  EXPECT_TRUE(r.SeatOf("10.0.0.1")->ready && r.SeatOf("10.0.0.2")->ready);
  // After the deal a join again takes no ready mark away.
  r.Deal("10.0.0.1", 0, {1});
  EXPECT_EQ(r.Join(Older("10.0.0.1"), "Ana"), HostRoom::Joined::kRepeat);
  EXPECT_TRUE(r.SeatOf("10.0.0.1")->ready);

  EXPECT_FALSE(r.Leave(Older("10.0.0.2"))) << "its token came back: the address is not enough";
  EXPECT_FALSE(r.Leave(With("10.0.0.2", "0123456789abcdef")));
  EXPECT_FALSE(r.Leave(Older("10.0.0.5")));
  EXPECT_TRUE(r.Leave(With("10.0.0.9", token)));
  EXPECT_TRUE(r.Leave(Older("10.0.0.1")));
  EXPECT_TRUE(r.seats().empty());
  EXPECT_FALSE(r.Leave(With("10.0.0.2", token))) << "a seat let go is gone";
}

TEST(HostRoom, EveryClaimIsJudgedOnTheBoardItDealtAndTheFirstGoodOneWins) {
  HostRoom r("room", 4);
  r.Join(Older("10.0.0.1"), "Ana");
  r.Join(Asking("10.0.0.2"), "Beto");
  r.Join(Older("10.0.0.3"), "Cata");
  const std::string token = r.SeatOf("10.0.0.2")->token;
  r.Deal("10.0.0.1", 4, {5, 6, 7});
  r.Deal("10.0.0.2", 7, {8, 9});
  r.Deal("10.0.0.9", 2, {1});  // nobody sits there: nothing is dealt
  EXPECT_TRUE(r.dealt());
  r.TakeCalls({5, 8, 6});

  const struct {
    const char* what;
    Word word;
    HostRoom::Verdict::Kind kind;
    rules::CardList missing;
  } early[] = {
      {"too early", Older("10.0.0.1"), HostRoom::Verdict::kMissing, {7}},
      {"too early, with its token", With("10.0.0.2", token), HostRoom::Verdict::kMissing, {9}},
      {"a wrong token", With("10.0.0.2", "0123456789abcdef"), HostRoom::Verdict::kRefused, {}},
      {"dealt no board", Older("10.0.0.3"), HostRoom::Verdict::kRefused, {}},
      {"no seat", Older("10.0.0.9"), HostRoom::Verdict::kRefused, {}},
  };
  for (const auto& c : early) {
    const HostRoom::Verdict v = r.Claim(c.word);
    EXPECT_EQ(v.kind, c.kind) << c.what;
    EXPECT_EQ(v.missing, c.missing) << c.what;
  }
  EXPECT_TRUE(r.winner().empty());
  // Only some cells need covering for a pattern.
  EXPECT_EQ(r.Claim(Older("10.0.0.1"), rules::Cells().With(0).With(1)).kind,
            HostRoom::Verdict::kWin);
  EXPECT_EQ(r.winner(), "10.0.0.1");
  r.TakeCalls({5, 8, 6, 9});
  EXPECT_EQ(r.Claim(With("10.0.0.2", token)).kind, HostRoom::Verdict::kOver);
  EXPECT_EQ(r.Claim(Older("10.0.0.3")).kind, HostRoom::Verdict::kRefused);
}

// ---- Snapshot --------------------------------------------------------------------------------

HostRoom ARoomInPlay() {
  HostRoom r("00ff00ff00ff00ff", 5);
  r.Join(Older("10.0.0.1"), "Ana");
  r.Join(Asking("10.0.0.2"), "José \"Pepe\" \\ Ñandú");
  r.Holds(With("10.0.0.2", r.SeatOf("10.0.0.2")->token));
  r.Ready(Older("10.0.0.1"));
  r.Deal("10.0.0.1", 3, {1, 2, 3});
  r.TakeCalls({3, 1, 2});
  r.Claim(Older("10.0.0.1"));
  return r;
}

TEST(HostRoomSnapshot, AWrittenRoomReadsBackWhole) {
  const HostRoom r = ARoomInPlay();
  const std::string text = r.Snapshot();
  for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 128u) << "ASCII only";
  const std::optional<HostRoom> back = HostRoom::FromSnapshot(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Snapshot(), text);
  EXPECT_EQ(back->id(), r.id());
  EXPECT_EQ(back->capacity(), 5);
  EXPECT_TRUE(back->dealt());
  EXPECT_EQ(back->called(), (rules::CardList{3, 1, 2}));
  EXPECT_EQ(back->winner(), "10.0.0.1");
  ASSERT_EQ(back->seats().size(), 2u);
  const HostRoom::Seat& beto = back->seats()[1];
  EXPECT_EQ(beto.name, "José \"Pepe\" \\ Ñandú");
  EXPECT_EQ(beto.token, r.seats()[1].token);
  EXPECT_TRUE(beto.speaksTokens && beto.tokenShown);
  EXPECT_FALSE(beto.ready);
  EXPECT_EQ(back->seats()[0].cards, (rules::CardList{1, 2, 3}));
  EXPECT_EQ(back->seats()[0].board, 3);
  // It plays on as the room did: the seat is held by its token only, the game is over.
  HostRoom room = *back;
  EXPECT_EQ(room.Holds(Older("10.0.0.2")), nullptr);
  EXPECT_EQ(room.Claim(Older("10.0.0.1")).kind, HostRoom::Verdict::kOver);
}

// The snapshot's text with `from` (which must be in it) replaced by `to`.
std::string Edited(const std::string& from, const std::string& to) {
  std::string text = ARoomInPlay().Snapshot();
  const std::size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << from << " is not in " << text;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(HostRoomSnapshot, ATextThatIsNoSnapshotIsNothing) {
  const std::string hostile[] = {
      "",
      "not json",
      "[]",
      "\"room\"",
      "null",
      "{}",
      std::string(100000, '['),
      "{\"id\":" + std::string(50000, '[') + std::string(50000, ']') + "}",
      "{\"id\":\"\xff\xfe\"}",
      Edited("\"Ana\"", "\"\xc3\x28\""),  // invalid UTF-8
      Edited("\"capacity\":5", "\"capacity\":NaN"),
      Edited("\"capacity\":5", "\"capacity\":Infinity"),
      Edited("\"capacity\":5", "\"capacity\":1e999"),
      Edited("\"capacity\":5", "\"capacity\":-1e999"),
      Edited("\"capacity\":5", "\"capacity\":1e300"),  // its conversion to an int is undefined
      Edited("\"capacity\":5", "\"capacity\":-1e300"),
      Edited("\"capacity\":5", "\"capacity\":5.5"),
      Edited("\"capacity\":5", "\"capacity\":true"),
      Edited("\"capacity\":5", "\"capacity\":\"5\""),
      Edited("\"capacity\":5", "\"capacity\":1099511627776"),
      Edited("\"capacity\":5", "\"capacity\":18446744073709551615"),
      Edited("\"capacity\":5", "\"capacity\":-2147483649"),
      Edited("\"capacity\":5,", ""),
      Edited("\"board\":3", "\"board\":1e999"),
      Edited("\"board\":3", "\"board\":-1e300"),
      Edited("\"board\":3", "\"board\":false"),
      Edited("\"called\":[3,1,2]", "\"called\":[3,1.5,2]"),
      Edited("\"called\":[3,1,2]", "\"called\":[3,true,2]"),
      Edited("\"called\":[3,1,2]", "\"called\":{\"a\":3}"),
      Edited("\"called\":[3,1,2]", "\"called\":[[3]]"),
      Edited("\"dealt\":true", "\"dealt\":1"),
      Edited("\"ready\":true", "\"ready\":\"yes\""),
      Edited("\"address\":\"10.0.0.1\"", "\"address\":10"),
      Edited("\"address\":\"10.0.0.2\"", "\"address\":\"10.0.0.1\""),  // two seats, one address
      Edited("\"seats\":[", "\"seats\":5,\"x\":["),
      Edited("\"seats\":[", "\"seats\":[7,"),
      Edited("\"winner\":\"10.0.0.1\"", "\"winner\":null"),
  };
  for (const std::string& text : hostile) {
    EXPECT_FALSE(HostRoom::FromSnapshot(text)) << text.substr(0, 200);
  }
  // Two seats with one token.
  HostRoom twins("room", 4);
  twins.Join(Asking("10.0.0.1"), "A");
  twins.Join(Asking("10.0.0.2"), "B");
  std::string text = twins.Snapshot();
  const std::string first = twins.seats()[0].token, second = twins.seats()[1].token;
  text.replace(text.find(second), second.size(), first);
  EXPECT_FALSE(HostRoom::FromSnapshot(text));
}

TEST(HostRoomSnapshot, HugeButWellFormedSnapshotsReadBackAsTheyAre) {
  // Keys it does not know are passed over; a long name and a crowd of seats are read as written.
  EXPECT_TRUE(HostRoom::FromSnapshot(Edited("\"capacity\":5", "\"capacity\":5,\"extra\":[1,{}]")));
  HostRoom crowd("room", 100000);
  for (int i = 0; i < 5000; ++i) {
    crowd.Join(Asking("10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) +
                      "." + std::to_string(i % 256)),
               std::string(i == 0 ? 1 << 20 : 8, 'x'));
  }
  const std::string text = crowd.Snapshot();
  const std::optional<HostRoom> back = HostRoom::FromSnapshot(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->seats().size(), 5000u);
  EXPECT_EQ(back->seats()[0].name.size(), std::size_t{1} << 20);
  EXPECT_EQ(back->Snapshot(), text);
}

// ---- A player's card lists ---------------------------------------------------------------------

TEST(PlayerSeat, APhoneTakesOnlyACardListACallerCanSend) {
  using room::CallList;
  std::vector<std::int32_t> huge;
  for (int i = 0; i < 10000; ++i) huge.push_back(i % 54);
  std::vector<std::int32_t> deck;
  for (int i = 0; i < 54; ++i) deck.push_back(i);
  std::vector<std::int32_t> past = deck;
  past.push_back(0);
  const struct {
    rules::CardList list, longest;
    CallList kind;
  } cases[] = {
      {{4}, {}, CallList::kNew},
      {{4, 9}, {4}, CallList::kNew},
      {{4}, {4, 9}, CallList::kCopy},  // an older list, overtaken on the way
      {{4, 9}, {4, 9}, CallList::kCopy},
      {deck, {}, CallList::kNew},
      {{}, {}, CallList::kImpossible},
      {{4, 4}, {}, CallList::kImpossible},
      {{4, 9, 4}, {4, 9}, CallList::kImpossible},
      {{9, 4}, {4, 9}, CallList::kImpossible},  // contradicts the calls so far
      {{5}, {4}, CallList::kImpossible},
      {{4, 54}, {4}, CallList::kImpossible},  // no such card
      {{4, -1}, {4}, CallList::kImpossible},
      {{4, 2147483647}, {4}, CallList::kImpossible},
      {past, deck, CallList::kImpossible},  // longer than the deck
      {huge, {}, CallList::kImpossible},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(room::JudgeCallList(c.list, c.longest, 54), c.kind)
        << c.list.size() << " ids after " << c.longest.size();
  }
}

}  // namespace
