#pragma once
// The ways to win a board. Families play more than the full board: a line, the four corners, the
// middle four, the frame, the two diagonals. A pattern is one or more figures (sets of cells);
// a board wins it when every card on the cells of one of its figures has been called. The beans
// only say when a player may claim: the judge looks at the calls alone.
//
// A choice of the game's screens is a pattern, or "Cambia cada ronda": the rounds of a room,
// of a caller's table or of one player's solo games then go through the patterns in turn.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/Judge.h"

namespace rules {

enum class Pattern : std::int32_t {
  kFull = 0,     // "Tabla llena": all sixteen cells
  kLine = 1,     // "Línea": any row, column or diagonal
  kCorners = 2,  // "Cuatro esquinas"
  kCenter = 3,   // "Centro": the middle four
  kFrame = 4,    // "Marco": the twelve cells of the edge
  kCross = 5,    // "Equis": both diagonals
};
constexpr std::int32_t kPatternCount = 6;

// A choice of pattern, as the screens number their buttons: the patterns in their own order,
// then a new pattern every round.
constexpr std::int32_t kRotatingChoice = kPatternCount;
constexpr std::int32_t kChoiceCount = kPatternCount + 1;

// The pattern numbered `n` (on the wire, in the preference store); none for another number.
std::optional<Pattern> PatternFromNumber(std::int64_t n);
constexpr std::int32_t Number(Pattern p) { return static_cast<std::int32_t>(p); }

// "Tabla llena", "Línea"...; the choice's name ("Cambia cada ronda" for the rotating one).
std::string PatternName(Pattern p);
std::string ChoiceName(std::int32_t choice);

// The figures that win the pattern: one for most, the ten lines for a line.
const std::vector<Cells>& Figures(Pattern p);
// The figure drawn for the pattern (on its button, and faintly on a board with no bean yet).
Cells Figure(Pattern p);
// The figure nearest to `marked`: the one with most of its cells marked, the first on a tie.
Cells NearestFigure(Pattern p, Cells marked);
// Whether the cells of `marked` hold one whole figure of the pattern.
bool Covers(Pattern p, Cells marked);

// The pattern played in round `round` (0 for the first) of a choice: the chosen pattern every
// round, or for the rotating choice the patterns in the rotation's order. A choice outside the
// buttons is the full board.
Pattern PatternOfRound(std::int32_t choice, std::int64_t round);
// The rotation: from the quickest to the longest.
const std::vector<Pattern>& Rotation();

// The cells of `board` whose cards are in `called`.
Cells CalledCells(const CardList& board, const CardList& called);

// A board judged on a pattern against the calls.
struct Judgement {
  bool wins = false;
  Cells figure;        // the figure won, or else the one nearest to being called
  Cells missingCells;  // that figure's cells whose cards were not called
  CardList missing;    // their cards, in the board's order
};
// A figure with a cell beyond a short board cannot be won on it; a board on which no figure of
// the pattern fits is judged on the full board.
Judgement JudgeBoard(const CardList& board, const CardList& called, Pattern p);

inline bool Wins(const CardList& board, const CardList& called, Pattern p) {
  return JudgeBoard(board, called, p).wins;
}

}  // namespace rules
