#pragma once
// The judge: what a board still misses. A board wins when every card on the cells it must cover
// has been called; today a win covers the whole board, and a pattern is only another set of cells.
#include <cstdint>
#include <vector>

namespace rules {

using CardId = std::int32_t;
using CardList = std::vector<CardId>;

// The sixteen cells of a 4x4 board, row by row from the top left (cell i is bit i).
class Cells {
 public:
  static constexpr int kCount = 16;

  constexpr Cells() = default;
  static constexpr Cells All() { return Cells(0xFFFFu); }
  static constexpr Cells None() { return Cells(0); }
  static constexpr Cells FromBits(std::uint16_t bits) { return Cells(bits); }

  constexpr bool Has(int cell) const {
    return cell >= 0 && cell < kCount && (bits_ >> cell & 1u) != 0;
  }
  constexpr Cells With(int cell) const {
    if (cell < 0 || cell >= kCount) return *this;
    return Cells(static_cast<std::uint16_t>(bits_ | 1u << cell));
  }
  constexpr std::uint16_t bits() const { return bits_; }
  constexpr bool operator==(const Cells&) const = default;

 private:
  constexpr explicit Cells(std::uint16_t bits) : bits_(bits) {}
  std::uint16_t bits_ = 0;
};

// The cards of `board` on the cells of `mustCover` that are not in `called`, in the board's own
// order; empty when the board wins. A board of fewer than sixteen cards is judged on the cells it
// has.
CardList MissingCards(const CardList& board, const CardList& called,
                      Cells mustCover = Cells::All());

inline bool Wins(const CardList& board, const CardList& called, Cells mustCover = Cells::All()) {
  return MissingCards(board, called, mustCover).empty();
}

}  // namespace rules
