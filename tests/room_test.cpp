// The table as data: a seat taken back in a game under way, and the seat and room a phone keeps
// in its preferences, written and read back, and every form of text that is none of ours.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "room/HostRoom.h"
#include "room/SavedGame.h"

namespace {

using room::HostRoom;

constexpr room::Catalogue kCatalogue{54, 20};

// A room of three, dealt: the host at .2, Beto (a phone of ours) at .3, an older phone at .4.
HostRoom DealtRoom() {
  HostRoom r("00112233aabbccdd", 4);
  r.Join({"10.0.0.2", std::string()}, "Ana");
  r.Join({"10.0.0.3", std::string()}, "Beto");
  r.Join({"10.0.0.4", std::nullopt}, "Cata");
  for (const HostRoom::Seat& s : std::vector<HostRoom::Seat>(r.seats())) {
    r.Ready({s.address, s.speaksTokens ? std::optional<std::string>(s.token) : std::nullopt});
  }
  r.Deal("10.0.0.2", 0, {0, 1, 2, 3});
  r.Deal("10.0.0.3", 1, {4, 5, 6, 7});
  r.Deal("10.0.0.4", 2, {8, 9, 10, 11});
  r.TakeCalls({4, 5, 6});
  return r;
}

TEST(ResumeTest, OnlyADealtSeatsTokenTakesItBackFromAnAddressThatHoldsNoOtherSeat) {
  HostRoom r = DealtRoom();
  const std::string beto = r.SeatOf("10.0.0.3")->token;
  EXPECT_EQ(r.Resume({"10.0.0.9", std::nullopt}), nullptr) << "no token";
  EXPECT_EQ(r.Resume({"10.0.0.9", std::string()}), nullptr) << "an empty token";
  EXPECT_EQ(r.Resume({"10.0.0.9", std::string("ffffffffffffffff")}), nullptr) << "a wrong token";
  EXPECT_EQ(r.Resume({"10.0.0.4", beto}), nullptr) << "an address with another seat";
  EXPECT_EQ(r.Resume({"10.0.0.9", r.SeatOf("10.0.0.4")->token}), nullptr)
      << "an older phone's seat was never told its token";

  const HostRoom::Seat* back = r.Resume({"10.0.0.9", beto});
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->address, "10.0.0.9");
  EXPECT_EQ(back->board, 1);
  EXPECT_TRUE(back->ready);
  EXPECT_EQ(r.SeatOf("10.0.0.3"), nullptr);
  // The seat is moved by its token alone from now on: its claim wins from the new address.
  r.TakeCalls({4, 5, 6, 7});
  EXPECT_EQ(r.Claim({"10.0.0.9", beto}).kind, HostRoom::Verdict::kWin);

  HostRoom waiting("00112233aabbccdd", 4);
  waiting.Join({"10.0.0.3", std::string()}, "Beto");
  EXPECT_EQ(waiting.Resume({"10.0.0.3", waiting.SeatOf("10.0.0.3")->token}), nullptr)
      << "no game before the deal";
}

room::SavedSeat ASeat() {
  room::SavedSeat seat;
  seat.host = "10.0.0.2";
  seat.roomId = "00112233aabbccdd";
  seat.token = "0123456789abcdef";
  seat.board = 7;
  seat.beans.set(0);
  seat.beans.set(15);
  seat.calls = {3, 1, 4, 15, 9};
  return seat;
}

room::SavedRoom ARoom() {
  room::SavedRoom saved;
  saved.host = "10.0.0.2";
  saved.name = "Sala de Ana";
  saved.level = 2;
  for (int i = 53; i >= 0; --i) saved.deck.push_back(i);
  saved.room = DealtRoom();
  saved.room.TakeCalls({53, 52, 51});
  return saved;
}

TEST(SavedGameTest, ASeatAndARoomReadBackAsWritten) {
  const room::SavedSeat seat = ASeat();
  EXPECT_EQ(room::ReadSeat(room::WriteSeat(seat), kCatalogue), seat);
  const room::SavedRoom saved = ARoom();
  const std::optional<room::SavedRoom> back = room::ReadRoom(room::WriteRoom(saved), kCatalogue);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->host, saved.host);
  EXPECT_EQ(back->name, saved.name);
  EXPECT_EQ(back->level, 2);
  EXPECT_EQ(back->deck, saved.deck);
  EXPECT_EQ(back->room.Snapshot(), saved.room.Snapshot());
}

// A room of 2 whose browser phones sat on top of its size: kept and read back whole, so that the
// desktop seats can take up their game again after the host's restart.
TEST(SavedGameTest, ARoomWithBrowserSeatsOnTopOfItsSizeReadsBack) {
  auto kept = [](const std::vector<std::string>& browsers) {
    room::SavedRoom saved = ARoom();
    HostRoom r("00112233aabbccdd", 2);
    // Whatever is no desktop of this room sits on top, so that a forged stand-in gets a seat.
    r.SeatOnTop([](const std::string& a) { return a.rfind("10.0.0.", 0) != 0; }, 20);
    r.Join({"10.0.0.2", std::string()}, "Ana");
    r.Join({"10.0.0.3", std::string()}, "Beto");
    for (const std::string& b : browsers) r.Join({b, std::string()}, "Lupe");
    std::int32_t board = 0;
    for (const HostRoom::Seat& s : std::vector<HostRoom::Seat>(r.seats())) {
      r.Ready({s.address, s.token});
      r.Deal(s.address, board, {board * 2, board * 2 + 1});
      ++board;
    }
    saved.room = r;
    saved.room.TakeCalls({53});
    const std::optional<room::SavedRoom> back = room::ReadRoom(room::WriteRoom(saved), kCatalogue);
    return back ? back->room.seats().size() : std::size_t{0};
  };
  EXPECT_EQ(kept({"web-1", "web-2", "web-3"}), 5u);
  EXPECT_EQ(kept({}), 2u);
  // A stand-in that no web table gives out is no seat of a kept room.
  for (const char* forged : {"web-", "web-x", "web-1 ", "web-12345678901", "WEB-1"}) {
    EXPECT_EQ(kept({forged}), 0u) << forged;
  }
  EXPECT_TRUE(room::IsBrowserSeat("web-17"));
  EXPECT_FALSE(room::IsBrowserSeat("10.0.0.3"));
}

// Each case replaces one key of a good seat's text with a value no game writes.
TEST(SavedGameTest, ASeatTextThatNoGameWritesReadsAsNothing) {
  const struct {
    const char* what;
    std::string key;
    std::string value;
  } bad[] = {
      {"a host that is no address", "host", "\"mesa.lan\""},
      {"a token that is no token", "seat", "\"<script>\""},
      {"an empty token", "seat", "\"\""},
      {"a token far too long", "seat", "\"" + std::string(5000, 'a') + "\""},
      {"a board past the catalogue", "board", "20"},
      {"a negative board", "board", "-1"},
      {"a board too large for any number", "board", "1e300"},
      {"a fraction", "board", "1.5"},
      {"a huge integer", "board", "99999999999999999999"},
      {"a bean place off the board", "beans", "[16]"},
      {"beans that are no list", "beans", "3"},
      {"a card twice", "calls", "[1, 2, 1]"},
      {"a card past the deck", "calls", "[54]"},
      {"calls of the wrong kind", "calls", "[\"1\"]"},
      {"calls nested deep", "calls", std::string(200, '[') + std::string(200, ']')},
      {"a room id with a line break", "room", "\"ab\\ncd\""},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    nlohmann::json j = nlohmann::json::parse(room::WriteSeat(ASeat()));
    std::string text = j.dump();
    const std::string from = "\"" + b.key + "\":" + j[b.key].dump();
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), "\"" + b.key + "\":" + b.value);
    EXPECT_FALSE(room::ReadSeat(text, kCatalogue).has_value()) << text.substr(0, 200);
  }
  for (const std::string& text : {std::string(), std::string("null"), std::string("[]"),
                                 std::string("{\"host\":\"10.0.0.2\"}"), std::string("{\"ho\xff\xfe"),
                                 std::string(room::kMaxSavedBytes + 1, ' ') + room::WriteSeat(ASeat())}) {
    EXPECT_FALSE(room::ReadSeat(text, kCatalogue).has_value()) << text.substr(0, 80);
  }
}

TEST(SavedGameTest, ARoomThatNoHostCouldGoOnWithReadsAsNothing) {
  auto changed = [](auto change) {
    room::SavedRoom saved = ARoom();
    change(saved);
    return room::ReadRoom(room::WriteRoom(saved), kCatalogue).has_value();
  };
  EXPECT_FALSE(changed([](room::SavedRoom& s) { s.deck.pop_back(); })) << "a deck short of a card";
  EXPECT_FALSE(changed([](room::SavedRoom& s) { s.deck[0] = s.deck[1]; })) << "a card twice";
  EXPECT_FALSE(changed([](room::SavedRoom& s) { s.room.TakeCalls({1, 2}); }))
      << "calls that are not the deck's first cards";
  EXPECT_FALSE(changed([](room::SavedRoom& s) { s.level = 3; })) << "a level past the table";
  EXPECT_FALSE(changed([](room::SavedRoom& s) { s.host = "10.0.0.77"; })) << "no seat of the host's";
  EXPECT_FALSE(changed([](room::SavedRoom& s) { s.room = HostRoom("00112233aabbccdd", 4); }))
      << "a room never dealt";
  EXPECT_FALSE(changed([](room::SavedRoom& s) { s.room.Deal("10.0.0.3", 20, {1}); }))
      << "a board past the catalogue";
  EXPECT_FALSE(changed([](room::SavedRoom& s) { s.room.Deal("10.0.0.3", 1, {1, 1}); }))
      << "a board with a card twice";
  EXPECT_FALSE(changed([](room::SavedRoom& s) {
    s.room.Deal("10.0.0.3", 1, {53, 52, 51, 50});
    s.room.TakeCalls({53, 52, 51, 50});
    ASSERT_EQ(s.room.Claim({"10.0.0.3", s.room.SeatOf("10.0.0.3")->token}).kind, HostRoom::Verdict::kWin);
  })) << "a room won already";
  EXPECT_TRUE(changed([](room::SavedRoom& s) { s.name = "Jos\xc3\xa9"; })) << "names are kept";

  // The room's own text, inside, is outside input as much as the rest.
  nlohmann::json j = nlohmann::json::parse(room::WriteRoom(ARoom()));
  nlohmann::json fraction = nlohmann::json::parse(j["room"].get<std::string>());
  fraction["capacity"] = 4.5;
  nlohmann::json huge = nlohmann::json::parse(j["room"].get<std::string>());
  huge["seats"][1]["board"] = 1e300;
  for (const std::string& inner : {std::string("{}"), std::string(100, '[') + std::string(100, ']'),
                                  fraction.dump(), huge.dump()}) {
    nlohmann::json copy = j;
    copy["room"] = inner;
    EXPECT_FALSE(room::ReadRoom(copy.dump(), kCatalogue).has_value()) << inner.substr(0, 80);
  }
  nlohmann::json nan = j;
  nan["level"] = "NaN";
  EXPECT_FALSE(room::ReadRoom(nan.dump(), kCatalogue).has_value());
}

}  // namespace
