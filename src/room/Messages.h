#pragma once
// What a table says, as plain typed messages: to the host (a join, a ready, a leave, a claim, a
// seat taken back) and to a player (the joined and ready lists, a start, the calls, a claim too
// early, a stop, a room gone). A transport carries them (room/Transport.h); how they look on a
// wire is the transport's business.
//
// A seat's word (HostRoom::Word) is who speaks: the address it speaks from, and the seat's token
// from a phone that knows tokens. A room's id rides on what a host says, empty from a host that
// names its room by none.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "room/HostRoom.h"
#include "rules/Judge.h"

namespace room {

// A line of a room's lists: what a phone said of itself and of the room it joins, as every
// phone knows it (the host lists it as it came, and every phone reads the names from it).
struct Listing {
  std::string client;      // the phone's address
  std::string server;      // the room's address
  std::string clientName;  // the player's name
  std::string serverName;  // the room's name
  std::int32_t maxPlayers = 0;
  std::int32_t difficulty = 0;
  std::int32_t usedSeats = 0;
  std::int32_t playSet = 0;
  rules::CardList playedCards;
  bool operator==(const Listing&) const = default;
};

// How a room's game is won and played: the pattern's number (rules/Pattern.h; 0, the full board,
// from a host that knows no patterns), the quick round of 30 cards, and whether the room forbids
// the hint and the beans that place themselves.
struct Ways {
  std::int32_t pattern = 0;
  bool quickRound = false;
  bool noHelps = false;
  bool operator==(const Ways&) const = default;
};

// ---- To the host ---------------------------------------------------------------------------

// A phone asks for a seat (`word.token` empty from one of ours that joins afresh, a seat's token
// from one coming back to it, absent from one that knows no tokens), or says so again.
struct Join {
  HostRoom::Word word;
  Listing listed;  bool operator==(const Join&) const = default;
};
struct Ready {
  HostRoom::Word word;
  Listing listed;  bool operator==(const Ready&) const = default;
};
struct Leave {
  HostRoom::Word word;
  Listing listed;  bool operator==(const Leave&) const = default;
};
// "Lotería!": the seat says its board is covered, on the pattern it was dealt (0 from a phone
// that knows no patterns: the full board).
struct Claim {
  HostRoom::Word word;
  Listing listed;
  std::int32_t pattern = 0;  bool operator==(const Claim&) const = default;
};
// One of our phones says its own claim came too early (it judged so itself): the host tells the
// other phones, once it finds the seat's board short too.
struct EarlyClaim {
  HostRoom::Word word;
  Listing listed;  bool operator==(const EarlyClaim&) const = default;
};
// One of our phones takes its seat back in the game under way of room `roomId`.
struct Resume {
  HostRoom::Word word;
  std::string roomId;
  Listing listed;  bool operator==(const Resume&) const = default;
};

// ---- To a player ---------------------------------------------------------------------------

// The room's joined players in join order; `token` is the seat's own, in the copy for a seat
// whose phone speaks tokens.
struct JoinedList {
  std::string roomId;
  std::vector<Listing> seats;
  std::optional<std::string> token;  bool operator==(const JoinedList&) const = default;
};
struct ReadyList {
  std::string roomId;
  std::vector<Listing> seats;
  std::optional<std::string> token;  bool operator==(const ReadyList&) const = default;
};
// The deal: the board of the catalogue, the pace of the calls (the room's difficulty), and how
// the game is won and played.
//
// `round` counts the games of one room (0 for its first): a room of ours plays another game with
// the same seats, and what was said in an earlier game does not count in a later one.
struct Start {
  std::string roomId;
  std::int32_t board = 0;
  std::int32_t pace = 0;
  Ways ways;
  std::int32_t round = 0;  bool operator==(const Start&) const = default;
};
// Every card called so far, in call order.
struct Calls {
  std::string roomId;
  rules::CardList calls;
  std::int32_t round = 0;  bool operator==(const Calls&) const = default;
};
// A claim too early: the cards the board still lacks.
struct ClaimMissing {
  std::string roomId;
  rules::CardList missing;
  std::int32_t round = 0;  bool operator==(const ClaimMissing&) const = default;
};
// The game is won, by the seat listed: its board and the number of cards called when it won,
// when the host tells them (an older host does not).
struct Stop {
  std::string roomId;
  Listing winner;
  std::optional<std::int32_t> board;
  std::optional<std::int32_t> after;
  std::int32_t round = 0;  bool operator==(const Stop&) const = default;
};
// The room is gone: its host closed it (`hostName`, its player's name, from a host that tells
// it).
struct Closed {
  std::string roomId;
  std::string hostName;  bool operator==(const Closed&) const = default;
};
// A seat claimed before its board was called (`claimant`, as the room lists it); told to every
// phone of the room but the claimant's.
struct EarlyClaimSeen {
  std::string roomId;
  std::int32_t round = 0;
  Listing claimant;  bool operator==(const EarlyClaimSeen&) const = default;
};
// A game's wins so far in one room: a seat's address and name, and how many games it won.
struct Score {
  std::string client;
  std::string name;
  std::int32_t wins = 0;
  bool operator==(const Score&) const = default;
};
// The room plays another game: every seat is back in the wait room, not ready, for game
// `round`, with the room's score.
struct Again {
  std::string roomId;
  std::int32_t round = 0;
  std::vector<Score> score;  bool operator==(const Again&) const = default;
};

using Message = std::variant<Join, Ready, Leave, Claim, Resume, JoinedList, ReadyList, Start,
                             Calls, ClaimMissing, Stop, Closed, EarlyClaim, EarlyClaimSeen, Again>;

}  // namespace room
