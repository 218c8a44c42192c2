/*
 * Searches the calls anew for each cell that must be covered, so a missing card on two such cells
 * is listed twice.
 */
#include "rules/Judge.h"

#include <algorithm>
#include <cstddef>

namespace rules {

CardList MissingCards(const CardList& board, const CardList& called, Cells mustCover) {
  CardList missing;
  for (std::size_t cell = 0; cell < board.size(); ++cell) {
    if (!mustCover.Has(static_cast<int>(cell))) continue;
    const CardId id = board[cell];
    if (std::find(called.begin(), called.end(), id) == called.end()) missing.push_back(id);
  }
  return missing;
}

}  // namespace rules
