// The game's rules as plain data: the judge of a claim, the one shuffle, the pace of the calls,
// a board's title and its geometry.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/random.h"
#include "rules/BoardLayout.h"
#include "rules/CallSchedule.h"
#include "rules/Deck.h"
#include "rules/Judge.h"
#include "rules/Pattern.h"
#include "shell/Catalogue.h"

namespace {

using rules::CardList;
using rules::Cells;

// A 4x4 board of the cards 10 .. 25, row by row.
CardList FullBoard() {
  CardList board;
  for (rules::CardId id = 10; id < 26; ++id) board.push_back(id);
  return board;
}

Cells Of(std::initializer_list<int> cells) {
  Cells set = Cells::None();
  for (int c : cells) set = set.With(c);
  return set;
}

// The judge ---------------------------------------------------------------------------------

TEST(JudgeTest, MissesTheCardsOfTheCellsToCoverThatWereNotCalled) {
  const CardList full = FullBoard();
  CardList allCalled = full;
  CardList allButLast(full.begin(), full.end() - 1);
  CardList calledTwice = allButLast;
  calledTwice.insert(calledTwice.end(), allButLast.begin(), allButLast.end());
  struct Case {
    const char* what;
    CardList board;
    CardList called;
    Cells mustCover;
    CardList missing;
  } cases[] = {
      {"nothing called", full, {}, Cells::All(), full},
      {"every card called", full, allCalled, Cells::All(), {}},
      {"every card called, in another order", full, {25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                                     14, 13, 12, 11, 10}, Cells::All(), {}},
      {"the last card missing", full, allButLast, Cells::All(), {25}},
      {"calls said twice count once", full, calledTwice, Cells::All(), {25}},
      {"calls of cards not on the board count for nothing", full, {1, 2, 3, 53}, Cells::All(),
       full},
      {"missing ones come in the board's order", full, {11, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                        22, 23, 24}, Cells::All(), {10, 12, 25}},
      {"the top row, called", full, {13, 12, 11, 10}, Of({0, 1, 2, 3}), {}},
      {"the top row, one short", full, {13, 11, 10, 20}, Of({0, 1, 2, 3}), {12}},
      {"the diagonal, called", full, {10, 15, 20, 25}, Of({0, 5, 10, 15}), {}},
      {"the four corners, two missing", full, {10, 13}, Of({0, 3, 12, 15}), {22, 25}},
      {"no cell to cover wins at once", full, {}, Cells::None(), {}},
      {"a short board is judged on the cells it has", {10, 11, 12}, {10, 12}, Cells::All(), {11}},
      {"a short board wins when its cards are called", {10, 11, 12}, {12, 11, 10}, Cells::All(),
       {}},
      {"a short board's missing cells ask for nothing", {10, 11}, {10}, Of({0, 5, 15}), {}},
      {"an empty board wins", {}, {}, Cells::All(), {}},
      {"a card twice on a board is missed twice", {7, 7, 8}, {8}, Cells::All(), {7, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rules::MissingCards(c.board, c.called, c.mustCover), c.missing) << c.what;
    EXPECT_EQ(rules::Wins(c.board, c.called, c.mustCover), c.missing.empty()) << c.what;
  }
}

TEST(JudgeTest, CellsOutsideTheBoardAreNeverInASet) {
  EXPECT_EQ(Cells::None().With(-1).With(16).With(99), Cells::None());
  EXPECT_FALSE(Cells::All().Has(-1));
  EXPECT_FALSE(Cells::All().Has(16));
  for (int c = 0; c < Cells::kCount; ++c) EXPECT_TRUE(Cells::All().Has(c)) << c;
  EXPECT_EQ(Of({0, 15}).bits(), 0x8001u);
}

// The patterns -------------------------------------------------------------------------------

using rules::Pattern;

// The cards of board cells `cells` on FullBoard (cell i holds card 10 + i).
CardList CardsAt(std::initializer_list<int> cells) {
  CardList ids;
  for (int c : cells) ids.push_back(10 + c);
  return ids;
}

TEST(PatternJudgeTest, EachPatternAgainstBoardsAndCalls) {
  const CardList full = FullBoard();
  const Cells all = Cells::All();
  struct Case {
    const char* what;
    Pattern pattern;
    CardList board;
    CardList called;
    Cells beans;          // where the player put beans: the claim button shows when they cover
    bool claimShown;
    bool wins;
    Cells missingCells;   // of the figure nearest to being called
  } cases[] = {
      {"full board, all called", Pattern::kFull, full, full, all, true, true, Of({})},
      {"full board, one short", Pattern::kFull, full, CardList(full.begin(), full.end() - 1), all,
       true, false, Of({15})},
      {"a line: the second row", Pattern::kLine, full, CardsAt({4, 5, 6, 7}), Of({4, 5, 6, 7}),
       true, true, Of({})},
      {"a line: the last column", Pattern::kLine, full, CardsAt({3, 7, 11, 15, 0}),
       Of({3, 7, 11, 15}), true, true, Of({})},
      {"a line: the rising diagonal", Pattern::kLine, full, CardsAt({12, 9, 6, 3}),
       Of({3, 6, 9, 12}), true, true, Of({})},
      {"a line: three of the top row and a cell off it", Pattern::kLine, full,
       CardsAt({0, 1, 2, 5}), Of({0, 1, 2, 5}), false, false, Of({3})},
      {"four corners", Pattern::kCorners, full, CardsAt({0, 3, 12, 15}), Of({0, 3, 12, 15}), true,
       true, Of({})},
      {"four corners, one short", Pattern::kCorners, full, CardsAt({0, 3, 12}), Of({0, 3, 12}),
       false, false, Of({15})},
      {"the center", Pattern::kCenter, full, CardsAt({5, 6, 9, 10}), Of({5, 6, 9, 10}), true, true,
       Of({})},
      {"the frame, its inside called but two edge cells not", Pattern::kFrame, full,
       CardsAt({0, 1, 2, 3, 4, 7, 8, 11, 12, 5, 6, 9, 10}), all, true, false, Of({13, 14, 15})},
      {"the frame", Pattern::kFrame, full, CardsAt({0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}),
       Of({0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}), true, true, Of({})},
      {"the cross", Pattern::kCross, full, CardsAt({0, 5, 10, 15, 3, 6, 9, 12}),
       Of({0, 5, 10, 15, 3, 6, 9, 12}), true, true, Of({})},
      {"the cross, one diagonal only", Pattern::kCross, full, CardsAt({0, 5, 10, 15}),
       Of({0, 5, 10, 15}), false, false, Of({3, 6, 9, 12})},
      // The beans say when a player may claim; the judge looks at the calls alone.
      {"beans cover the corners but one of them was not called", Pattern::kCorners, full,
       CardsAt({0, 3, 12}), Of({0, 3, 12, 15}), true, false, Of({15})},
      {"beans cover a line whose cards were never called", Pattern::kLine, full, {}, Of({0, 1, 2, 3}),
       true, false, Of({4, 5, 6, 7})},
      // A plain phone plays the full board in a room of another pattern: its claim is judged so.
      {"a plain phone's full-board claim with a line called", Pattern::kFull, full,
       CardsAt({4, 5, 6, 7}), all, true, false,
       Of({0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15})},
      {"a short board: no corner figure fits, so the full board", Pattern::kCorners,
       {10, 11, 12}, {10, 11, 12}, Of({0, 1, 2}), false, true, Of({})},
      {"a short board with a line called", Pattern::kLine, CardList(full.begin(), full.begin() + 8),
       CardsAt({0, 1, 2, 3}), Of({0, 1, 2, 3}), true, true, Of({})},
  };
  for (const Case& c : cases) {
    const rules::Judgement j = rules::JudgeBoard(c.board, c.called, c.pattern);
    EXPECT_EQ(rules::Covers(c.pattern, c.beans), c.claimShown) << c.what;
    EXPECT_EQ(j.wins, c.wins) << c.what;
    EXPECT_EQ(j.missingCells, c.missingCells) << c.what;
    EXPECT_EQ(j.wins, j.missing.empty()) << c.what;
  }
}

TEST(PatternJudgeTest, FiguresNumbersAndTheRotation) {
  // Every pattern has a number and a name of its own, and a figure its own covering shows.
  for (std::int32_t n = 0; n < rules::kPatternCount; ++n) {
    const Pattern p = rules::PatternFromNumber(n).value();
    EXPECT_EQ(rules::Number(p), n);
    EXPECT_TRUE(rules::Covers(p, rules::Figure(p))) << n;
    EXPECT_FALSE(rules::Covers(p, Cells::None())) << n;
    EXPECT_EQ(rules::ChoiceName(n), rules::PatternName(p));
  }
  for (std::int64_t n : {-1LL, 6LL, 1LL << 40}) EXPECT_FALSE(rules::PatternFromNumber(n)) << n;
  EXPECT_EQ(rules::Figures(Pattern::kLine).size(), 10u);
  EXPECT_EQ(rules::ChoiceName(rules::kRotatingChoice), "Cambia cada ronda");
  // The line nearest the beans is the one drawn.
  EXPECT_EQ(rules::NearestFigure(Pattern::kLine, Of({2, 6, 10})), Of({2, 6, 10, 14}));
  // A fixed choice plays every round; the rotation goes through all six and starts over.
  EXPECT_EQ(rules::PatternOfRound(rules::Number(Pattern::kCenter), 5), Pattern::kCenter);
  EXPECT_EQ(rules::PatternOfRound(99, 0), Pattern::kFull);
  std::vector<Pattern> seen;
  for (int round = 0; round < 6; ++round) {
    seen.push_back(rules::PatternOfRound(rules::kRotatingChoice, round));
  }
  EXPECT_EQ(seen, rules::Rotation());
  EXPECT_EQ(rules::PatternOfRound(rules::kRotatingChoice, 6), seen[0]);
  EXPECT_EQ(rules::PatternOfRound(rules::kRotatingChoice, -1), seen[5]);
}

// The shuffle -------------------------------------------------------------------------------

// Draws in [k, n) scripted by value; out of range draws on purpose.
rules::Draw Scripted(std::vector<int> script, std::vector<std::pair<int, int>>* asked) {
  auto left = std::make_shared<std::vector<int>>(std::move(script));
  return [left, asked](int a, int b) {
    asked->emplace_back(a, b);
    if (left->empty()) return a;
    const int v = left->front();
    left->erase(left->begin());
    return v;
  };
}

TEST(ShuffleTest, MakesNDrawsTheKthFromKToNAndSwapsAsDrawn) {
  struct Case {
    std::size_t n;
    std::vector<int> script;
    CardList order;
  } cases[] = {
      {0, {}, {}},
      {1, {0}, {0}},
      {4, {2, 3, 2, 3}, {2, 3, 0, 1}},
      {4, {0, 1, 2, 3}, {0, 1, 2, 3}},
      {4, {3, 3, 3, 3}, {3, 0, 1, 2}},
      // A draw outside its range counts as the nearest end of it.
      {4, {-5, 99, 0, 7}, {0, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> asked;
    EXPECT_EQ(rules::ShuffledIds(c.n, Scripted(c.script, &asked)), c.order) << c.n;
    std::vector<std::pair<int, int>> expected;
    for (int k = 0; k < static_cast<int>(c.n); ++k) expected.emplace_back(k, static_cast<int>(c.n));
    EXPECT_EQ(asked, expected);
  }
}

// The shell's cards and the table caller's deck come from the one shuffle: the same seed deals
// them in the same order, and a seed deals the same order every time.
TEST(ShuffleTest, TheShellsCardsAndAnIdDeckShuffleAlikeFromOneSeed) {
  for (std::uint64_t seed : {1u, 5u, 7u}) {
    std::vector<CardRef> cards;
    for (int i = 0; i < 54; ++i) cards.push_back(std::make_shared<Card>(Card{i, {}, {}}));
    platform::SharedRandom forShell(seed);
    catalogue::ShuffleCards(cards, forShell);
    CardList shellOrder;
    for (const CardRef& c : cards) shellOrder.push_back(c->id);

    platform::SharedRandom forDeck(seed);
    EXPECT_EQ(rules::ShuffledIds(54, catalogue::DrawFrom(forDeck)), shellOrder) << seed;
    platform::SharedRandom again(seed);
    EXPECT_EQ(rules::ShuffledIds(54, catalogue::DrawFrom(again)), shellOrder) << seed;
  }
}

// The call schedule ---------------------------------------------------------------------------

using rules::CallSchedule;
using rules::CallStep;

struct Timed {
  CallStep step;
  double at;  // when it was due, with every step done as soon as it was due
  friend bool operator==(const Timed&, const Timed&) = default;
};
std::ostream& operator<<(std::ostream& o, const Timed& t) {
  return o << static_cast<int>(t.step) << " @" << t.at;
}

// Runs a schedule from `start` to its end, doing every step the moment it is due; a card shown
// says a verse of `added` seconds.
std::vector<Timed> RunThrough(CallSchedule s, std::size_t cards, double start, float added = 0) {
  std::vector<Timed> out;
  double now = start;
  s.Begin(now, cards);
  while (s.step() != CallStep::kOver && out.size() < 200) {
    out.push_back({s.step(), now});
    now += s.Done(now, s.step() == CallStep::kShow ? added : 0);
  }
  out.push_back({s.step(), now});
  return out;
}

TEST(CallScheduleTest, EachShapeHasItsStepsAtItsTimes) {
  using S = CallStep;
  const CallSchedule::Shape solo{};
  const CallSchedule::Shape table{.countdownSteps = 3, .putsAway = false,
                                  .waitsAfterTheDeck = false};
  const CallSchedule::Shape group{.countdownSteps = 1, .putsAway = true,
                                  .waitsAfterTheDeck = false};
  struct Case {
    const char* what;
    CallSchedule::Shape shape;
    float t;
    std::size_t cards;
    float verse;
    std::vector<Timed> steps;
  } cases[] = {
      {"solo, two cards at t = 4: shown 2 s, put away 1.5 s, gone 2 s, then 4 s more", solo, 4, 2,
       0,
       {{S::kCountdown, 10}, {S::kCall, 13}, {S::kShow, 13}, {S::kPutAway, 15}, {S::kClear, 16.5},
        {S::kCall, 18.5}, {S::kShow, 18.5}, {S::kPutAway, 20.5}, {S::kClear, 22},
        {S::kDeckSpent, 24}, {S::kOver, 28}}},
      {"solo with a verse of 3 s: the card is shown the longer", solo, 2, 1, 3,
       {{S::kCountdown, 10}, {S::kCall, 13}, {S::kShow, 13}, {S::kPutAway, 17}, {S::kClear, 18.5},
        {S::kDeckSpent, 19.5}, {S::kOver, 21.5}}},
      {"solo with no cards: lost after the countdown and one wait", solo, 4, 0, 0,
       {{S::kCountdown, 10}, {S::kDeckSpent, 13}, {S::kOver, 17}}},
      {"the table: 3, 2, 1, then a card every t + 1.5 s, the deck's end after the last", table, 4,
       2, 0,
       {{S::kCountdown, 10}, {S::kCountdown, 11}, {S::kCountdown, 12}, {S::kCall, 13},
        {S::kCall, 18.5}, {S::kDeckSpent, 24}, {S::kOver, 24}}},
      {"the group host: as solo, the game over at the deck's end", group, 2, 1, 0,
       {{S::kCountdown, 10}, {S::kCall, 13}, {S::kShow, 13}, {S::kPutAway, 14}, {S::kClear, 15.5},
        {S::kDeckSpent, 16.5}, {S::kOver, 16.5}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunThrough(CallSchedule(c.shape, c.t), c.cards, 10, c.verse), c.steps) << c.what;
  }
}

TEST(CallScheduleTest, TheTablesVerseLengthensACardsWholeWait) {
  CallSchedule s({.countdownSteps = 3, .putsAway = false, .waitsAfterTheDeck = false}, 4);
  s.Begin(0, 5);
  EXPECT_EQ(s.CountdownShown(), 3);
  EXPECT_DOUBLE_EQ(s.Done(0), 1);
  EXPECT_EQ(s.CountdownShown(), 2);
  EXPECT_DOUBLE_EQ(s.Done(1), 1);
  EXPECT_EQ(s.CountdownShown(), 1);
  EXPECT_DOUBLE_EQ(s.Done(2), 1);
  ASSERT_EQ(s.step(), CallStep::kCall);
  EXPECT_DOUBLE_EQ(s.Done(3, 2.5f), 8);  // 2.5 s said, then 5.5 s
  EXPECT_EQ(s.called(), 1u);
  EXPECT_DOUBLE_EQ(s.DueAt(3), 11);
}

// Held, the schedule keeps what was left of the wait; a new pace moves the card due next by as
// much as the interval changed, held or not, never to before now.
TEST(CallScheduleTest, HoldKeepsWhatWasLeftAndANewPaceMovesTheCardDue) {
  auto Running = [] {
    CallSchedule s({.countdownSteps = 1, .putsAway = false, .waitsAfterTheDeck = false}, 4);
    s.Begin(0, 5);
    s.Done(0);   // the countdown, to 3
    s.Done(3);   // the first card, the next due at 8.5
    return s;
  };
  {
    CallSchedule s = Running();
    s.Hold(5);
    EXPECT_TRUE(s.held());
    EXPECT_DOUBLE_EQ(s.WaitFrom(100), 3.5) << "held, the wait does not run";
    s.Hold(50);  // held twice, the first counts
    EXPECT_DOUBLE_EQ(s.LetGo(100), 3.5);
    EXPECT_FALSE(s.held());
    EXPECT_DOUBLE_EQ(s.DueAt(100), 103.5);
    EXPECT_DOUBLE_EQ(s.WaitFrom(102), 1.5);
    EXPECT_DOUBLE_EQ(s.LetGo(102), 1.5) << "letting go a schedule not held changes nothing";
  }
  struct Case {
    const char* what;
    bool held;
    float t;
    double wait;  // from 5 s
  } cases[] = {
      {"slower", false, 6, 5.5}, {"faster", false, 2, 1.5}, {"much faster, due at once", false, 0, 0},
      {"slower, held", true, 6, 5.5}, {"much faster, held", true, 0, 0},
  };
  for (const Case& c : cases) {
    CallSchedule s = Running();
    if (c.held) s.Hold(5);
    EXPECT_DOUBLE_EQ(s.SetTimeBetweenCards(c.t, 5), c.wait) << c.what;
    EXPECT_DOUBLE_EQ(s.WaitFrom(5), c.wait) << c.what;
    if (c.held) {
      EXPECT_DOUBLE_EQ(s.LetGo(20), c.wait) << c.what;
    }
    EXPECT_FLOAT_EQ(s.timeBetweenCards(), c.t);
  }
}

TEST(CallScheduleTest, ANewTimeBetweenCardsTakesTheNextWaitOfACardPutAway) {
  CallSchedule s({}, 4);
  s.Begin(0, 3);
  s.Done(0);
  s.Done(3);                     // called
  EXPECT_DOUBLE_EQ(s.Done(3), 2);  // shown t/2
  EXPECT_DOUBLE_EQ(s.SetTimeBetweenCards(8, 4), 1) << "the wait running is left as it is";
  EXPECT_DOUBLE_EQ(s.Done(5), 1.5);
  EXPECT_DOUBLE_EQ(s.Done(6.5), 4) << "gone for the new t/2";
}

TEST(CallScheduleTest, NoRoundBeforeBeginAndANewRoundStartsAfresh) {
  CallSchedule s({}, 4);
  EXPECT_EQ(s.step(), CallStep::kOver);
  s.Begin(0, 2);
  s.Done(0);
  s.Done(3);
  s.Hold(3);
  s.Begin(10, 2);
  EXPECT_EQ(s.step(), CallStep::kCountdown);
  EXPECT_EQ(s.called(), 0u);
  EXPECT_FALSE(s.held());
  EXPECT_DOUBLE_EQ(s.WaitFrom(10), 0);
}

// A caller that started again takes its round up after the cards it had called: no countdown,
// the next card due at once, and the deck spent after the rest.
TEST(CallScheduleTest, ARoundTakenUpAfterItsCallsGoesOnWithTheNextCard) {
  CallSchedule s({.countdownSteps = 1, .putsAway = false, .waitsAfterTheDeck = false}, 4);
  s.Begin(0, 3);
  s.TakeUpAfter(50, 2);
  EXPECT_EQ(s.step(), CallStep::kCall);
  EXPECT_EQ(s.called(), 2u);
  EXPECT_DOUBLE_EQ(s.WaitFrom(50), 0);
  EXPECT_DOUBLE_EQ(s.Done(50), CallSchedule::CallInterval(4));
  EXPECT_EQ(s.step(), CallStep::kDeckSpent);
  s.TakeUpAfter(60, 7);
  EXPECT_EQ(s.called(), 3u) << "never past the deck";
  EXPECT_EQ(s.step(), CallStep::kDeckSpent);
}

// A board's title and geometry ----------------------------------------------------------------

TEST(BoardTest, TitleCountsFromOneAndCellsTileThePicture) {
  EXPECT_EQ(rules::BoardTitle(0), "Loteria 1");
  EXPECT_EQ(rules::BoardTitle(6), "Loteria 7");
  EXPECT_EQ(rules::BoardTitle(19), "Loteria 20");

  using L = rules::BoardLayout;
  EXPECT_EQ(L::kWidth, 650);
  EXPECT_EQ(L::kHeight, 1010);
  EXPECT_EQ(L::Cell(0), (rules::CellRect{16, 16, 150, 240}));
  EXPECT_EQ(L::Cell(5), (rules::CellRect{172, 262, 150, 240}));
  EXPECT_EQ(L::Cell(15), (rules::CellRect{484, 754, 150, 240}));
  // The last cell ends one frame short of the picture's edge.
  EXPECT_EQ(L::Cell(15).x + L::Cell(15).w + L::kFrame, L::kWidth);
  EXPECT_EQ(L::Cell(15).y + L::Cell(15).h + L::kFrame, L::kHeight);
  // Drawn half as wide, every cell is half as large and as far.
  EXPECT_EQ(L::Cell(325, 5), (rules::CellRect{86, 131, 75, 120}));
}

}  // namespace
