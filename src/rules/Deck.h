#pragma once
// The deck and the boards dealt from it: the game's one shuffle, which deals the shell's cards
// and boards and the table caller's own deck, and the title a board is known by.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "rules/Judge.h"

namespace rules {

// A whole number drawn uniformly from [minInclusive, maxExclusive): the game's random source,
// seeded or not, as the caller of the shuffle chooses.
using Draw = std::function<int(int minInclusive, int maxExclusive)>;
// Swaps places k and a of whatever is shuffled (a >= k; a == k is a draw that left k in place).
using Exchange = std::function<void(std::size_t k, std::size_t a)>;

// The forward Fisher-Yates shuffle of n places: n draws, the k-th from [k, n), each followed by
// exchange(k, drawn). A draw outside its range counts as the nearest end of it. A seeded source
// gives the same order every time.
void Shuffle(std::size_t n, const Draw& draw, const Exchange& exchange);

// The ids 0 .. n-1 in the order Shuffle deals them.
CardList ShuffledIds(std::size_t n, const Draw& draw);

// "Loteria 7" for the board of index 6: the title printed on a board and shown above it.
std::string BoardTitle(std::int64_t index);

}  // namespace rules
