#pragma once
// The records every message carries, and their JSON form.
//
// JSON is written with the keys in field order and ASCII-only (characters outside ASCII as
// \uXXXX escapes), so that a name like "José" survives the 7-bit wire. The reader takes any
// JSON object: keys in any order, unknown keys ignored, an absent key or a value of the wrong
// type leaving the field as in the empty record. A text that is not a JSON object, or that
// nests deeper than a record can, is refused before it is parsed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ToFrom {
  std::string client;
  std::string server;
  std::string clientName;
  std::string serverName;
  std::int32_t maxPlayers = 0;
  std::int32_t difficulty = 0;
  std::int32_t usedSeats = 0;
  std::int32_t playSet = 0;
  std::vector<std::int32_t> playedCards;

  // Our own keys, beyond the nine every phone knows. Each is written only when it is set, so a
  // record that sets none is the nine keys alone; an older phone ignores them in ours.
  // "room": the id of the room a host's message speaks for (a room made anew has a new one).
  std::string room;
  // "seat": a seat's token. From a phone of ours: empty when it asks for a seat, the seat's token
  // when it speaks for the seat it has. From a host: only in the copy of a list for that seat.
  std::optional<std::string> seat;
  // "missing": the cards a claim made too early still lacks.
  std::vector<std::int32_t> missing;
  // "playing": in a host's answer to a scan, its room's game is under way (no join is taken; a
  // phone whose seat it is may take it back); in one of our phones' queries, the asker lists such
  // rooms. A host answers during its game only a query that says so, so an older phone never
  // lists a room it could not join.
  bool playing = false;
  // How the room's game is won and played, in a host's start and in its answer to a scan (where
  // it is the next game's); and in one of our phones' claim, the pattern it played, so that the
  // host judges it on that pattern (a claim without it, from an older phone, on the full board).
  // "pattern": its number (rules/Pattern.h), written when not the full board's 0; "quickRound"
  // and "noHelps" (the room forbids the hint and beans that place themselves) when true.
  std::int32_t pattern = 0;
  bool quickRound = false;
  bool noHelps = false;
  // "wonBoard", "wonAfter": in a host's stop, the board that won and how many cards had been
  // called when it won (absent from an older host, and from a stop that cannot tell).
  std::optional<std::int32_t> wonBoard;
  std::optional<std::int32_t> wonAfter;
  // "round": in a host's start, calls, stop and notices, which game of the room they belong to
  // (written from the second game on; a room's first game is 0). "wins": in the score a host
  // sends with its room's next game, how many games that seat won.
  std::int32_t round = 0;
  std::int32_t wins = 0;

  // Marks the room copy below apart from C++'s ordinary copy, which copies every field.
  struct RoomOf {};

  // The empty record: texts empty, numbers 0, no cards.
  ToFrom() = default;
  // A record from one phone to another, in (server, client) order.
  ToFrom(std::string server, std::string client);
  // The room part of `other` (client, server, both names, maxPlayers, difficulty); the seats,
  // the board and the cards start over.
  ToFrom(RoomOf, const ToFrom& other);

  // What a start and a card message say to the game: the board dealt, and every card called so
  // far in call order.
  std::int32_t dealtBoard() const { return playSet; }
  const std::vector<std::int32_t>& calls() const { return playedCards; }

  bool operator==(const ToFrom&) const = default;
};

struct ToFromArrayWrapper {
  std::vector<ToFrom> elements;
  // Our own keys, as for a record: the room the list speaks for, and the game of it.
  std::string room = {};
  std::int32_t round = 0;
  bool operator==(const ToFromArrayWrapper&) const = default;
};

namespace tofrom {

// Deeper than this, a text is not one of our records.
constexpr int kMaxJsonDepth = 8;

std::string ToJson(const ToFrom& record);
std::string ToJson(const ToFromArrayWrapper& wrapper);

std::optional<ToFrom> ReadToFrom(std::string_view json);
std::optional<ToFromArrayWrapper> ReadWrapper(std::string_view json);

}  // namespace tofrom
