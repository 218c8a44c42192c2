#pragma once
// How often a host sends its two lists (joined, ready): each at most once every kGap, however
// many joins, readies and leaves come in meanwhile. What is asked for while a list may not go
// waits for its next turn and goes then, once, to everybody who asked (or to every joined phone,
// when one asker was the room itself). Plain data on game time; the sending is HostTable's.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

class ListPacer {
 public:
  static constexpr std::int64_t kGapMicros = 200'000;  // 5 times a second

  enum List { kJoined = 0, kReady = 1 };

  // Who a list goes to at its turn: every joined phone, or the phones that asked for it alone.
  struct Due {
    bool everybody = false;
    std::set<std::string> some;
    bool empty() const { return !everybody && some.empty(); }
  };

  // `list` is to go to every joined phone (`to` empty) or to the phone at `to`.
  void Ask(List list, const std::string& to = {});
  // Whether `list` may go at `now` (it waits for nobody, or its turn has come).
  bool MayGo(List list, std::int64_t now) const;
  // What is due of `list`, taken: the list goes now.
  Due Take(List list, std::int64_t now);
  bool pending(List list) const { return !due_[list].empty(); }
  bool pending() const { return pending(kJoined) || pending(kReady); }
  // The earliest time at which a pending list may go; `now` when one may go already.
  std::int64_t NextTurn(std::int64_t now) const;
  // Nothing is due any more (the room is gone); the turns stay as they were.
  void Forget() { due_ = {}; }

 private:
  std::array<Due, 2> due_;
  std::array<std::optional<std::int64_t>, 2> sentAt_;
};
