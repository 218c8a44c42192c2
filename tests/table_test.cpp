// Whole group games at tables of 2, 4 and 8 phones, with lost and overtaking datagrams: every
// game ends on every phone in a verdict or the closed-room panel, with one winner or none. A
// few games a table here; bench/table_bench plays 200 of each for the README's figures.
#include <gtest/gtest.h>

#include <string>

#include "table_restarts.h"
#include "table_support.h"

namespace {

using testing_support::OlderPhone;
using testing_support::PlayRestartTable;
using testing_support::PlayTable;
using testing_support::RestartTally;
using testing_support::TableNetwork;
using testing_support::TableTally;

constexpr int kGames = 4;

struct Table {
  const char* name;
  int size;
  TableNetwork net;
};

class Tables : public ::testing::TestWithParam<Table> {};

TEST_P(Tables, EveryGameEndsOnEveryPhoneWithOneWinnerOrNone) {
  const Table& t = GetParam();
  const TableTally tally = PlayTable(t.size, kGames, t.net, 1000 + t.size);
  EXPECT_EQ(tally.games, kGames);
  EXPECT_EQ(tally.lobbyFailed, 0);
  EXPECT_EQ(tally.moreWinners, 0);
  EXPECT_EQ(tally.phonesUnended, 0);
  EXPECT_EQ(tally.noWinner + tally.oneWinner, kGames);
  if (t.net.loss <= 0.05) {
    EXPECT_EQ(tally.phonesStuck, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lossy, Tables,
    ::testing::Values(Table{"TwoPhonesNoLoss", 2, {0, false}},
                      Table{"TwoPhonesFivePercent", 2, {0.05, false}},
                      Table{"TwoPhonesTwentyPercent", 2, {0.20, false}},
                      Table{"TwoPhonesReordered", 2, {0.05, true}},
                      Table{"FourPhonesNoLoss", 4, {0, false}},
                      Table{"FourPhonesFivePercent", 4, {0.05, false}},
                      Table{"FourPhonesTwentyPercent", 4, {0.20, false}},
                      Table{"FourPhonesReordered", 4, {0.05, true}},
                      Table{"EightPhonesNoLoss", 8, {0, false}},
                      Table{"EightPhonesFivePercent", 8, {0.05, false}},
                      Table{"EightPhonesTwentyPercent", 8, {0.20, false}},
                      Table{"EightPhonesReordered", 8, {0.05, true}}),
    [](const ::testing::TestParamInfo<Table>& info) { return std::string(info.param.name); });

// One phone of the table is an older one: it never hears the addresses our phones added and
// takes every copy of a start, a card or a stop as new. The table still ends right.
TEST(OlderPhoneAtTheTable, EveryCopyTakenAsNewStillEndsEveryGameRight) {
  for (int seat : {0, 2}) {
    SCOPED_TRACE(seat == 0 ? "an older host" : "an older player");
    const TableTally tally = PlayTable(4, kGames, {0.05, true}, 77 + seat, OlderPhone{seat});
    EXPECT_EQ(tally.lobbyFailed, 0);
    EXPECT_EQ(tally.moreWinners, 0);
    EXPECT_EQ(tally.phonesUnended, 0);
    EXPECT_EQ(tally.phonesStuck, 0);
  }
}

// Phones die mid-game and start again with their preferences: players (one in four, on their
// own address or a new one) take their seats back with Volver, or the host goes on with its
// room. Every game still ends right, and every phone is back with its board and beans.
TEST(RestartsAtTheTable, PhonesThatDiedComeBackToTheirSeatsAndEveryGameEndsRight) {
  const struct {
    const char* who;
    int size;
    bool host;
  } cases[] = {{"players of four", 4, false}, {"players of eight", 8, false}, {"a host of four", 4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    RestartTally restarts;
    const TableTally tally = PlayRestartTable(c.size, kGames, 0.05, c.host, 500 + c.size, restarts);
    EXPECT_EQ(tally.lobbyFailed, 0);
    EXPECT_EQ(tally.noWinner + tally.oneWinner, kGames);
    EXPECT_EQ(tally.phonesUnended, 0);
    EXPECT_EQ(tally.phonesStuck, 0);
    EXPECT_EQ(tally.closedPanels, 0);
    EXPECT_GT(restarts.restarted, 0);
    EXPECT_EQ(restarts.cameBack, restarts.restarted);
  }
}

// A pattern a game, the six in turn, at 5 % loss: every game ends with one winner or none, and
// every phone dealt in plays its host's pattern.
TEST(PatternsAtTheTable, EachGameOfItsOwnPatternEndsWithOneWinnerOrNone) {
  constexpr int kPatternGames = 12;
  const TableTally tally = PlayTable(4, kPatternGames, {0.05, false}, 606, {}, true);
  EXPECT_EQ(tally.lobbyFailed, 0);
  EXPECT_EQ(tally.moreWinners, 0);
  EXPECT_EQ(tally.phonesUnended, 0);
  EXPECT_EQ(tally.wrongPattern, 0);
  EXPECT_EQ(tally.noWinner + tally.oneWinner, kPatternGames);
}

}  // namespace
