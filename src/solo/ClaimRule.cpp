/*
 * Hands a claim's board and calls unchanged to the rules' judge.
 */
#include "solo/ClaimRule.h"

#include "rules/Judge.h"

std::vector<std::int32_t> MissingCards(const CardIds& board,
                                       const std::vector<std::int32_t>& called) {
  return rules::MissingCards(board, called);
}
