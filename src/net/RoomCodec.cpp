/*
 * Maps each room message to a ToFrom record or a list of them, and back, keeping no state between
 * calls. Encode visits the variant, fills a record through the small helpers, has tofrom write it
 * as JSON and takes the address from the variant's index. Decode runs the other way: the address
 * selects the type, the tofrom readers parse the text, and the fields are copied out by position.
 * Messages a seat sends to the host must also name their own sender. One record field serves
 * several messages under different meanings, so a change to either direction needs the matching
 * change in the other.
 */
#include "net/RoomCodec.h"

#include <algorithm>
#include <type_traits>

#include "net/Discovery.h"
#include "platform/log.h"

using platform::osc::Message;

namespace roomwire {

namespace {

// Gathers the call operators of several lambdas into one object, so that std::visit picks the
// lambda by the type the variant holds.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// The record comes by value, so the caller's own copy keeps its room.
ToFrom WithRoom(ToFrom record, const std::string& id) {
  record.room = id;
  return record;
}

// A seat's word: the record's own address, with its token if it has one.
room::HostRoom::Word WordOf(const ToFrom& record) { return {record.client, record.seat}; }

// Both addresses come from the listing and only the token from the word; word.client is not
// written. WordOf rebuilds the word from the record's client, so a word survives the trip only if
// its client equals the listing's.
ToFrom SpokenBy(const room::HostRoom::Word& word, const room::Listing& listed) {
  ToFrom record = RecordOf(listed);
  record.seat = word.token;
  return record;
}

// The wrapper's round stays 0 here, which ToJson leaves out of the text.
ToFromArrayWrapper ListFor(const std::string& id, const std::vector<room::Listing>& seats,
                           const std::optional<std::string>& token, const std::string& to) {
  return ToFromArrayWrapper{ElementsOf(seats, token, to), id};
}

std::vector<room::Listing> ListingsOf(const std::vector<ToFrom>& elements) {
  std::vector<room::Listing> seats;
  seats.reserve(elements.size());
  for (const ToFrom& e : elements) seats.push_back(ListingOf(e));
  return seats;
}

// The token a list gives this phone's own seat, in its own line.
std::optional<std::string> OwnToken(const std::vector<ToFrom>& elements, const std::string& self) {
  // The first matching line wins. A seat key that is present but empty counts as no token, so the
  // search passes over it.
  const auto own = std::find_if(elements.begin(), elements.end(), [&](const ToFrom& e) {
    return e.client == self && e.seat && !e.seat->empty();
  });
  return own != elements.end() ? own->seat : std::nullopt;
}

// A message with no text argument is dropped the same way as one whose text cannot be read. A JSON
// object with keys absent still gives a record, with those fields at their defaults.
std::optional<ToFrom> Record(const Message& message) {
  const std::string* text = message.FirstText();
  std::optional<ToFrom> record = text ? tofrom::ReadToFrom(*text) : std::nullopt;
  if (!record) {
    platform::log::Dropped(message.address, message.source, "its argument is not a JSON record");
  }
  return record;
}

// An object without an "elements" array is still a list, an empty one; only a text that is refused
// as a whole gives nothing.
std::optional<ToFromArrayWrapper> List(const Message& message) {
  const std::string* text = message.FirstText();
  std::optional<ToFromArrayWrapper> wrapper = text ? tofrom::ReadWrapper(*text) : std::nullopt;
  if (!wrapper) {
    platform::log::Dropped(message.address, message.source,
                           "its argument is not a JSON list of records");
  }
  return wrapper;
}

// The record of a message whose datagram must come from the phone the record names.
std::optional<ToFrom> RecordFromItsSender(const Message& message) {
  std::optional<ToFrom> record = Record(message);
  // Record has already logged an unreadable text, so this logs only the mismatch.
  if (record && record->client != message.source) {
    platform::log::Dropped(message.address, message.source, "it names ", record->client);
    return std::nullopt;
  }
  return record;
}

// Fits only types whose members are the word and then the listing. Claim and Resume carry one more
// member, so Decode builds them by hand.
template <typename ToTheHost>
std::optional<room::Message> FromASeat(const Message& message) {
  std::optional<ToFrom> r = RecordFromItsSender(message);
  if (!r) return std::nullopt;
  return ToTheHost{WordOf(*r), ListingOf(*r)};
}

}  // namespace

// The values are matched by position, so their order must follow the members of room::Listing.
room::Listing ListingOf(const ToFrom& r) {
  return room::Listing{r.client,     r.server,     r.clientName, r.serverName, r.maxPlayers,
                       r.difficulty, r.usedSeats,  r.playSet,    r.playedCards};
}

ToFrom RecordOf(const room::Listing& l) {
  // The constructor takes the server first, the reverse of the listing's order; both are strings,
  // so a swap would compile unnoticed.
  ToFrom r(l.server, l.client);
  r.clientName = l.clientName;
  r.serverName = l.serverName;
  r.maxPlayers = l.maxPlayers;
  r.difficulty = l.difficulty;
  r.usedSeats = l.usedSeats;
  r.playSet = l.playSet;
  r.playedCards = l.playedCards;
  return r;
}

// Both addresses stay empty. The board travels as playSet and the pace as difficulty, and Decode
// reads them back from there.
ToFrom RecordOf(const room::Start& start) {
  ToFrom r = WithRoom(ToFrom(), start.roomId);
  r.round = start.round;
  r.playSet = start.board;
  r.difficulty = start.pace;
  WithWays(r, start.ways);
  return r;
}

// Default values are not written to JSON and an absent key reads as the default, so pattern 0 with
// both flags false comes back unchanged.
void WithWays(ToFrom& record, const room::Ways& ways) {
  record.pattern = ways.pattern;
  record.quickRound = ways.quickRound;
  record.noHelps = ways.noHelps;
}

room::Ways WaysOf(const ToFrom& record) {
  return room::Ways{record.pattern, record.quickRound, record.noHelps};
}

ToFrom RecordOf(const room::Calls& calls) {
  ToFrom r = WithRoom(ToFrom(), calls.roomId);
  r.round = calls.round;
  r.playedCards = calls.calls;
  return r;
}

ToFrom RecordOf(const room::ClaimMissing& told, const std::string& from, const std::string& to) {
  // The sender becomes the record's server and the receiver its client: from "A" to "B" gives
  // server "A", client "B".
  ToFrom r = WithRoom(ToFrom(from, to), told.roomId);
  r.round = told.round;
  r.missing = told.missing;
  return r;
}

ToFrom RecordOf(const room::Ready& ready) { return SpokenBy(ready.word, ready.listed); }

std::vector<ToFrom> ElementsOf(const std::vector<room::Listing>& seats,
                               const std::optional<std::string>& token, const std::string& to) {
  std::vector<ToFrom> elements;
  elements.reserve(seats.size());
  for (const room::Listing& l : seats) {
    elements.push_back(RecordOf(l));
    // Only the receiver's own line carries the token, so a list encoded for one phone shows no
    // other seat's token. With no token, every line goes out without a seat key.
    if (l.client == to && token) elements.back().seat = token;
  }
  return elements;
}

const char* AddressOf(const room::Message& message) {
  // The entries must stand in the order of room::Message's alternatives, because index() picks the
  // address. The assert below compares the counts alone, so two swapped entries would still
  // compile.
  static const char* const kAddresses[] = {
      Discovery::SERVER_JOIN,          Discovery::SERVER_CLIENT_IS_READY,
      Discovery::SERVER_LEAVE,         Discovery::SERVER_CLIENT_WON,
      Discovery::SERVER_RESUME,        Discovery::CLIENT_JOINED_LIST,
      Discovery::CLIENT_READY_LIST,    Discovery::CLIENT_GAME_START,
      Discovery::CLIENT_GAME_PLAY_CARD, Discovery::CLIENT_CLAIM_MISSING,
      Discovery::CLIENT_GAME_STOP,     Discovery::CLIENT_ROOM_CLOSED,
      Discovery::SERVER_CLAIM_EARLY,   Discovery::CLIENT_CLAIM_EARLY,
      Discovery::CLIENT_ROOM_AGAIN};
  static_assert(std::size(kAddresses) == std::variant_size_v<room::Message>);
  return kAddresses[message.index()];
}

Message Encode(const room::Message& message, const std::string& from, const std::string& to) {
  // Every alternative needs a lambda here, and each must return the same type; a new message kind
  // without one does not compile.
  const std::string json = std::visit(
      Overloaded{
          [](const room::Join& m) { return tofrom::ToJson(SpokenBy(m.word, m.listed)); },
          [](const room::Ready& m) { return tofrom::ToJson(SpokenBy(m.word, m.listed)); },
          [](const room::Leave& m) { return tofrom::ToJson(SpokenBy(m.word, m.listed)); },
          [](const room::Claim& m) {
            ToFrom r = SpokenBy(m.word, m.listed);
            // The pattern is the one thing a claim adds to the shared seat record, and 0 is left
            // out of the text.
            r.pattern = m.pattern;
            return tofrom::ToJson(r);
          },
          [](const room::Resume& m) {
            return tofrom::ToJson(WithRoom(SpokenBy(m.word, m.listed), m.roomId));
          },
          [&](const room::JoinedList& m) {
            // The receiver's address is passed on because the list differs per phone: it decides
            // which line gets the token.
            return tofrom::ToJson(ListFor(m.roomId, m.seats, m.token, to));
          },
          [&](const room::ReadyList& m) {
            return tofrom::ToJson(ListFor(m.roomId, m.seats, m.token, to));
          },
          [](const room::Start& m) { return tofrom::ToJson(RecordOf(m)); },
          [](const room::Calls& m) { return tofrom::ToJson(RecordOf(m)); },
          [&](const room::ClaimMissing& m) { return tofrom::ToJson(RecordOf(m, from, to)); },
          [](const room::Stop& m) {
            ToFrom r = WithRoom(RecordOf(m.winner), m.roomId);
            r.wonBoard = m.board;
            r.wonAfter = m.after;
            r.round = m.round;
            return tofrom::ToJson(r);
          },
          [](const room::Closed& m) {
            ToFrom r = WithRoom(ToFrom(), m.roomId);
            // The host's name travels in clientName, and Decode takes it from the same field.
            r.clientName = m.hostName;
            return tofrom::ToJson(r);
          },
          [](const room::EarlyClaim& m) { return tofrom::ToJson(SpokenBy(m.word, m.listed)); },
          [](const room::EarlyClaimSeen& m) {
            ToFrom r = WithRoom(RecordOf(m.claimant), m.roomId);
            r.round = m.round;
            return tofrom::ToJson(r);
          },
          [](const room::Again& m) {
            // The round belongs to the list as a whole, while each element carries just a seat's
            // address, name and wins. A seat with 0 wins is written without the key and reads back
            // as 0.
            ToFromArrayWrapper w{{}, m.roomId, m.round};
            for (const room::Score& seat : m.score) {
              ToFrom r;
              r.client = seat.client;
              r.clientName = seat.name;
              r.wins = seat.wins;
              w.elements.push_back(r);
            }
            return tofrom::ToJson(w);
          },
      },
      message);
  // The JSON is the single argument, under the OSC string tag 's'.
  return Message{AddressOf(message), {{'s', json}}, {}};
}

std::optional<room::Message> Decode(const Message& message, const std::string& self) {
  const std::string& a = message.address;
  if (a == Discovery::SERVER_JOIN) return FromASeat<room::Join>(message);
  if (a == Discovery::SERVER_CLIENT_IS_READY) return FromASeat<room::Ready>(message);
  if (a == Discovery::SERVER_LEAVE) return FromASeat<room::Leave>(message);
  if (a == Discovery::SERVER_CLIENT_WON) {
    std::optional<ToFrom> r = RecordFromItsSender(message);
    if (!r) return std::nullopt;
    return room::Claim{WordOf(*r), ListingOf(*r), r->pattern};
  }
  if (a == Discovery::SERVER_RESUME) {
    std::optional<ToFrom> r = RecordFromItsSender(message);
    if (!r) return std::nullopt;
    // The reader turns a room id that is absent or longer than 32 bytes into an empty one, so
    // roomId can be empty here.
    return room::Resume{WordOf(*r), r->room, ListingOf(*r)};
  }
  if (a == Discovery::CLIENT_JOINED_LIST || a == Discovery::CLIENT_READY_LIST) {
    std::optional<ToFromArrayWrapper> w = List(message);
    if (!w) return std::nullopt;
    if (a == Discovery::CLIENT_READY_LIST) {
      return room::ReadyList{w->room, ListingsOf(w->elements), OwnToken(w->elements, self)};
    }
    return room::JoinedList{w->room, ListingsOf(w->elements), OwnToken(w->elements, self)};
  }
  if (a == Discovery::CLIENT_GAME_STOP) {
    const std::string* text = message.FirstText();
    const std::optional<ToFrom> r = text ? tofrom::ReadToFrom(*text) : std::nullopt;
    // A stop whose text is absent or unreadable is still a stop, with default fields and no log
    // line, unlike the messages that go through Record.
    if (!r) return room::Stop{};
    return room::Stop{r->room, ListingOf(*r), r->wonBoard, r->wonAfter, r->round};
  }
  if (a == Discovery::CLIENT_ROOM_CLOSED) {
    const std::string* text = message.FirstText();
    const std::optional<ToFrom> r = text ? tofrom::ReadToFrom(*text) : std::nullopt;
    // As with a stop, the address alone is enough: without a readable record the room id and host
    // name are left at their defaults.
    if (!r) return room::Closed{};
    return room::Closed{r->room, r->clientName};
  }
  if (a == Discovery::SERVER_CLAIM_EARLY) return FromASeat<room::EarlyClaim>(message);
  if (a == Discovery::CLIENT_ROOM_AGAIN) {
    std::optional<ToFromArrayWrapper> w = List(message);
    if (!w) return std::nullopt;
    room::Again again{w->room, w->round, {}};
    for (const ToFrom& e : w->elements) again.score.push_back({e.client, e.clientName, e.wins});
    return again;
  }
  // Unknown addresses leave here, before Record could log them as dropped. An address handled
  // below must be listed here too, or its branch is never reached.
  if (a != Discovery::CLIENT_GAME_START && a != Discovery::CLIENT_GAME_PLAY_CARD &&
      a != Discovery::CLIENT_CLAIM_MISSING && a != Discovery::CLIENT_CLAIM_EARLY) {
    return std::nullopt;
  }
  // The sender is not compared with the record's client, since that field names someone else in
  // these messages: the receiver in ClaimMissing, the claimant in EarlyClaimSeen, and no one in a
  // start or calls.
  std::optional<ToFrom> r = Record(message);
  if (!r) return std::nullopt;
  if (a == Discovery::CLIENT_GAME_START) {
    return room::Start{r->room, r->playSet, r->difficulty, WaysOf(*r), r->round};
  }
  // One wrong element in playedCards also makes the reader skip the keys after it. With
  // playedCards [5, "x"], room "r" and round 2, this gives an empty roomId, no calls and round 0.
  if (a == Discovery::CLIENT_GAME_PLAY_CARD) return room::Calls{r->room, r->playedCards, r->round};
  if (a == Discovery::CLIENT_CLAIM_MISSING) {
    return room::ClaimMissing{r->room, r->missing, r->round};
  }
  if (a == Discovery::CLIENT_CLAIM_EARLY) {
    // The claimant's listing is rebuilt from the same nine fields Encode took it from.
    return room::EarlyClaimSeen{r->room, r->round, ListingOf(*r)};
  }
  return std::nullopt;
}

}  // namespace roomwire
