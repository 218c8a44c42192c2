#pragma once
// Catalogue records. Both are shared by reference: the shuffles move records and arrays around
// and the game compares and shares them by identity, as the catalogue's invariants describe.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/language.h"
#include "platform/widgets.h"

struct Card {
  std::int32_t id = 0;
  platform::Sprite cardSprite;
  platform::AudioClip cardSound;
};

using CardIds = std::vector<std::int32_t>;

// The title shown above a board and printed on it, with the board's number from 1 ("Loteria 7").
inline constexpr const char* kBoardTitle = N_("Loteria %s");

struct Board {
  std::int32_t id = 0;
  // The catalogue numbers of the printed cards, one per cell. Shared, never written after start.
  std::shared_ptr<CardIds> ids;
  platform::Sprite boardSprite;
  platform::Sprite boardBackground;
};

using CardRef = std::shared_ptr<Card>;
using BoardRef = std::shared_ptr<Board>;
