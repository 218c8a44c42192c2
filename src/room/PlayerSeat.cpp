#include "room/PlayerSeat.h"

#include <algorithm>
#include <vector>

namespace room {

CallList JudgeCallList(const rules::CardList& list, const rules::CardList& longest,
                       std::size_t deck) {
  if (list.empty() || list.size() > deck) return CallList::kImpossible;
  std::vector<bool> seen(deck, false);
  for (rules::CardId id : list) {
    if (id < 0 || static_cast<std::size_t>(id) >= deck || seen[static_cast<std::size_t>(id)]) {
      return CallList::kImpossible;
    }
    seen[static_cast<std::size_t>(id)] = true;
  }
  // One of the two lists begins the other: calls are only ever added at the end.
  const std::size_t common = std::min(list.size(), longest.size());
  if (!std::equal(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(common),
                  longest.begin())) {
    return CallList::kImpossible;
  }
  return list.size() > longest.size() ? CallList::kNew : CallList::kCopy;
}

}  // namespace room
