/*
 * Converts between JSON text and the typed messages of two variants, one for each direction.
 * Decode narrows its input step by step, from size and nesting through parsing to the kind, and
 * hands the kinds that carry data to their own decoders. Those return either a message or, through
 * Drop, the reason there is none. Both Encode functions fill a JSON object by visiting the variant
 * and finish in Dump, so all output has the same form. Nothing is kept between calls.
 */
#include "web/PageProtocol.h"

#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/json_int.h"
#include "platform/json_nesting.h"
#include "platform/utf8.h"

namespace web::page {

using nlohmann::json;

namespace {

bool ControlOrTurn(std::uint32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;            // C0, DEL, C1
  if (c == 0x061C || c == 0x200E || c == 0x200F) return true;        // direction marks
  if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) return true;  // embeddings
  return c == 0x2028 || c == 0x2029;                                 // line and paragraph ends
}

// An indent of -1 keeps the text on one line. With the library's default error handler, a string
// that is not valid UTF-8 would throw here instead of being written with replacements.
std::string Dump(const json& j) {
  return j.dump(-1, ' ', /*ensure_ascii=*/true, json::error_handler_t::replace);
}

Decoded Drop(std::string why) { return Decoded{std::nullopt, std::move(why)}; }

// The key's value, when the object has it and it is not null.
const json* Key(const json& object, const char* key) {
  // Uses find because operator[] on a const object requires the key to exist. The pointer refers
  // into the object and lasts only as long as it does. Treating null as absent means "seat": null
  // is a hello without a seat.
  auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

Decoded DecodeHello(const json& j) {
  const json* room = Key(j, "room");
  const json* name = Key(j, "name");
  if (room == nullptr || !room->is_string()) return Drop("its room is not a text");
  if (name == nullptr || !name->is_string()) return Drop("its name is not a text");
  Hello hello;
  hello.room = room->get<std::string>();
  // The limit is in bytes, not characters. Whether the code fits a room is not decided here.
  if (hello.room.size() > kMaxRoomCodeBytes) return Drop("its room code is too long");
  hello.name = name->get<std::string>();
  if (!ValidName(hello.name)) return Drop("its name is no player's name");
  if (const json* seat = Key(j, "seat")) {
    // A seat of the wrong type drops the whole message, unlike a text of the wrong form, which is
    // merely ignored.
    if (!seat->is_string()) return Drop("its seat is not a text");
    // A text that is no token of ours (a page's damaged storage) names no seat: a new one.
    std::string token = seat->get<std::string>();
    if (LooksLikeToken(token)) hello.seat = std::move(token);
  }
  return Decoded{FromPage{std::move(hello)}, {}};
}

Decoded DecodeBean(const json& j) {
  const json* cell = Key(j, "cell");
  const json* on = Key(j, "on");
  Bean bean;
  if (cell == nullptr || !platform::ReadInt32(*cell, bean.cell)) return Drop("its cell is no whole number");
  // Cells run from 0 to 15, so 16 is already off the board.
  if (bean.cell < 0 || bean.cell >= kCells) return Drop("its cell is off the board");
  if (on == nullptr || !on->is_boolean()) return Drop("its on is not true or false");
  bean.on = on->get<bool>();
  return Decoded{FromPage{bean}, {}};
}

json Ints(const std::vector<std::int32_t>& v) {
  // Starts as an explicit array so that an empty list is written as []; a default json value would
  // be written as null.
  json out = json::array();
  for (std::int32_t i : v) out.push_back(i);
  return out;
}

}  // namespace

bool ValidName(std::string_view name) {
  if (name.empty()) return false;
  std::size_t count = 0;
  bool visible = false;
  // The loop steps by the size of each decoded character, and only after that character proved
  // valid. It counts code points, so a two-byte "ñ" counts once, and the 25th character fails.
  for (std::size_t i = 0; i < name.size();) {
    const platform::Utf8Char c = platform::DecodeUtf8(name, i);
    if (!c.valid || ControlOrTurn(c.codePoint)) return false;
    // Plain, no-break and ideographic spaces are allowed but do not make a name visible: " Ana"
    // passes with its space kept, while three spaces alone fail.
    if (c.codePoint != ' ' && c.codePoint != 0xA0 && c.codePoint != 0x3000) visible = true;
    if (++count > kMaxNameCharacters) return false;
    i += c.size;
  }
  return visible;
}

bool LooksLikeToken(std::string_view token) {
  if (token.size() != 16) return false;
  for (char c : token) {
    // Uppercase hex digits are refused too.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

Decoded Decode(std::string_view text) {
  if (text.size() > kMaxMessageBytes) return Drop("it is too long");
  if (platform::JsonNesting(text, kMaxNesting) > kMaxNesting) return Drop("it nests too deeply");
  // With exceptions off, malformed text comes back as a discarded value instead of throwing. The
  // object test then turns away valid JSON such as an array or a bare number, on which Key must
  // not be called.
  const json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return Drop("it is not a JSON object");
  const json* t = Key(j, "t");
  if (t == nullptr || !t->is_string()) return Drop("its kind is not a text");
  // A reference into j, which stays alive until Decode returns.
  const std::string& kind = t->get_ref<const std::string&>();
  if (kind == "hello") return DecodeHello(j);
  if (kind == "bean") return DecodeBean(j);
  if (kind == "ready") return Decoded{FromPage{Ready{}}, {}};
  if (kind == "claim") return Decoded{FromPage{Claim{}}, {}};
  if (kind == "leave") return Decoded{FromPage{Leave{}}, {}};
  return Decoded{};  // a kind this host does not know: nothing to do
}

std::string Encode(const FromPage& message) {
  // Keys set one by one: a brace list of pairs is where nlohmann's initializer lists have leaked.
  json j = json::object();
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Hello>) {
          j["t"] = "hello";
          j["room"] = m.room;
          j["name"] = m.name;
          // The key is left out when there is no seat, and Decode reads that as no seat again.
          if (m.seat) j["seat"] = *m.seat;
        } else if constexpr (std::is_same_v<M, Bean>) {
          j["t"] = "bean";
          j["cell"] = m.cell;
          j["on"] = m.on;
        } else if constexpr (std::is_same_v<M, Ready>) {
          j["t"] = "ready";
        } else if constexpr (std::is_same_v<M, Claim>) {
          j["t"] = "claim";
        } else {
          // This branch takes whatever type is left, at present Leave; a new FromPage alternative
          // needs a branch of its own above it.
          j["t"] = "leave";
        }
      },
      message);
  return Dump(j);
}

const char* KindOf(const ToPage& message) {
  // Indexed by the variant's position, so the order must follow ToPage: Welcome is alternative 0
  // and gives "welcome". The assertion below checks the count, not the order.
  static const char* const kKinds[] = {"welcome", "refused", "players", "start", "calls",
                                       "beans",   "missing", "stop",    "closed",  "again"};
  static_assert(std::size(kKinds) == std::variant_size_v<ToPage>, "a kind for every message");
  return kKinds[message.index()];
}

std::string Encode(const ToPage& message) {
  json j = json::object();
  j["t"] = KindOf(message);
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Welcome>) {
          j["seat"] = m.seat;
          j["roomId"] = m.roomId;
          j["room"] = m.room;
          j["host"] = m.host;
          j["name"] = m.name;
          j["phase"] = m.phase;
        } else if constexpr (std::is_same_v<M, Refused> || std::is_same_v<M, Closed>) {
          j["why"] = m.why;
        } else if constexpr (std::is_same_v<M, Players>) {
          json list = json::array();
          for (const Player& p : m.players) {
            json one = json::object();
            one["name"] = p.name;
            one["ready"] = p.ready;
            one["online"] = p.online;
            one["web"] = p.web;
            list.push_back(std::move(one));
          }
          j["players"] = std::move(list);
        } else if constexpr (std::is_same_v<M, Start>) {
          j["board"] = m.board;
          j["cards"] = Ints(m.cards);
          j["pattern"] = m.pattern;
          j["pace"] = m.pace;
          j["countdown"] = m.countdown;
          j["patternName"] = m.patternName;
        } else if constexpr (std::is_same_v<M, Calls>) {
          j["calls"] = Ints(m.calls);
        } else if constexpr (std::is_same_v<M, Beans>) {
          j["cells"] = Ints(m.cells);
        } else if constexpr (std::is_same_v<M, Missing>) {
          j["cards"] = Ints(m.cards);
        } else if constexpr (std::is_same_v<M, Again>) {
          json score = json::array();
          for (const Wins& w : m.score) {
            json one = json::object();
            one["name"] = w.name;
            one["wins"] = w.wins;
            score.push_back(std::move(one));
          }
          j["score"] = std::move(score);
        } else {
          // Makes a new ToPage alternative without its own branch fail to compile instead of being
          // written as a Stop.
          static_assert(std::is_same_v<M, Stop>);
          j["you"] = m.you;
          j["board"] = Ints(m.board);
          j["after"] = m.after;
          // With no winner the key is absent, not null.
          if (m.winner) j["winner"] = *m.winner;
        }
      },
      message);
  return Dump(j);
}

}  // namespace web::page
