#include "net/ToFrom.h"

#include <nlohmann/json.hpp>

#include "platform/json_int.h"
#include "platform/json_nesting.h"
#include "platform/names.h"

using nlohmann::json;
using nlohmann::ordered_json;

ToFrom::ToFrom(std::string server_, std::string client_)
    : client(std::move(client_)), server(std::move(server_)) {}

ToFrom::ToFrom(RoomOf, const ToFrom& other)
    : client(other.client),
      server(other.server),
      clientName(other.clientName),
      serverName(other.serverName),
      maxPlayers(other.maxPlayers),
      difficulty(other.difficulty) {}

namespace tofrom {

namespace {

ordered_json Object(const ToFrom& r) {
  ordered_json j = ordered_json::object();
  j["client"] = r.client;
  j["server"] = r.server;
  j["clientName"] = r.clientName;
  j["serverName"] = r.serverName;
  j["maxPlayers"] = r.maxPlayers;
  j["difficulty"] = r.difficulty;
  j["usedSeats"] = r.usedSeats;
  j["playSet"] = r.playSet;
  j["playedCards"] = ordered_json::array();
  for (std::int32_t c : r.playedCards) j["playedCards"].push_back(c);
  if (!r.room.empty()) j["room"] = r.room;
  if (r.seat) j["seat"] = *r.seat;
  if (!r.missing.empty()) j["missing"] = r.missing;
  if (r.playing) j["playing"] = true;
  if (r.pattern != 0) j["pattern"] = r.pattern;
  if (r.quickRound) j["quickRound"] = true;
  if (r.noHelps) j["noHelps"] = true;
  if (r.wonBoard) j["wonBoard"] = *r.wonBoard;
  if (r.wonAfter) j["wonAfter"] = *r.wonAfter;
  if (r.round != 0) j["round"] = r.round;
  if (r.wins != 0) j["wins"] = r.wins;
  return j;
}

std::string Write(const ordered_json& j) {
  // ASCII-only; a text that is not valid UTF-8 has its bad bytes replaced, never throws.
  return j.dump(-1, ' ', true, json::error_handler_t::replace);
}

bool ReadInt(const json& v, std::int32_t& out) { return platform::ReadInt32(v, out); }

void Text(const json& j, const char* key, std::string& out) {
  const auto it = j.find(key);
  if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

// A player's or a room's name: what a name may not hold is replaced, and what is longer than
// the name fields take is cut.
void Name(const json& j, const char* key, std::size_t limit, std::string& out) {
  Text(j, key, out);
  // This runs even when the key is absent, on the text `out` already held.
  out = platform::names::Received(out, limit);
}

// Our own texts: tokens and ids are short; anything longer is no token of ours.
constexpr std::size_t kMaxTokenLength = 32;

void Token(const json& j, const char* key, std::string& out) {
  Text(j, key, out);
  if (out.size() > kMaxTokenLength) out.clear();
}

// A list of card ids; a wrong element takes the whole list as absent.
bool CardIds(const json& j, const char* key, std::vector<std::int32_t>& out) {
  const auto cards = j.find(key);
  if (cards == j.end() || !cards->is_array()) return true;
  std::vector<std::int32_t> ids;
  for (const json& c : *cards) {
    std::int32_t id = 0;
    if (!ReadInt(c, id)) return false;
    ids.push_back(id);
  }
  out = std::move(ids);
  return true;
}

void Int(const json& j, const char* key, std::int32_t& out) {
  const auto it = j.find(key);
  if (it != j.end()) ReadInt(*it, out);
}

void Flag(const json& j, const char* key, bool& out) {
  const auto it = j.find(key);
  if (it != j.end() && it->is_boolean()) out = it->get<bool>();
}

// A whole number that may be absent; one that is not a whole number of 32 bits stays absent.
void OptionalInt(const json& j, const char* key, std::optional<std::int32_t>& out) {
  std::int32_t value = 0;
  const auto it = j.find(key);
  if (it != j.end() && ReadInt(*it, value)) out = value;
}

ToFrom FromObject(const json& j) {
  ToFrom r;
  Text(j, "client", r.client);
  Text(j, "server", r.server);
  Name(j, "clientName", platform::names::kPlayerNameLength, r.clientName);
  Name(j, "serverName", platform::names::kRoomNameLength, r.serverName);
  Int(j, "maxPlayers", r.maxPlayers);
  Int(j, "difficulty", r.difficulty);
  Int(j, "usedSeats", r.usedSeats);
  Int(j, "playSet", r.playSet);
  // A wrong element in the calls: that list and the keys after it are taken as absent.
  if (!CardIds(j, "playedCards", r.playedCards)) return r;
  Token(j, "room", r.room);
  if (const auto seat = j.find("seat"); seat != j.end() && seat->is_string()) {
    std::string token;
    Token(j, "seat", token);
    r.seat = token;
  }
  CardIds(j, "missing", r.missing);
  Flag(j, "playing", r.playing);
  Int(j, "pattern", r.pattern);
  Flag(j, "quickRound", r.quickRound);
  Flag(j, "noHelps", r.noHelps);
  OptionalInt(j, "wonBoard", r.wonBoard);
  OptionalInt(j, "wonAfter", r.wonAfter);
  Int(j, "round", r.round);
  Int(j, "wins", r.wins);
  return r;
}

std::optional<json> ParseObject(std::string_view text) {
  if (platform::JsonNesting(text, kMaxJsonDepth) > kMaxJsonDepth) return std::nullopt;
  // The last argument turns exceptions off: malformed text comes back as a discarded value, tested
  // on the next line.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

}  // namespace

std::string ToJson(const ToFrom& record) { return Write(Object(record)); }

std::string ToJson(const ToFromArrayWrapper& wrapper) {
  ordered_json j = ordered_json::object();
  j["elements"] = ordered_json::array();
  for (const ToFrom& r : wrapper.elements) j["elements"].push_back(Object(r));
  if (!wrapper.room.empty()) j["room"] = wrapper.room;
  if (wrapper.round != 0) j["round"] = wrapper.round;
  return Write(j);
}

std::optional<ToFrom> ReadToFrom(std::string_view text) {
  const std::optional<json> j = ParseObject(text);
  if (!j) return std::nullopt;
  return FromObject(*j);
}

std::optional<ToFromArrayWrapper> ReadWrapper(std::string_view text) {
  const std::optional<json> j = ParseObject(text);
  if (!j) return std::nullopt;
  ToFromArrayWrapper w;
  const auto elements = j->find("elements");
  if (elements != j->end() && elements->is_array()) {
    for (const json& e : *elements) {
      // An element that is not an object is of the wrong type, and so absent.
      if (e.is_object()) w.elements.push_back(FromObject(e));
    }
  }
  Token(*j, "room", w.room);
  Int(*j, "round", w.round);
  return w;
}

}  // namespace tofrom
