/*
 * Builds two orders of the catalogue: id-ordered copies that stay put, and working lists shuffled
 * in place. Numbering must come first, since the copies and the shuffles carry the ids along. The
 * copies share no record or ids array with the working lists, so a shuffle cannot disturb them.
 */
#include "shell/Catalogue.h"

namespace catalogue {

void Number(std::vector<CardRef>& cards, std::vector<BoardRef>& boards) {
  for (std::size_t k = 0; k < cards.size(); ++k) cards[k]->id = static_cast<std::int32_t>(k);
  for (std::size_t k = 0; k < boards.size(); ++k) boards[k]->id = static_cast<std::int32_t>(k);
}

void CopyCardsAndBoards(const std::vector<CardRef>& cards, const std::vector<BoardRef>& boards,
                        std::vector<CardRef>& sortedCards, std::vector<BoardRef>& sortedBoards) {
  sortedCards.assign(cards.size(), nullptr);
  sortedBoards.assign(boards.size(), nullptr);
  for (std::size_t k = 0; k < sortedCards.size(); ++k) {
    const Card& c = *cards[k];
    sortedCards[k] = std::make_shared<Card>(Card{c.id, c.cardSprite, c.cardSound});
  }
  for (std::size_t k = 0; k < boards.size(); ++k) {
    const Board& b = *boards[k];
    // A board without ids gets an empty array, so a sorted board's ids pointer is not null.
    auto ids = b.ids ? std::make_shared<CardIds>(*b.ids) : std::make_shared<CardIds>();
    sortedBoards[k] = std::make_shared<Board>(Board{b.id, ids, b.boardSprite, b.boardBackground});
  }
}

void ShuffleCards(std::vector<CardRef>& cards, platform::RandomSource& random) {
  const int n = static_cast<int>(cards.size());
  for (int k = 0; k < n; ++k) {
    const Card& atK = *cards[k];
    // Position k is overwritten below, so its old contents are copied out first. With ids 0, 1, 2,
    // k = 0 and a = 2, position 0's record takes id 2 and position 2 gets a new record with id 0.
    auto saved = std::make_shared<Card>(Card{atK.id, atK.cardSprite, atK.cardSound});
    const int a = random.Range(k, n);
    Card& target = *cards[k];
    const Card& from = *cards[a];
    target.id = from.id;
    target.cardSound = from.cardSound;
    target.cardSprite = from.cardSprite;
    cards[a] = std::move(saved);
  }
}

void ShuffleBoards(std::vector<BoardRef>& boards, platform::RandomSource& random) {
  const int n = static_cast<int>(boards.size());
  for (int k = 0; k < n; ++k) {
    const Board& atK = *boards[k];
    auto saved = std::make_shared<Board>();
    saved->boardBackground = atK.boardBackground;
    saved->boardSprite = atK.boardSprite;
    saved->ids = atK.ids;
    saved->id = atK.id;
    // When a equals k the assignments change nothing and the slot takes the saved copy: same
    // contents, new object.
    const int a = random.Range(k, n);
    Board& target = *boards[k];
    const Board& from = *boards[a];
    target.ids = from.ids;
    target.boardBackground = from.boardBackground;
    target.boardSprite = from.boardSprite;
    target.id = from.id;
    boards[a] = std::move(saved);
  }
}

}  // namespace catalogue
