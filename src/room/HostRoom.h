#pragma once
// The table as its host keeps it, apart from any wire: the seats in join order, each with the
// token that names it, its ready mark and the board dealt to it; the cards called; the verdict.
// The host judges every claim here, against the board it dealt and the cards it called.
//
// A seat is named by its token. A phone that speaks tokens asks for one at its join, hears it in
// its own copy of the joined list and sends it back with everything it says about its seat; once
// it has, only that token moves the seat, from whatever address. Until then (its list may be on
// its way) and for a phone that knows no tokens (an older one), the seat answers to its address.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/Judge.h"
#include "rules/Pattern.h"

namespace room {

// A phone playing in a browser sits at a stand-in address, "web-" and its number ("web-3"),
// never an IPv4 address, so the desktop wire never sends it a datagram (web/WebSeats.h gives
// them out). Whether `address` is one, as a kept room is read back.
inline constexpr const char* kBrowserSeatPrefix = "web-";
bool IsBrowserSeat(const std::string& address);

// 64 random bits, as 16 hex digits: a seat's token, a room's id.
std::string NewToken();

class HostRoom {
 public:
  struct Seat {
    std::string address;
    std::string name;
    std::string token;          // given at the seat's first join
    bool speaksTokens = false;  // its phone asked for a token: it is told it
    bool tokenShown = false;    // its phone has sent the token back: nothing else moves the seat
    bool ready = false;
    std::int32_t board = -1;    // the board dealt to it, -1 before the deal
    rules::CardList cards;      // that board's cards
  };

  // What a phone says about its seat: from where, and with which token (none from a phone that
  // knows no tokens).
  struct Word {
    std::string address;
    std::optional<std::string> token;
    bool operator==(const Word&) const = default;
  };

  HostRoom() = default;
  HostRoom(std::string id, std::int32_t seats) : id_(std::move(id)), seatsMax_(seats) {}

  const std::string& id() const { return id_; }
  std::int32_t capacity() const { return seatsMax_; }
  const std::vector<Seat>& seats() const { return seats_; }
  const Seat* SeatOf(const std::string& address) const;
  bool dealt() const { return dealt_; }
  const rules::CardList& called() const { return called_; }
  // The address of the seat that won, empty until a claim is taken.
  const std::string& winner() const { return winner_; }

  enum class Joined {
    kSeated,     // a new seat
    kAgain,      // a seat that joined before starts over (not ready); its address may be new
    kRepeat,     // a seat that joined before says so again, and nothing of it changes
    kFull,       // no seat left
    kRefused,    // the word does not hold for the seat it names
  };
  // `word.token`: absent from an older phone; empty from one of ours that joins afresh; a seat's
  // token from one of ours that comes back to its seat.
  Joined Join(const Word& word, const std::string& name);
  // Whether the seat is now ready (false: no such seat, or the word does not hold).
  bool Ready(const Word& word);
  // Whether a seat was let go.
  bool Leave(const Word& word);
  // The seat this word holds, if it holds: its token, or its address while its phone has not sent
  // the token back. A word with the token marks the seat as moved by it alone from then on.
  const Seat* Holds(const Word& word);

  // A phone of ours takes its seat back in the game under way, from its address now (the same
  // or a new one): the word's token must name a seat dealt a board, and the address must hold no
  // other seat. The seat keeps its board and its ready mark; nothing for a word that does not
  // hold.
  const Seat* Resume(const Word& word);

  // The deal: the seat at `address` gets board `board`, whose cards are `cards`.
  void Deal(const std::string& address, std::int32_t board, rules::CardList cards);
  // The cards called so far, in call order, as the caller sends them.
  void TakeCalls(rules::CardList calls) { called_ = std::move(calls); }
  void SetCapacity(std::int32_t seats) { seatsMax_ = seats; }
  // Seats that come on top of the room's size (a browser's, which `onTop` tells by its address):
  // the size counts the other seats alone, and all seats together stay within `most`.
  void SeatOnTop(std::function<bool(const std::string&)> onTop, std::int32_t most) {
    onTop_ = std::move(onTop);
    mostSeats_ = most;
  }
  // The seats the room's size counts.
  std::int32_t SeatsCounted() const;
  // The room's next game: no board dealt, nothing called, nobody ready or the winner; the seats
  // and their tokens stay.
  void NewGame();

  struct Verdict {
    enum Kind {
      kWin,       // every card of the seat's board has been called: the game is won
      kMissing,   // a claim too early: `missing` has what the board still lacks
      kOver,      // the game was won already (by `winner()`)
      kRefused,   // no seat dealt a board holds the word
    } kind = kRefused;
    rules::CardList missing;
  };
  // A seat's claim, judged on the board dealt to it and the cards called so far; the first good
  // claim wins the game.
  Verdict Claim(const Word& word, rules::Cells mustCover = rules::Cells::All());
  // The same, judged on a pattern: the room's for a phone that plays it, the full board for one
  // that knows no patterns.
  Verdict Claim(const Word& word, rules::Pattern judgedOn);

  // The pattern the room's game is won with (the full board unless the host chose another).
  rules::Pattern pattern() const { return pattern_; }
  void SetPattern(rules::Pattern p) { pattern_ = p; }

  // The whole room as one JSON text, and back; nothing for a text that is not one.
  std::string Snapshot() const;
  static std::optional<HostRoom> FromSnapshot(const std::string& text);

 private:
  Verdict Judge(const Word& word,
                const std::function<rules::CardList(const rules::CardList&)>& missing);
  Seat* FindByAddress(const std::string& address);
  Seat* FindByToken(const std::string& token);
  Seat* FindByWord(const Word& word);

  std::string id_;
  std::int32_t seatsMax_ = 8;
  std::function<bool(const std::string&)> onTop_;
  std::int32_t mostSeats_ = 0;
  std::vector<Seat> seats_;
  bool dealt_ = false;
  rules::CardList called_;
  std::string winner_;
  rules::Pattern pattern_ = rules::Pattern::kFull;
};

}  // namespace room
