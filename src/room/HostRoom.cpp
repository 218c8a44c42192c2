#include "room/HostRoom.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "platform/json_int.h"
#include "platform/json_nesting.h"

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
  if (static_cast<std::int64_t>(seats_.size()) >= seatsMax_) return Joined::kFull;
  seats_.push_back(Seat{word.address, name, NewToken(), ours, false, false, -1, {}});
  return Joined::kSeated;
}

bool HostRoom::Ready(const Word& word) {
  Seat* seat = FindByWord(word);
  if (seat == nullptr) return false;
  seat->ready = true;
  return true;
}

bool HostRoom::Leave(const Word& word) {
  const Seat* seat = Holds(word);
  if (seat == nullptr) return false;
  seats_.erase(seats_.begin() + (seat - seats_.data()));
  return true;
}

void HostRoom::Deal(const std::string& address, std::int32_t board, rules::CardList cards) {
  dealt_ = true;
  Seat* seat = FindByAddress(address);
  if (seat == nullptr) return;
  seat->board = board;
  seat->cards = std::move(cards);
}

HostRoom::Verdict HostRoom::Claim(const Word& word, rules::Cells mustCover) {
  Verdict verdict;
  const Seat* seat = Holds(word);
  if (seat == nullptr || seat->board < 0 || seat->cards.empty()) return verdict;  // refused
  if (!winner_.empty()) {
    verdict.kind = Verdict::kOver;
    return verdict;
  }
  verdict.missing = rules::MissingCards(seat->cards, called_, mustCover);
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

namespace {

// Each reader takes `key` of object `j` if it is there with the right type, and says whether it did.
bool TakeText(const json& j, const char* key, std::string& out) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool TakeFlag(const json& j, const char* key, bool& out) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

bool TakeInt(const json& j, const char* key, std::int32_t& out) {
  const auto it = j.find(key);
  return it != j.end() && platform::ReadInt32(*it, out);
}

bool TakeCards(const json& j, const char* key, rules::CardList& out) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return false;
  out.clear();
  for (const json& id : *it) {
    std::int32_t card = 0;
    if (!platform::ReadInt32(id, card)) return false;
    out.push_back(card);
  }
  return true;
}

bool TakeSeat(const json& s, HostRoom::Seat& seat) {
  return s.is_object() && TakeText(s, "address", seat.address) && TakeText(s, "name", seat.name) &&
         TakeText(s, "token", seat.token) && TakeFlag(s, "speaksTokens", seat.speaksTokens) &&
         TakeFlag(s, "tokenShown", seat.tokenShown) && TakeFlag(s, "ready", seat.ready) &&
         TakeInt(s, "board", seat.board) && TakeCards(s, "cards", seat.cards);
}

}  // namespace

std::optional<HostRoom> HostRoom::FromSnapshot(const std::string& text) {
  // A seat's record nests three deep; a text that nests deeper is no snapshot of ours.
  if (platform::JsonNesting(text, 4) > 4) return std::nullopt;
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  // Every key with its own type: a number where a flag goes, a fraction or an infinity where a
  // whole number goes, makes it no snapshot.
  HostRoom r;
  if (!TakeText(j, "id", r.id_) || !TakeInt(j, "capacity", r.seatsMax_) ||
      !TakeFlag(j, "dealt", r.dealt_) || !TakeCards(j, "called", r.called_) ||
      !TakeText(j, "winner", r.winner_)) {
    return std::nullopt;
  }
  const auto seats = j.find("seats");
  if (seats == j.end() || !seats->is_array()) return std::nullopt;
  // One seat an address, and one a token: the room finds a seat by either.
  std::set<std::string> addresses, tokens;
  for (const json& s : *seats) {
    Seat seat;
    if (!TakeSeat(s, seat) || !addresses.insert(seat.address).second ||
        !tokens.insert(seat.token).second) {
      return std::nullopt;
    }
    r.seats_.push_back(std::move(seat));
  }
  return r;
}

}  // namespace room
