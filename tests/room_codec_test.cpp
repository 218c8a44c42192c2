// The room's typed messages on the wire: every kind goes out and is read back the same, and
// what is no message of its kind (or a record that names another sender) is read as nothing.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "net/Discovery.h"
#include "net/RoomCodec.h"
#include "platform/log.h"

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kBeto = "127.0.0.2";

room::Listing Beto() {
  room::Listing l;
  l.client = kBeto;
  l.server = kHost;
  l.clientName = "José";
  l.serverName = "Sala";
  l.maxPlayers = 4;
  l.difficulty = 1;
  return l;
}

// `m` from `from` to `to`, as `to` reads it.
std::optional<room::Message> Carried(const room::Message& m, const std::string& from,
                                     const std::string& to) {
  platform::osc::Message wire = roomwire::Encode(m, from, to);
  wire.source = from;
  return roomwire::Decode(wire, to);
}

TEST(RoomCodec, EveryKindGoesOutAndIsReadBackTheSame) {
  const std::string id = "00112233aabbccdd";
  const room::HostRoom::Word ours{kBeto, std::string("0123456789abcdef")};
  const room::HostRoom::Word older{kBeto, std::nullopt};
  room::Listing ana = Beto();
  ana.client = kHost;
  struct Sent {
    room::Message message;
    std::string from, to;
  };
  const std::vector<Sent> sent{
      {room::Join{older, Beto()}, kBeto, kHost},
      {room::Join{{kBeto, std::string()}, Beto()}, kBeto, kHost},
      {room::Ready{ours, Beto()}, kBeto, kHost},
      {room::Leave{ours, Beto()}, kBeto, kHost},
      {room::Claim{ours, Beto(), 0}, kBeto, kHost},
      {room::Claim{ours, Beto(), 4}, kBeto, kHost},
      {room::Resume{ours, id, Beto()}, kBeto, kHost},
      {room::JoinedList{id, {ana, Beto()}, std::string("0123456789abcdef")}, kHost, kBeto},
      {room::JoinedList{"", {ana}, std::nullopt}, kHost, kBeto},
      {room::ReadyList{id, {ana, Beto()}, std::nullopt}, kHost, kBeto},
      {room::Start{id, 7, 2, {}}, kHost, kBeto},
      {room::Start{id, 7, 2, {4, true, true}}, kHost, kBeto},
      {room::Start{id, 7, 2, {0, true, false}}, kHost, kBeto},
      {room::Calls{id, {3, 9, 53}}, kHost, kBeto},
      {room::ClaimMissing{id, {9}}, kHost, kBeto},
      {room::Stop{id, Beto(), std::nullopt, std::nullopt}, kHost, kBeto},
      {room::Stop{id, Beto(), 12, 34}, kHost, kBeto},
      {room::Closed{id, ""}, kHost, kBeto},
      {room::Closed{id, "Ana"}, kHost, kBeto},
      // A room's later games: every word of the game says which it is.
      {room::Start{id, 7, 2, {}, 3}, kHost, kBeto},
      {room::Calls{id, {3, 9}, 1}, kHost, kBeto},
      {room::ClaimMissing{id, {9}, 2}, kHost, kBeto},
      {room::Stop{id, Beto(), 12, 34, 4}, kHost, kBeto},
      {room::EarlyClaim{ours, Beto()}, kBeto, kHost},
      {room::EarlyClaimSeen{id, 0, Beto()}, kHost, kBeto},
      {room::EarlyClaimSeen{id, 2, Beto()}, kHost, kBeto},
      {room::Again{id, 1, {}}, kHost, kBeto},
      {room::Again{id, 3, {{kBeto, "Beto", 2}, {kHost, "Ana", 1}}}, kHost, kBeto},
  };
  for (const Sent& s : sent) {
    SCOPED_TRACE(roomwire::AddressOf(s.message));
    const std::optional<room::Message> back = Carried(s.message, s.from, s.to);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == s.message);
  }
}

TEST(RoomCodec, WhatIsNoMessageOfItsKindIsNothing) {
  platform::log::Capture quiet;
  const std::vector<std::string> texts{
      std::string(1 << 20, '['),
      "\xff\xfe{\"client\":\"127.0.0.2\"}",
      "{\"client\":\"127.0.0.2\",\"maxPlayers\":NaN}",
      "{\"client\":\"127.0.0.2\",\"playSet\":1e400}",
      "[]",
      "",
  };
  for (const char* address :
       {Discovery::SERVER_JOIN, Discovery::SERVER_CLIENT_IS_READY, Discovery::SERVER_LEAVE,
        Discovery::SERVER_CLIENT_WON, Discovery::SERVER_RESUME, Discovery::CLIENT_JOINED_LIST,
        Discovery::CLIENT_READY_LIST, Discovery::CLIENT_GAME_START,
        Discovery::CLIENT_GAME_PLAY_CARD, Discovery::CLIENT_CLAIM_MISSING,
        Discovery::SERVER_CLAIM_EARLY, Discovery::CLIENT_CLAIM_EARLY,
        Discovery::CLIENT_ROOM_AGAIN}) {
    for (const std::string& text : texts) {
      platform::osc::Message m{address, {{'s', text}}, kBeto};
      EXPECT_FALSE(roomwire::Decode(m, kHost).has_value()) << address << " " << text.substr(0, 40);
    }
    EXPECT_FALSE(roomwire::Decode(platform::osc::Message{address, {}, kBeto}, kHost).has_value())
        << address << " with no argument";
  }
  // A stop and a closed room are taken from whatever their record is; one that is none speaks
  // for no room.
  for (const std::string& text : texts) {
    platform::osc::Message m{Discovery::CLIENT_GAME_STOP, {{'s', text}}, kHost};
    const std::optional<room::Message> stop = roomwire::Decode(m, kBeto);
    ASSERT_TRUE(stop.has_value());
    EXPECT_TRUE(std::get<room::Stop>(*stop).roomId.empty());
  }
  // A seat's word that names another phone than the one it came from is nobody's.
  platform::osc::Message forged = roomwire::Encode(room::Claim{{kBeto, std::nullopt}, Beto(), 0}, kBeto, kHost);
  forged.source = "127.0.0.66";
  EXPECT_FALSE(roomwire::Decode(forged, kHost).has_value());
  platform::log::FlushDropped();
  EXPECT_TRUE(quiet.Contains("Dropped /server/client/won from 127.0.0.66: it names 127.0.0.2"));
}

}  // namespace
