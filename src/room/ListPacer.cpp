/*
 * Gathers who asked for each list between two sends; Take hands them over in one go and starts the
 * next gap.
 */
#include "room/ListPacer.h"

#include <algorithm>

void ListPacer::Ask(List list, const std::string& to) {
  Due& due = due_[list];
  if (to.empty()) {
    due.everybody = true;
    due.some.clear();
  } else if (!due.everybody) {
    due.some.insert(to);
  }
}

bool ListPacer::MayGo(List list, std::int64_t now) const {
  const std::optional<std::int64_t>& at = sentAt_[list];
  // A clock that went back (a new game's) waits for nothing.
  return !at || now < *at || now - *at >= kGapMicros;
}

ListPacer::Due ListPacer::Take(List list, std::int64_t now) {
  Due due;
  std::swap(due, due_[list]);
  sentAt_[list] = now;
  return due;
}

std::int64_t ListPacer::NextTurn(std::int64_t now) const {
  std::int64_t next = INT64_MAX;
  for (List list : {kJoined, kReady}) {
    if (!pending(list)) continue;
    // A list sent at 1'000'000 and asked for again at 1'050'000 gets 1'200'000 here; MayGo is
    // false only once sentAt_ is set, so the dereference holds.
    next = std::min(next, MayGo(list, now) ? now : *sentAt_[list] + kGapMicros);
  }
  return next;
}
