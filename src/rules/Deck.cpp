/*
 * Deals in one forward pass: each place swaps with one drawn from itself onward, so the places
 * before it are final.
 */
#include "rules/Deck.h"

#include <algorithm>
#include <utility>

namespace rules {

void Shuffle(std::size_t n, const Draw& draw, const Exchange& exchange) {
  for (std::size_t k = 0; k < n; ++k) {
    const int drawn = draw(static_cast<int>(k), static_cast<int>(n));
    const auto a = static_cast<std::size_t>(
        std::clamp(drawn, static_cast<int>(k), static_cast<int>(n) - 1));
    exchange(k, a);
  }
}

CardList ShuffledIds(std::size_t n, const Draw& draw) {
  CardList ids(n);
  for (std::size_t i = 0; i < n; ++i) ids[i] = static_cast<CardId>(i);
  // With n = 3 and draws 2, 1, 2, the ids 0 1 2 become 2 1 0.
  Shuffle(n, draw, [&ids](std::size_t k, std::size_t a) { std::swap(ids[k], ids[a]); });
  return ids;
}

std::string BoardTitle(std::int64_t index) { return "Loteria " + std::to_string(index + 1); }

}  // namespace rules
