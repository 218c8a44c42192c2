#pragma once
// The rule that judges a claim: a board wins when every card printed on it has been called.
// The solo and group claims and the caller's check of a printed board all judge by it.
#include <cstdint>
#include <vector>

#include "shell/Card.h"

// The board's cards not called yet, in the board's own order; empty when the board wins.
std::vector<std::int32_t> MissingCards(const CardIds& board,
                                       const std::vector<std::int32_t>& called);
