#pragma once
// Preparing the catalogue once per scene load: number the records, make the id-ordered copies,
// then shuffle the working lists. GameManager's start sequence runs these in this order.
#include <vector>

#include "platform/random.h"
#include "rules/Deck.h"
#include "rules/Judge.h"
#include "shell/Card.h"

namespace catalogue {

// cards[k].id = k and boards[k].id = k.
void Number(std::vector<CardRef>& cards, std::vector<BoardRef>& boards);

// New records in catalogue order; every sorted board gets its own copy of its ids.
void CopyCardsAndBoards(const std::vector<CardRef>& cards, const std::vector<BoardRef>& boards,
                        std::vector<CardRef>& sortedCards, std::vector<BoardRef>& sortedBoards);

// The shuffle's draws taken from the game's random source.
rules::Draw DrawFrom(platform::RandomSource& random);
// The cards of board `id` of the catalogue (`sortedBoards`, in id order); none for a board it
// does not hold.
rules::CardList BoardCards(const std::vector<BoardRef>& sortedBoards, std::int32_t id);

// The game's one shuffle (rules::Shuffle, n draws, the k-th from [k, n)) over the records, by
// moving field values: position k keeps its record object with new contents; the saved copy of
// position k takes position a.
void ShuffleCards(std::vector<CardRef>& cards, platform::RandomSource& random);
// The same on boards; the ids arrays move by reference, none is copied.
void ShuffleBoards(std::vector<BoardRef>& boards, platform::RandomSource& random);

}  // namespace catalogue
