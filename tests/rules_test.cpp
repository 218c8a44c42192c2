// The game's rules as plain data: the judge of a claim, the one shuffle, a board's title and its
// geometry.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/random.h"
#include "rules/BoardLayout.h"
#include "rules/Deck.h"
#include "rules/Judge.h"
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
