/*
 * Searches the calls for each board id: ids 4, 7, 9 against calls 9, 4 leave 7 missing.
 */
#include "solo/ClaimRule.h"

#include <algorithm>

std::vector<std::int32_t> MissingCards(const CardIds& board,
                                       const std::vector<std::int32_t>& called) {
  std::vector<std::int32_t> missing;
  for (std::int32_t id : board) {
    if (std::find(called.begin(), called.end(), id) == called.end()) missing.push_back(id);
  }
  return missing;
}
