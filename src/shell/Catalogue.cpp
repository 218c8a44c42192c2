/*
 * Numbers, copies and shuffles the card and board records. The order matters: the copies take the
 * ids that Number gives, and they must be made before a shuffle, which overwrites fields inside
 * the working records. The sorted lists hold separate records, so sorted position k still has id k
 * after a shuffle, and BoardCards relies on that to index by id.
 */
#include "shell/Catalogue.h"

#include "rules/Deck.h"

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
    // A board with no ids gets an empty list, so the sorted copy's ids are not null.
    auto ids = b.ids ? std::make_shared<CardIds>(*b.ids) : std::make_shared<CardIds>();
    sortedBoards[k] = std::make_shared<Board>(Board{b.id, ids, b.boardSprite, b.boardBackground});
  }
}

rules::Draw DrawFrom(platform::RandomSource& random) {
  // The lambda keeps a reference, so random must outlive the returned Draw.
  return [&random](int minInclusive, int maxExclusive) {
    return random.Range(minInclusive, maxExclusive);
  };
}

void ShuffleCards(std::vector<CardRef>& cards, platform::RandomSource& random) {
  rules::Shuffle(cards.size(), DrawFrom(random), [&cards](std::size_t k, std::size_t a) {
    const Card& atK = *cards[k];
    // The contents of k are saved before they are overwritten. With X at k = 0 and Y at a = 1,
    // record 0 takes Y's fields and slot 1 gets a new record holding X's. When a equals k the
    // fields are assigned to themselves and the slot gets an equal copy.
    auto saved = std::make_shared<Card>(Card{atK.id, atK.cardSprite, atK.cardSound});
    Card& target = *cards[k];
    const Card& from = *cards[a];
    target.id = from.id;
    target.cardSound = from.cardSound;
    target.cardSprite = from.cardSprite;
    cards[a] = std::move(saved);
  });
}

void ShuffleBoards(std::vector<BoardRef>& boards, platform::RandomSource& random) {
  rules::Shuffle(boards.size(), DrawFrom(random), [&boards](std::size_t k, std::size_t a) {
    const Board& atK = *boards[k];
    auto saved = std::make_shared<Board>();
    saved->boardBackground = atK.boardBackground;
    saved->boardSprite = atK.boardSprite;
    saved->ids = atK.ids;
    saved->id = atK.id;
    Board& target = *boards[k];
    const Board& from = *boards[a];
    target.ids = from.ids;
    target.boardBackground = from.boardBackground;
    target.boardSprite = from.boardSprite;
    target.id = from.id;
    boards[a] = std::move(saved);
  });
}

rules::CardList BoardCards(const std::vector<BoardRef>& sortedBoards, std::int32_t id) {
  // With 10 boards, ids 0 to 9 are in range; -1 and 10 give an empty list.
  if (id < 0 || static_cast<std::size_t>(id) >= sortedBoards.size()) return {};
  const Board* board = sortedBoards[static_cast<std::size_t>(id)].get();
  return board != nullptr && board->ids ? rules::CardList(board->ids->begin(), board->ids->end())
                                        : rules::CardList();
}

}  // namespace catalogue
