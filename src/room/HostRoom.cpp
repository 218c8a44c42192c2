#include "room/HostRoom.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "platform/json_nesting.h"
#include "room/JsonRead.h"

namespace room {

std::string NewToken() {
  // The system's entropy, never the game's shared generator: a setting can seed that one.
  std::random_device entropy;
  const std::uint64_t bits = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
  return hex;
}

HostRoom::Seat* HostRoom::FindByAddress(const std::string& address) {
  auto it = std::find_if(seats_.begin(), seats_.end(),
                         [&](const Seat& s) { return s.address == address; });
  return it == seats_.end() ? nullptr : &*it;
}

HostRoom::Seat* HostRoom::FindByToken(const std::string& token) {
  auto it = std::find_if(seats_.begin(), seats_.end(),
                         [&](const Seat& s) { return s.speaksTokens && s.token == token; });
  if (it != seats_.end()) it->tokenShown = true;
  return it == seats_.end() ? nullptr : &*it;
}

const HostRoom::Seat* HostRoom::SeatOf(const std::string& address) const {
  return const_cast<HostRoom*>(this)->FindByAddress(address);
}

HostRoom::Seat* HostRoom::FindByWord(const Word& word) {
  if (word.token && !word.token->empty()) return FindByToken(*word.token);
  // Without a token only a seat whose phone never sent one back answers to its address.
  Seat* seat = FindByAddress(word.address);
  return seat != nullptr && !seat->tokenShown ? seat : nullptr;
}

const HostRoom::Seat* HostRoom::Holds(const Word& word) { return FindByWord(word); }

HostRoom::Joined HostRoom::Join(const Word& word, const std::string& name) {
  const bool ours = word.token.has_value();
  // A token this room never gave (or a seat since let go) asks for a seat like any new join.
  Seat* returning = ours && !word.token->empty() ? FindByToken(*word.token) : nullptr;
  if (returning != nullptr) {
    // Back to a seat of this room, from the same address or a new one.
    Seat* seat = returning;
    if (Seat* other = FindByAddress(word.address); other != nullptr && other != seat) {
      return Joined::kRefused;  // that address holds another seat
    }
    if (seat->address == word.address && seat->name == name && (dealt_ || !seat->ready)) {
      return Joined::kRepeat;
    }
    seat->address = word.address;
    seat->name = name;
    if (!dealt_) seat->ready = false;
    return Joined::kAgain;
  }
  if (Seat* seat = FindByAddress(word.address)) {
    // The address holds a seat already. One that speaks tokens moves only with its token, but
    // before the deal one of ours at the seat's own address may start it over (a phone that
    // restarted): it gets a new token, sent to that address alone.
    if (seat->tokenShown && (!ours || dealt_)) return Joined::kRefused;
    if (!seat->tokenShown && seat->name == name && (dealt_ || !seat->ready) &&
        seat->speaksTokens == ours) {
      return Joined::kRepeat;
    }
    if (seat->tokenShown) seat->token = NewToken();
    seat->tokenShown = false;
    seat->name = name;
    if (!dealt_) seat->ready = false;
    seat->speaksTokens = ours;
    return Joined::kAgain;
  }
  // With seats on top of the size, all of them together stay within the most the room holds.
  if (onTop_ && static_cast<std::int64_t>(seats_.size()) >= mostSeats_) return Joined::kFull;
  if (!(onTop_ && onTop_(word.address)) && SeatsCounted() >= seatsMax_) return Joined::kFull;
  seats_.push_back(Seat{word.address, name, NewToken(), ours, false, false, -1, {}});
  return Joined::kSeated;
}

bool IsBrowserSeat(const std::string& address) {
  const std::string prefix = kBrowserSeatPrefix;
  if (address.size() <= prefix.size() || address.size() > prefix.size() + 9) return false;
  if (address.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(address.begin() + static_cast<std::ptrdiff_t>(prefix.size()), address.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::int32_t HostRoom::SeatsCounted() const {
  if (!onTop_) return static_cast<std::int32_t>(seats_.size());
  return static_cast<std::int32_t>(
      std::count_if(seats_.begin(), seats_.end(), [&](const Seat& s) { return !onTop_(s.address); }));
}

bool HostRoom::Ready(const Word& word) {
  Seat* seat = FindByWord(word);
  if (seat == nullptr) return false;
  seat->ready = true;
  return true;
}

void HostRoom::NewGame() {
  dealt_ = false;
  called_.clear();
  winner_.clear();
  for (Seat& seat : seats_) {
    seat.ready = false;
    seat.board = -1;
    seat.cards.clear();
  }
}

bool HostRoom::Leave(const Word& word) {
  const Seat* seat = Holds(word);
  if (seat == nullptr) return false;
  seats_.erase(seats_.begin() + (seat - seats_.data()));
  return true;
}

const HostRoom::Seat* HostRoom::Resume(const Word& word) {
  if (!dealt_ || !word.token || word.token->empty()) return nullptr;
  auto it = std::find_if(seats_.begin(), seats_.end(), [&](const Seat& s) {
    return s.speaksTokens && s.token == *word.token;
  });
  if (it == seats_.end() || it->board < 0) return nullptr;
  if (const Seat* other = FindByAddress(word.address); other != nullptr && other != &*it) {
    return nullptr;  // that address holds another seat
  }
  it->address = word.address;
  it->tokenShown = true;
  return &*it;
}

void HostRoom::Deal(const std::string& address, std::int32_t board, rules::CardList cards) {
  dealt_ = true;
  Seat* seat = FindByAddress(address);
  if (seat == nullptr) return;
  seat->board = board;
  seat->cards = std::move(cards);
}

HostRoom::Verdict HostRoom::Claim(const Word& word, rules::Cells mustCover) {
  return Judge(word, [&](const rules::CardList& cards) {
    return rules::MissingCards(cards, called_, mustCover);
  });
}

HostRoom::Verdict HostRoom::Claim(const Word& word, rules::Pattern judgedOn) {
  return Judge(word, [&](const rules::CardList& cards) {
    return rules::JudgeBoard(cards, called_, judgedOn).missing;
  });
}

HostRoom::Verdict HostRoom::Judge(const Word& word,
                                  const std::function<rules::CardList(const rules::CardList&)>& missing) {
  Verdict verdict;
  const Seat* seat = Holds(word);
  if (seat == nullptr || seat->board < 0 || seat->cards.empty()) return verdict;  // refused
  if (!winner_.empty()) {
    verdict.kind = Verdict::kOver;
    return verdict;
  }
  verdict.missing = missing(seat->cards);
  if (!verdict.missing.empty()) {
    verdict.kind = Verdict::kMissing;
    return verdict;
  }
  winner_ = seat->address;
  verdict.kind = Verdict::kWin;
  return verdict;
}

// ---- Snapshot ------------------------------------------------------------------------------------

using nlohmann::json;

std::string HostRoom::Snapshot() const {
  json j = json::object();
  j["id"] = id_;
  j["capacity"] = seatsMax_;
  j["dealt"] = dealt_;
  j["called"] = called_;
  j["winner"] = winner_;
  if (pattern_ != rules::Pattern::kFull) j["pattern"] = rules::Number(pattern_);
  j["seats"] = json::array();
  for (const Seat& s : seats_) {
    j["seats"].push_back({{"address", s.address},
                          {"name", s.name},
                          {"token", s.token},
                          {"speaksTokens", s.speaksTokens},
                          {"tokenShown", s.tokenShown},
                          {"ready", s.ready},
                          {"board", s.board},
                          {"cards", s.cards}});
  }
  return j.dump(-1, ' ', true, json::error_handler_t::replace);
}

std::optional<HostRoom> HostRoom::FromSnapshot(const std::string& text) {
  // A seat's record nests three deep; a text that nests deeper is no snapshot of ours.
  if (platform::JsonNesting(text, 4) > 4) return std::nullopt;
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  using jsonread::Bool;
  using jsonread::Int;
  using jsonread::Ints;
  try {
    // Numbers and flags are read as a snapshot of ours holds them: a number out of range, or of
    // another kind, is no snapshot (converting it would be undefined).
    HostRoom r(j.at("id").get<std::string>(), Int(j.at("capacity")));
    r.dealt_ = Bool(j.at("dealt"));
    r.called_ = Ints(j.at("called"));
    r.winner_ = j.at("winner").get<std::string>();
    if (j.contains("pattern")) {
      const std::optional<rules::Pattern> p = rules::PatternFromNumber(Int(j.at("pattern")));
      if (!p) return std::nullopt;
      r.pattern_ = *p;
    }
    const json& seats = j.at("seats");
    if (!seats.is_array()) return std::nullopt;
    // One seat an address, and one a token: the room finds a seat by either.
    std::set<std::string> addresses, tokens;
    for (const json& s : seats) {
      Seat seat{s.at("address").get<std::string>(), s.at("name").get<std::string>(),
                s.at("token").get<std::string>(), Bool(s.at("speaksTokens")),
                Bool(s.at("tokenShown")), Bool(s.at("ready")), Int(s.at("board")),
                Ints(s.at("cards"))};
      if (!addresses.insert(seat.address).second || !tokens.insert(seat.token).second) {
        return std::nullopt;
      }
      r.seats_.push_back(std::move(seat));
    }
    return r;
  } catch (const json::exception&) {
    return std::nullopt;
  } catch (const jsonread::NotOurs&) {
    return std::nullopt;
  }
}

}  // namespace room
