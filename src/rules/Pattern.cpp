/*
 * Turns each pattern into sets of cells and tests boards by bit operations on them. Figures holds
 * the one table of these sets, and drawing, marking and judging read it, so its order settles ties
 * and which figure stands for a pattern. Marks go through NearestFigure and Covers, while
 * JudgeBoard works from the calls: CalledCells gives the cells called, the figure lacking the
 * fewest is kept, and MissingCards lists its cards.
 */
#include "rules/Pattern.h"

#include <algorithm>
#include <bit>

namespace rules {

namespace {

constexpr int kSide = 4;

constexpr Cells Of(std::initializer_list<int> cells) {
  Cells c;
  for (int i : cells) c = c.With(i);
  return c;
}

int Count(Cells c) { return std::popcount(c.bits()); }

std::vector<Cells> Lines() {
  std::vector<Cells> lines;
  // The second row first: it is the line a button draws.
  for (int row : {1, 0, 2, 3}) {
    Cells c;
    for (int col = 0; col < kSide; ++col) c = c.With(row * kSide + col);
    lines.push_back(c);
  }
  for (int col = 0; col < kSide; ++col) {
    Cells c;
    for (int row = 0; row < kSide; ++row) c = c.With(row * kSide + col);
    lines.push_back(c);
  }
  lines.push_back(Of({0, 5, 10, 15}));
  lines.push_back(Of({3, 6, 9, 12}));
  return lines;
}

// The highest cell of `c`, -1 for none.
int Highest(Cells c) { return c.bits() == 0 ? -1 : 15 - std::countl_zero(c.bits()); }

// The cells a board of `n` cards has.
Cells BoardCells(std::size_t n) {
  Cells c;
  for (std::size_t i = 0; i < n && i < Cells::kCount; ++i) c = c.With(static_cast<int>(i));
  return c;
}

}  // namespace

std::optional<Pattern> PatternFromNumber(std::int64_t n) {
  if (n < 0 || n >= kPatternCount) return std::nullopt;
  return static_cast<Pattern>(n);
}

std::string PatternName(Pattern p) {
  switch (p) {
    case Pattern::kFull: return "Tabla llena";
    case Pattern::kLine: return "Línea";
    case Pattern::kCorners: return "Cuatro esquinas";
    case Pattern::kCenter: return "Centro";
    case Pattern::kFrame: return "Marco";
    case Pattern::kCross: return "Equis";
  }
  return "Tabla llena";
}

std::string ChoiceName(std::int32_t choice) {
  // The rotating choice is 6, one past the last pattern, so without this test PatternFromNumber
  // would refuse it and the full board's name would come out.
  if (choice == kRotatingChoice) return "Cambia cada ronda";
  return PatternName(PatternFromNumber(choice).value_or(Pattern::kFull));
}

// Each list is built on the first call and lives until the program ends, so the references
// returned stay valid.
const std::vector<Cells>& Figures(Pattern p) {
  static const std::vector<Cells> full{Cells::All()};
  static const std::vector<Cells> lines = Lines();
  static const std::vector<Cells> corners{Of({0, 3, 12, 15})};
  static const std::vector<Cells> center{Of({5, 6, 9, 10})};
  static const std::vector<Cells> frame{Of({0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15})};
  static const std::vector<Cells> cross{Of({0, 5, 10, 15, 3, 6, 9, 12})};
  switch (p) {
    case Pattern::kFull: return full;
    case Pattern::kLine: return lines;
    case Pattern::kCorners: return corners;
    case Pattern::kCenter: return center;
    case Pattern::kFrame: return frame;
    case Pattern::kCross: return cross;
  }
  return full;
}

Cells Figure(Pattern p) { return Figures(p).front(); }

Cells NearestFigure(Pattern p, Cells marked) {
  Cells best = Figure(p);
  // Starts below any count, so the first figure is taken even with nothing marked; only a strictly
  // higher count replaces it, which leaves ties to the earlier figure.
  int bestCount = -1;
  for (Cells f : Figures(p)) {
    const int n = Count(Cells::FromBits(f.bits() & marked.bits()));
    if (n > bestCount) {
      best = f;
      bestCount = n;
    }
  }
  return best;
}

bool Covers(Pattern p, Cells marked) {
  for (Cells f : Figures(p)) {
    if ((f.bits() & marked.bits()) == f.bits()) return true;
  }
  return false;
}

const std::vector<Pattern>& Rotation() {
  static const std::vector<Pattern> order{Pattern::kLine,  Pattern::kCorners, Pattern::kCenter,
                                          Pattern::kCross, Pattern::kFrame,   Pattern::kFull};
  return order;
}

Pattern PatternOfRound(std::int32_t choice, std::int64_t round) {
  if (choice == kRotatingChoice) {
    const auto n = static_cast<std::int64_t>(Rotation().size());
    // A remainder keeps the sign of the round, so n is added: with n = 6, round -1 gives (-1 + 6)
    // % 6 = 5, the last pattern.
    const std::int64_t i = ((round % n) + n) % n;
    return Rotation()[static_cast<std::size_t>(i)];
  }
  return PatternFromNumber(choice).value_or(Pattern::kFull);
}

Cells CalledCells(const CardList& board, const CardList& called) {
  Cells c;
  for (std::size_t cell = 0; cell < board.size() && cell < Cells::kCount; ++cell) {
    if (std::find(called.begin(), called.end(), board[cell]) != called.end()) {
      c = c.With(static_cast<int>(cell));
    }
  }
  return c;
}

Judgement JudgeBoard(const CardList& board, const CardList& called, Pattern p) {
  const Cells calledCells = CalledCells(board, called);
  Judgement best;
  // 17 is more than any figure can lack, so it still stands after the loop only if no figure
  // fitted the board.
  int bestMissing = Cells::kCount + 1;
  for (Cells f : Figures(p)) {
    // A figure reaching past a short board is no win on it (the full board is judged on the
    // cells it has, as the plain judge does).
    if (p != Pattern::kFull && Highest(f) >= static_cast<int>(board.size())) continue;
    // Limited to cells the board has, so judging 12 cards on the full board never reports cells 12
    // to 15 as missing.
    const Cells lacking = Cells::FromBits(
        static_cast<std::uint16_t>(f.bits() & BoardCells(board.size()).bits() & ~calledCells.bits()));
    const int n = Count(lacking);
    if (n < bestMissing) {
      bestMissing = n;
      best.figure = f;
      best.missingCells = lacking;
    }
  }
  // Goes one level deep, because the full board is never skipped: the four corners on 12 cards end
  // here, since their highest cell is 15.
  if (bestMissing > Cells::kCount) return JudgeBoard(board, called, Pattern::kFull);
  best.missing = MissingCards(board, called, best.figure);
  best.wins = best.missing.empty();
  return best;
}

}  // namespace rules
