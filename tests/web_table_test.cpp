// Phones that play from a browser, seated in a host's room: the page's messages read strictly,
// and the web seats on a fake server (no sockets), beside a desktop phone of ours on the
// in-memory network, the host's table speaking to both as Discovery routes it. Time is the
// routines' simulated clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fake_web_server.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "room/HostTable.h"
#include "room/PlayerTable.h"
#include "room/Transport.h"
#include "web/PageProtocol.h"
#include "web/WebSeats.h"

namespace {

using nlohmann::json;
using testing_support::FakeWebServer;
using web::ConnectionId;
namespace page = web::page;

constexpr const char* kHost = "10.0.0.1";
// The code a page has to give in its hello. Hello sends it by default, and the case that sends
// ZZZZ is refused with the reason "code".
constexpr const char* kCode = "KXRT";

// Board b holds 16 cards from 16b on, round the deck.
rules::CardList BoardCards(std::int32_t board) {
  // Board 0 is cards 0 to 15, board 1 is 16 to 31, board 2 is 32 to 47, and board 3 wraps: 48 to
  // 53, then 0 to 9. Boards 0 to 2 share no card, so calling one of them in full leaves the other
  // two without a single match. Boards 3 and 0 do overlap.
  rules::CardList cards;
  for (std::int32_t k = 0; k < 16; ++k) cards.push_back((board * 16 + k) % 54);
  return cards;
}

// Keeps the order of the list, which the tests compare as seat order. The lookup is on a const
// json and adds nothing, so the message must really hold a players array with a name in every
// entry.
std::vector<std::string> Names(const json& players) {
  std::vector<std::string> out;
  for (const json& p : players["players"]) out.push_back(p["name"]);
  return out;
}

// The host's table speaks to desktop addresses over the in-memory network and to web seats
// through the seats, as Discovery does.
class Routed : public room::Transport {
 public:
  explicit Routed(room::MemoryNetwork::End& wire) : wire_(wire) {
    // The callback holds this, so a Routed must stay where it was built for as long as the wire
    // may deliver. What comes in from desktop phones takes this path. What comes from pages does
    // not: Room::NewSeats hands that to the host itself.
    wire.Subscribe([this](const std::string& from, const room::Message& m) { Deliver(from, m); });
  }
  // Not owned, and null until Room::NewSeats sets it. While it is null, even a seat address goes
  // to the wire. It has to be set again whenever the seats are replaced, or Send would reach a
  // destroyed object.
  web::WebSeats* seats = nullptr;
  void Send(const std::string& to, const room::Message& message) override {
    if (seats != nullptr && web::WebSeats::IsSeatAddress(to)) {
      seats->Send(to, message);
    } else {
      wire_.Send(to, message);
    }
  }
  std::string NameOf(const room::Message& message) const override { return wire_.NameOf(message); }

 private:
  room::MemoryNetwork::End& wire_;
};

// One room with its host Ana, the desktop phone Beto and the web seats, all driven by one
// simulated clock. Several members keep a reference or a callback to others, so a Room is built in
// place and not copied or moved, and the order of its members matters. A test acts through Hello,
// Say, Deal and CallBoard, which run the time needed for the answers, then reads what the fake
// server recorded.
struct Room {
  Room() {
    host.boardCards = BoardCards;
    host.Attach(routed, routines);
    beto.Attach(net.At(betoAddress), routines, nullptr);
    beto.on.joinedList = [this](const room::JoinedList& l) { betoHeard = l.seats; };
    beto.on.stop = [this](const room::Stop& s) { betoStop = s; };
    // The seats are made and subscribed before the room opens, so whatever opening sends to a seat
    // address already has somewhere to go.
    NewSeats();
    host.Open();
  }

  // A fresh set of web seats for the room (the old ones, if any, are gone).
  void NewSeats() {
    // The new set is built before the assignment destroys the old one, and both use the same host
    // and server. The listing here says 8 whatever maxPlayers holds. A test that wants a smaller
    // room changes the host's settings, not this.
    seats = std::make_unique<web::WebSeats>(host, server, web::WebSeats::Setup{kCode, [] {
      room::Listing l;
      l.server = kHost;
      l.serverName = "Sala";
      l.maxPlayers = 8;
      l.difficulty = 1;
      return l;
    }, BoardCards});
    routed.seats = seats.get();
    seats->Subscribe([this](const std::string& from, const room::Message& m) { host.Receive(from, m); });
  }

  // `seconds` of game time, a frame every 0.02 s: the routines, the sockets, the network.
  void Run(double seconds = 0.5) {
    // Run() is 500000 microseconds in steps of 20000, so 25 frames. Time moves first, so the
    // routines see the new moment. The seats are polled next, and the network is flushed last,
    // after both have had their chance to send in this frame.
    for (std::int64_t t = 0; t < platform::Clock::ToMicros(seconds); t += platform::Clock::kFixedStepMicros) {
      clock.BeginFrame(platform::Clock::kFixedStepMicros);
      routines.Step();
      seats->Poll(clock.timeMicros());
      net.Flush();
    }
  }

  // Opens a new socket on every call, so a comeback is a Hello with the old token and gets another
  // ConnectionId. The id is returned even when the room refuses, and lastHello keeps it for checks
  // that run apart from the call that made it.
  ConnectionId Hello(const std::string& name, std::optional<std::string> token = std::nullopt,
                     const std::string& code = kCode) {
    const ConnectionId c = server.Open();
    server.Say(c, page::Encode(page::FromPage{page::Hello{code, name, std::move(token)}}));
    Run();
    return lastHello = c;
  }
  void Say(ConnectionId c, const page::FromPage& m) {
    server.Say(c, page::Encode(m));
    Run();
  }
  // For a socket that has been welcomed. Last gives a null json when nothing of that kind was
  // heard, and value() throws on null instead of using its default.
  std::string Token(ConnectionId c) { return server.Last(c, "welcome").value("seat", ""); }

  // The game starts: Ana's board 0 and each web seat's the next ones, in ready order.
  void Deal() {
    // From here the host's settings say that it takes no new players, and a hello without a seat
    // is answered "playing". It stays so until a test sets accepting again, as the rematch does.
    accepting = false;
    std::int32_t board = 0;
    // A copy, so the loop does not depend on what dealing does to the host's own list. The host
    // comes first and gets board 0. The phones get 1, 2 and so on in the order they became ready,
    // which is why the tests are careful about who says ready first.
    const std::vector<room::Listing> ready = host.ready();
    for (const room::Listing& l : ready) host.Deal(board++, l.client);
    Run(1.5);
  }
  // The cards of `board` called, all but the last `short_` of them.
  void CallBoard(std::int32_t board, std::size_t short_ = 0) {
    // The host is given the whole list of calls so far, not the new ones alone: CallBoard(1, 1)
    // and then CallBoard(1) leave 16 cards called, not 31. short_ must not pass 16, since the
    // subtraction is unsigned and would wrap to a huge size.
    rules::CardList cards = BoardCards(board);
    cards.resize(cards.size() - short_);
    host.Call(cards, 1);
    Run();
  }

  // Declaration order is construction order. The scheduler takes the clock, routed takes an end of
  // net, and the seats take host and server, so those come first. Destruction runs the other way,
  // and the seats go before the host and the server they refer to.
  platform::Clock clock;
  platform::RoutineScheduler routines{clock};
  room::MemoryNetwork net;
  std::int32_t maxPlayers = 8;
  bool accepting = true;
  // A function, not a fixed value: maxPlayers and accepting are read whenever the host asks, so a
  // test can change them after the Room is built. A new size is followed by host.Open() in the
  // tests that use one.
  room::HostTable host{[this] {
    return room::HostTable::Settings{kHost, "Ana", "Sala", maxPlayers, 1, true, accepting, {}};
  }};
  Routed routed{net.At(kHost)};
  FakeWebServer server;
  std::unique_ptr<web::WebSeats> seats;
  ConnectionId lastHello = 0;
  // Beto, a desktop phone of ours, in the same room.
  std::string betoAddress = "10.0.0.2";
  // Stands in for looking up a room on the network: whatever server is asked for, the answer is
  // this room. The room's id is read at the moment of the call, so it is that of the room now
  // open.
  room::PlayerTable beto{betoAddress, [this](const std::string& server) {
    room::Listing answer;
    answer.client = betoAddress;
    answer.server = server;
    answer.clientName = "Beto";
    answer.serverName = "Sala";
    answer.maxPlayers = 8;
    return std::optional<room::PlayerTable::Found>({answer, host.room().id()});
  }};
  std::vector<room::Listing> betoHeard;
  std::optional<room::Stop> betoStop;
};

// ---- The page's messages ---------------------------------------------------------------------

TEST(PageProtocol, ReadsEachMessageStrictlyAndIgnoresWhatItDoesNotKnow) {
  const std::string token = "0123456789abcdef";
  struct Case {
    const char* name;
    std::string text;
    std::optional<page::FromPage> read;  // nothing: not acted on
    bool dropped;                       // and logged as wrong
  };
  // Some of the refused cells would pass a careless read. Converting to a 32-bit integer with
  // nlohmann's get turns true and 1.5 into 1, and 4294967296, which is 2 to the 32nd, into 0, all
  // cells on the board. Type and range must therefore be checked before narrowing. The deeply
  // nested and huge texts are valid JSON, so they are refused for their shape or size alone.
  const std::vector<Case> cases{
      {"a hello", R"({"t":"hello","room":"KXRT","name":"Lupe"})", page::Hello{"KXRT", "Lupe", {}}, false},
      {"a hello with its seat", R"({"t":"hello","room":"KXRT","name":"Lupe","seat":")" + token + "\"}",
       page::Hello{"KXRT", "Lupe", token}, false},
      {"a seat that is null asks afresh", R"({"t":"hello","room":"KXRT","name":"Lupe","seat":null})",
       page::Hello{"KXRT", "Lupe", {}}, false},
      {"a seat that is no token of ours asks afresh", R"({"t":"hello","room":"KXRT","name":"Lupe","seat":"x"})",
       page::Hello{"KXRT", "Lupe", {}}, false},
      {"a name of 24 characters", "{\"t\":\"hello\",\"room\":\"K\",\"name\":\"" + std::string(24, 'n') + "\"}",
       page::Hello{"K", std::string(24, 'n'), {}}, false},
      {"a name in Spanish", R"({"t":"hello","room":"K","name":"Ñandú José"})", page::Hello{"K", "Ñandú José", {}}, false},
      {"unknown keys", R"({"t":"ready","board":3,"seat":{"a":[1]}})", page::Ready{}, false},
      {"a bean", R"({"t":"bean","cell":15,"on":true})", page::Bean{15, true}, false},
      {"a claim naming a board", R"({"t":"claim","board":7})", page::Claim{}, false},
      {"a leave", R"({"t":"leave"})", page::Leave{}, false},
      {"an unknown kind", R"({"t":"dance"})", std::nullopt, false},
      {"a name of 25 characters", "{\"t\":\"hello\",\"room\":\"K\",\"name\":\"" + std::string(25, 'n') + "\"}", std::nullopt, true},
      {"an empty name", R"({"t":"hello","room":"K","name":""})", std::nullopt, true},
      {"a name of spaces", R"({"t":"hello","room":"K","name":"   "})", std::nullopt, true},
      {"a name with a bell", R"({"t":"hello","room":"K","name":"a\u0007b"})", std::nullopt, true},
      {"a name with a C1 control", R"({"t":"hello","room":"K","name":"a\u0085b"})", std::nullopt, true},
      {"a name that turns the text", R"({"t":"hello","room":"K","name":"a\u202eb"})", std::nullopt, true},
      {"a name of invalid UTF-8", "{\"t\":\"hello\",\"room\":\"K\",\"name\":\"a\xC3\x28\"}", std::nullopt, true},
      {"a lone surrogate", R"({"t":"hello","room":"K","name":"a\ud800"})", std::nullopt, true},
      {"a name that is a number", R"({"t":"hello","room":"K","name":5})", std::nullopt, true},
      {"no room", R"({"t":"hello","name":"Lupe"})", std::nullopt, true},
      {"a room code too long", "{\"t\":\"hello\",\"room\":\"" + std::string(17, 'K') + "\",\"name\":\"L\"}", std::nullopt, true},
      {"a seat that is a number", R"({"t":"hello","room":"K","name":"L","seat":12})", std::nullopt, true},
      {"a cell off the board", R"({"t":"bean","cell":16,"on":true})", std::nullopt, true},
      {"a negative cell", R"({"t":"bean","cell":-1,"on":true})", std::nullopt, true},
      {"a cell that is a fraction", R"({"t":"bean","cell":1.5,"on":true})", std::nullopt, true},
      {"a cell past every number", R"({"t":"bean","cell":1e999,"on":true})", std::nullopt, true},
      {"a cell that is NaN", R"({"t":"bean","cell":NaN,"on":true})", std::nullopt, true},
      {"a cell that is true", R"({"t":"bean","cell":true,"on":true})", std::nullopt, true},
      {"a cell past 32 bits", R"({"t":"bean","cell":4294967296,"on":true})", std::nullopt, true},
      {"on that is a number", R"({"t":"bean","cell":1,"on":1})", std::nullopt, true},
      {"a kind that is a number", R"({"t":1})", std::nullopt, true},
      {"no kind", R"({"room":"K"})", std::nullopt, true},
      {"an array", R"([{"t":"ready"}])", std::nullopt, true},
      {"not JSON", "ready", std::nullopt, true},
      {"an empty text", "", std::nullopt, true},
      {"deeply nested", R"({"t":"ready","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}", std::nullopt, true},
      {"huge", R"({"t":"ready","x":")" + std::string(5000, 'x') + "\"}", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const page::Decoded d = page::Decode(c.text);
    EXPECT_EQ(d.message, c.read);
    // Three outcomes are told apart: a message with no reason, a reason with no message, and
    // neither of them. The last is for a kind the room does not know, such as "dance", which is
    // passed over without being counted as wrong.
    EXPECT_EQ(!d.why.empty(), c.dropped) << d.why;
    // What is read is written back as it was read.
    if (d.message) {
      EXPECT_EQ(page::Decode(page::Encode(*d.message)).message, d.message);
    }
  }
}

TEST(PageProtocol, WritesAsciiOnlyAndMendsBytesThatAreNoText) {
  // The last byte of the name, FF, cannot occur in UTF-8. It has to come back as the replacement
  // character, EF BF BD, while the é before it survives as C3 A9. Being ASCII, the text itself
  // must carry both as escapes, which json::parse undoes.
  const std::string stop = page::Encode(page::ToPage{page::Stop{"José\xFF", true, {1, 2}, 9}});
  // Read as unsigned char because plain char may be signed. A byte such as C3 would then be
  // negative and pass the comparison.
  for (unsigned char c : stop) EXPECT_LT(c, 0x80) << stop;
  const json j = json::parse(stop);
  EXPECT_EQ(j["t"], "stop");
  EXPECT_EQ(j["winner"], "Jos\xC3\xA9\xEF\xBF\xBD");
  EXPECT_EQ(j["board"], json::parse("[1,2]"));
  // No winner: no key.
  EXPECT_FALSE(json::parse(page::Encode(page::ToPage{page::Stop{}})).contains("winner"));
}

// ---- A game from the page's side ------------------------------------------------------------

TEST(WebTable, APageTakesASeatIsDealtHearsTheCallsAndWins) {
  Room r;
  const ConnectionId lupe = r.Hello("Lupe");
  // The steps share one room and run in order, each starting where the last one ended, so they
  // cannot be moved or run alone. An ASSERT inside a check leaves that check only, and the steps
  // after it still run.
  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<void()> check;
  };
  const std::vector<Step> steps{
      {"hello: a seat of the room, its token told once, and the wait room",
       [] {},
       [&] {
         const json welcome = r.server.Last(lupe, "welcome");
         const room::HostRoom::Seat* seat = r.host.room().SeatOf("web-1");
         ASSERT_NE(seat, nullptr);
         EXPECT_EQ(welcome["seat"], seat->token);
         EXPECT_EQ(welcome["roomId"], r.host.room().id());
         EXPECT_EQ(welcome["room"], "Sala");
         EXPECT_EQ(welcome["host"], "Ana");
         EXPECT_EQ(welcome["name"], "Lupe");
         EXPECT_EQ(welcome["phase"], "wait");
         EXPECT_EQ(r.server.Heard(lupe, "welcome").size(), 1u);
         EXPECT_EQ(r.server.Last(lupe, "players"), json::parse(R"({"t":"players","players":[
             {"name":"Ana","ready":true,"online":true,"web":false},
             {"name":"Lupe","ready":false,"online":true,"web":true}]})"));
       }},
      {"ready: the room marks it",
       [&] { r.Say(lupe, page::Ready{}); },
       [&] {
         // Ana is ready without being asked, so one page saying ready makes two. Lupe is second in
         // the list and will be dealt board 1.
         ASSERT_EQ(r.host.ready().size(), 2u);
         EXPECT_EQ(r.host.ready()[1].client, "web-1");
         EXPECT_EQ(r.server.Last(lupe, "players")["players"][1]["ready"], true);
       }},
      {"the deal: its board's 16 cards, once however many copies the room sends",
       [&] { r.Deal(); },
       [&] {
         // Deal runs 1.5 seconds, long enough for the room to repeat itself, and still the page
         // must hear a single start.
         ASSERT_EQ(r.server.Heard(lupe, "start").size(), 1u);
         const json start = r.server.Last(lupe, "start");
         EXPECT_EQ(start["board"], 1);
         EXPECT_EQ(start["cards"].get<rules::CardList>(), BoardCards(1));
         EXPECT_EQ(start["pace"], 1);
         EXPECT_EQ(start["pattern"], 0);
         EXPECT_EQ(start["patternName"], "Tabla llena") << "the page's text for it";
         EXPECT_EQ(start["countdown"], 3);
       }},
      {"the calls",
       [&] { r.CallBoard(1, 1); },
       [&] {
         rules::CardList called = BoardCards(1);
         called.pop_back();
         EXPECT_EQ(r.server.Last(lupe, "calls")["calls"].get<rules::CardList>(), called);
       }},
      {"a claim too early: the card it lacks, and the game goes on",
       [&] { r.Say(lupe, page::Claim{}); },
       [&] {
         // What is missing is the seat's own board less the cards called: board 1 is 16 to 31 and
         // the calls stop at 30, so the answer is 31 alone.
         EXPECT_EQ(r.server.Last(lupe, "missing")["cards"].get<rules::CardList>(),
                   rules::CardList{BoardCards(1).back()});
         EXPECT_TRUE(r.host.GameInProgress());
       }},
      {"a good claim: the page wins, and the others are told who",
       [&] {
         r.CallBoard(1);
         r.Say(lupe, page::Claim{});
       },
       [&] {
         EXPECT_FALSE(r.host.GameInProgress());
         EXPECT_EQ(r.host.room().winner(), "web-1");
         const json stop = r.server.Last(lupe, "stop");
         EXPECT_EQ(stop["winner"], "Lupe");
         EXPECT_EQ(stop["you"], true);
         EXPECT_EQ(stop["board"].get<rules::CardList>(), BoardCards(1));
         // The number of cards called when the game was won. All 16 of board 1 were called and
         // nothing else.
         EXPECT_EQ(stop["after"], 16);
         EXPECT_EQ(r.server.Heard(lupe, "stop").size(), 1u);
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    s.check();
  }
}

TEST(WebTable, APageBesideADesktopPhoneHearsItsWinAndTheDesktopHearsThePages) {
  Room r;
  r.beto.Join(kHost);
  r.Run();
  const ConnectionId lupe = r.Hello("Lupe");
  // Beto says ready before Lupe and so gets board 1, which leaves board 2 for her. None of the
  // cards called below are on hers, and the win can be nobody's but his.
  r.beto.Ready(kHost);
  r.Run();
  r.Say(lupe, page::Ready{});
  EXPECT_EQ(Names(r.server.Last(lupe, "players")), (std::vector<std::string>{"Ana", "Beto", "Lupe"}));
  // Beto's list names the web seat by its stand-in address, which no transport puts on a wire.
  ASSERT_EQ(r.betoHeard.size(), 3u);
  EXPECT_EQ(r.betoHeard[2].clientName, "Lupe");
  // Web seats are numbered among themselves. Lupe is the third player in the room and still web-1.
  EXPECT_EQ(r.betoHeard[2].client, "web-1");
  r.Deal();
  r.CallBoard(1);  // Beto's board
  r.beto.Claim(kHost);
  r.Run(1);
  const json stop = r.server.Last(lupe, "stop");
  EXPECT_EQ(stop["winner"], "Beto");
  EXPECT_EQ(stop["you"], false);
  // A stop carries the winner's board, not that of the page that hears it: these are Beto's cards,
  // while Lupe holds board 2.
  EXPECT_EQ(stop["board"].get<rules::CardList>(), BoardCards(1));
  // And the host's own win is named by the host's name.
  Room h;
  const ConnectionId mar = h.Hello("Mar");
  h.Say(mar, page::Ready{});
  h.Deal();
  h.CallBoard(0);
  h.host.ClaimOwn();
  h.Run();
  EXPECT_EQ(h.server.Last(mar, "stop")["winner"], "Ana");
  EXPECT_EQ(h.server.Last(mar, "stop")["you"], false);
}

TEST(WebTable, ALeaveLetsTheSeatGoAndTheOthersSeeIt) {
  Room r;
  const ConnectionId lupe = r.Hello("Lupe");
  const ConnectionId mar = r.Hello("Mar");
  // A leave gives the seat up at once, unlike a dropped socket, which leaves it held for its
  // token. The socket stays open here, which is what lets the page speak again below.
  r.Say(lupe, page::Leave{});
  EXPECT_EQ(r.host.room().SeatOf("web-1"), nullptr);
  EXPECT_EQ(Names(r.server.Last(mar, "players")), (std::vector<std::string>{"Ana", "Mar"}));
  // Its socket speaks for no seat any more.
  r.Say(lupe, page::Ready{});
  EXPECT_EQ(r.host.ready().size(), 1u);
}

// ---- Comebacks -------------------------------------------------------------------------------

TEST(WebTable, ADroppedSocketHoldsTheSeatAndItsTokenTakesItBackInTheWaitRoom) {
  Room r;
  const ConnectionId lupe = r.Hello("Lupe");
  const ConnectionId mar = r.Hello("Mar");
  r.Say(lupe, page::Ready{});
  const std::string token = r.Token(lupe);
  // Cuts the socket with no leave said. The seat keeps its place in the list, its ready mark and
  // its token, and only its online mark changes. That is why Lupe is still looked up at index 1,
  // between Ana and Mar.
  r.server.Drop(lupe);
  r.Run();
  // Held: still a seat, ready, shown offline to the others and to the host.
  EXPECT_NE(r.host.room().SeatOf("web-1"), nullptr);
  EXPECT_EQ(r.host.ready().size(), 2u);
  EXPECT_FALSE(r.seats->Online("web-1"));
  EXPECT_EQ(r.server.Last(mar, "players")["players"][1],
            json::parse(R"({"name":"Lupe","ready":true,"online":false,"web":true})"));

  // Back with its token: the same seat, still ready, online again.
  const ConnectionId back = r.Hello("Lupe", token);
  EXPECT_EQ(r.Token(back), token);
  EXPECT_EQ(r.server.Last(back, "welcome")["phase"], "wait");
  EXPECT_EQ(r.server.Last(back, "players")["players"][1]["ready"], true);
  EXPECT_EQ(r.server.Last(mar, "players")["players"][1]["online"], true);
  // Ana, Lupe and Mar: the comeback took the old seat and did not add one.
  EXPECT_EQ(r.host.joined().size(), 3u);
  EXPECT_EQ(r.seats->seatCount(), 2u);

  // Back on a second socket while the first is still open: the stale one is closed.
  const ConnectionId again = r.Hello("Lupe", token);
  // A seat has one live socket at a time, and the newest hello with its token wins.
  EXPECT_FALSE(r.server.IsOpen(back));
  EXPECT_EQ(r.Token(again), token);
  EXPECT_TRUE(r.seats->Online("web-1"));

  // Back under a new name: the room hears a join again, and the seat starts over.
  const ConnectionId renamed = r.Hello("Lupita", token);
  EXPECT_EQ(r.Token(renamed), token);
  EXPECT_EQ(r.host.joined()[1].clientName, "Lupita");
  // Ana alone. Lupe was ready until now, but a new name counts as a new join and clears the mark,
  // though the token and the place in the list stay the same.
  EXPECT_EQ(r.host.ready().size(), 1u);
}

TEST(WebTable, InAGameUnderWayATokenTakesBackTheBoardTheBeansAndTheCalls) {
  Room r;
  const ConnectionId lupe = r.Hello("Lupe");
  r.Say(lupe, page::Ready{});
  r.Deal();
  r.CallBoard(1, 4);
  // Beans go on cells 0, 5 and 7, then 5 is taken off again, so the comeback must bring exactly
  // [0,7]. The seat remembers what lies on the board, not the list of taps.
  for (std::int32_t cell : {0, 5, 7}) r.Say(lupe, page::Bean{cell, true});
  r.Say(lupe, page::Bean{5, false});
  const std::string token = r.Token(lupe);
  r.server.DropAll();
  r.Run();
  EXPECT_FALSE(r.seats->Online("web-1"));
  EXPECT_TRUE(r.host.GameInProgress()) << "the host calls on";

  const ConnectionId back = r.Hello("Lupe", token);
  std::vector<std::string> kinds;
  for (const json& m : r.server.Heard(back)) kinds.push_back(m["t"]);
  // The socket is new, so this is everything it has heard, in order. The board comes before the
  // beans and the calls because beans are told as cell numbers and mean nothing without it.
  EXPECT_EQ(kinds, (std::vector<std::string>{"welcome", "players", "start", "beans", "calls"}));
  EXPECT_EQ(r.server.Last(back, "welcome")["phase"], "play");
  EXPECT_EQ(r.server.Last(back, "start")["cards"].get<rules::CardList>(), BoardCards(1));
  EXPECT_EQ(r.server.Last(back, "beans")["cells"], json::parse("[0,7]"));
  EXPECT_EQ(r.server.Last(back, "calls")["calls"].size(), 12u);

  // It plays on and wins.
  r.CallBoard(1);
  r.Say(back, page::Claim{});
  EXPECT_EQ(r.server.Last(back, "stop")["you"], true);

  // Once the game is won, a comeback hears the verdict too.
  r.server.Drop(back);
  r.Run();
  const ConnectionId late = r.Hello("Lupe", token);
  EXPECT_EQ(r.server.Last(late, "welcome")["phase"], "over");
  EXPECT_EQ(r.server.Last(late, "stop")["winner"], "Lupe");
}

// ---- What is refused -------------------------------------------------------------------------

// Otra partida: every page goes back to its wait room, not ready, with the score, and is dealt
// in the next game like the desktop beside it; a page whose socket was down at that moment hears
// it when it comes back; the next deal reaches a page even when it reads as the old one did.
TEST(WebTable, AnotherGameSendsThePagesBackToTheirWaitRoomWithTheScoreAndDealsThemAgain) {
  Room r;
  r.beto.Join(kHost);
  r.Run();
  const ConnectionId lupe = r.Hello("Lupe");
  const ConnectionId mar = r.Hello("Mar");
  // Ready in this order, in both games: Ana board 0, Beto 1, Lupe 2, Mar 3.
  auto allReady = [&](ConnectionId marSocket) {
    r.beto.Ready(kHost);
    r.Run();
    r.Say(lupe, page::Ready{});
    r.Say(marSocket, page::Ready{});
  };
  auto lupeWins = [&] {
    r.CallBoard(2);
    r.Say(lupe, page::Claim{});
    ASSERT_EQ(r.host.room().winner(), "web-1");
  };
  auto rematch = [&] {
    // Deal turned this off. It is set back before the rematch so that the pages can say hello and
    // ready again for the next game.
    r.accepting = true;
    ASSERT_TRUE(r.host.Rematch());
    r.Run(1.5);
  };
  allReady(mar);
  r.Deal();
  r.Say(lupe, page::Bean{5, true});
  lupeWins();
  const std::string marToken = r.Token(mar);
  // Mar is away while the rematch is announced, so what she hears later can come only from her own
  // comeback.
  r.server.Drop(mar);
  r.Run();
  rematch();
  // Filled in by the second step and read by the later ones through their reference captures.
  ConnectionId marBack = 0;
  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<void()> check;
  };
  const std::vector<Step> steps{
      {"the page hears the room's next game once, with the score, and nobody but Ana is ready",
       [] {},
       [&] {
         ASSERT_EQ(r.server.Heard(lupe, "again").size(), 1u);
         EXPECT_EQ(r.server.Last(lupe, "again"),
                   json::parse(R"({"t":"again","score":[{"name":"Lupe","wins":1}]})"));
         EXPECT_EQ(r.host.ready().size(), 1u);
         const json players = r.server.Last(lupe, "players");
         for (const json& p : players["players"]) {
           EXPECT_EQ(p["ready"], p["name"] == "Ana") << p;
         }
       }},
      {"a page away at that moment hears the wait room and the score when it is back",
       [&] { marBack = r.Hello("Mar", marToken); },
       [&] {
         EXPECT_EQ(r.Token(marBack), marToken);
         EXPECT_EQ(r.server.Last(marBack, "welcome")["phase"], "wait");
         EXPECT_EQ(r.server.Last(marBack, "again")["score"], json::parse(R"([{"name":"Lupe","wins":1}])"));
         EXPECT_TRUE(r.server.Heard(marBack, "start").empty()) << "no old board";
       }},
      {"a late copy of the old game's word changes nothing",
       [&] {
         // Clears the record of what the pages heard, so the counts in the steps after this one
         // start from here: one start and one stop belong to the second game alone.
         r.server.Forget();
         // Handed straight to the seats, past the host. One rematch has taken place, and neither a
         // repeat with the number 1 nor an older word with 0 may send the page back again.
         r.seats->Send("web-1", room::Again{r.host.room().id(), 1, {}});
         r.seats->Send("web-1", room::Again{r.host.room().id(), 0, {}});
       },
       [&] { EXPECT_TRUE(r.server.Heard(lupe).empty()); }},
      {"the next deal: the same board as before reaches the page, with no old bean",
       [&] {
         // The same order of ready gives Lupe board 2 once more, so this start reads just like the
         // first. It must reach her all the same, and the bean she put on cell 5 in the first game
         // must be gone.
         allReady(marBack);
         r.Deal();
       },
       [&] {
         ASSERT_EQ(r.server.Heard(lupe, "start").size(), 1u);
         EXPECT_EQ(r.server.Last(lupe, "start")["cards"].get<rules::CardList>(), BoardCards(2));
         EXPECT_TRUE(r.server.Heard(lupe, "beans").empty());
         EXPECT_EQ(r.server.Last(marBack, "start")["board"], 3);
       }},
      {"the new game's calls and claims are its own",
       [&] {
         r.CallBoard(2, 1);
         r.Say(lupe, page::Claim{});
       },
       [&] {
         // Fifteen of the cards 32 to 47 are called, which leaves 47 as the one missing. Were the
         // first game's calls still counted, nothing would be missing.
         EXPECT_EQ(r.server.Last(lupe, "calls")["calls"].size(), 15u);
         EXPECT_EQ(r.server.Last(lupe, "missing")["cards"].get<rules::CardList>(),
                   rules::CardList{BoardCards(2).back()});
         EXPECT_TRUE(r.host.GameInProgress());
       }},
      {"a second win, and the score of the third game",
       [&] {
         lupeWins();
         rematch();
       },
       [&] {
         ASSERT_EQ(r.server.Heard(lupe, "stop").size(), 1u);
         EXPECT_EQ(r.server.Last(lupe, "again")["score"], json::parse(R"([{"name":"Lupe","wins":2}])"));
         EXPECT_EQ(r.server.Last(marBack, "again")["score"], r.server.Last(lupe, "again")["score"]);
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    s.check();
  }
}

TEST(WebTable, WhatThePageMayNotDoIsRefusedAndTheGameGoesOn) {
  struct Case {
    const char* name;
    std::function<void(Room&, ConnectionId lupe, ConnectionId mar)> act;
    std::function<void(Room&, ConnectionId lupe, ConnectionId mar)> check;
  };
  // What the cases share is set up in the loop below: Lupe is web-1 with board 1, Mar is web-2 and
  // was not dealt, and no card has been called. A claim judged on Lupe's board therefore lacks 16
  // cards.
  const std::vector<Case> cases{
      {"a hello with another room's code",
       [](Room& r, ConnectionId, ConnectionId) { r.Hello("Pepe", std::nullopt, "ZZZZ"); },
       [](Room& r, ConnectionId, ConnectionId) {
         EXPECT_EQ(r.server.Last(r.lastHello, "refused")["why"], "code");
         EXPECT_EQ(r.seats->seatCount(), 2u);
       }},
      {"a new seat once the game is under way",
       [](Room& r, ConnectionId, ConnectionId) { r.Hello("Pepe"); },
       [](Room& r, ConnectionId, ConnectionId) {
         EXPECT_EQ(r.server.Last(r.lastHello, "refused")["why"], "playing");
       }},
      {"a claim that names another seat and a board of its own choosing",
       [](Room& r, ConnectionId lupe, ConnectionId) {
         const std::string ana = r.host.room().SeatOf(kHost)->token;
         r.server.Say(lupe, R"({"t":"claim","seat":")" + ana + R"(","board":0,"cards":[0,1,2]})");
         r.Run();
       },
       [](Room& r, ConnectionId lupe, ConnectionId) {
         // Judged on Lupe's own board (1), of which nothing was called.
         EXPECT_EQ(r.server.Last(lupe, "missing")["cards"].size(), 16u);
       }},
      {"a hello with another seat's token on a socket that holds a seat",
       [](Room& r, ConnectionId lupe, ConnectionId mar) {
         // The socket already speaks for Lupe's seat, so Mar's token must not move it to hers. The
         // claim that follows shows whose seat it is: 16 missing cards are Lupe's board, while a
         // claim by Mar would get no such answer.
         r.server.Say(lupe, page::Encode(page::FromPage{page::Hello{kCode, "Lupe", r.Token(mar)}}));
         r.Run();
         r.Say(lupe, page::Claim{});
       },
       [](Room& r, ConnectionId lupe, ConnectionId mar) {
         EXPECT_TRUE(r.seats->Online("web-2"));
         EXPECT_TRUE(r.server.IsOpen(mar));
         EXPECT_EQ(r.server.Last(lupe, "missing")["cards"].size(), 16u);
       }},
      {"a claim from a seat never dealt",
       [](Room& r, ConnectionId, ConnectionId mar) { r.Say(mar, page::Claim{}); },
       [](Room& r, ConnectionId, ConnectionId mar) { EXPECT_TRUE(r.server.Last(mar, "missing").is_null()); }},
      {"a claim, a ready and a bean from a socket with no seat",
       [](Room& r, ConnectionId, ConnectionId) {
         // Opened without a hello, so there is no seat behind it. Its ready must not add to the
         // two already there, Ana and Lupe.
         const ConnectionId none = r.server.Open();
         r.Say(none, page::Claim{});
         r.Say(none, page::Ready{});
         r.Say(none, page::Bean{3, true});
       },
       [](Room& r, ConnectionId, ConnectionId) { EXPECT_EQ(r.host.ready().size(), 2u); }},
      {"a token from an older room",
       [](Room& r, ConnectionId lupe, ConnectionId) {
         const std::string old = r.Token(lupe);
         r.NewSeats();  // a room of its own: its seats know nothing of the last one's
         r.Hello("Lupe", old);
       },
       [](Room& r, ConnectionId, ConnectionId) {
         EXPECT_EQ(r.server.Last(r.lastHello, "refused")["why"], "playing");
         EXPECT_EQ(r.host.room().SeatOf("web-1")->board, 1) << "the seat is not given away";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the room, so it outlives it and also catches what is logged while the room
    // is taken down.
    platform::log::Capture quiet;
    Room r;
    const ConnectionId lupe = r.Hello("Lupe");
    r.Say(lupe, page::Ready{});
    const ConnectionId mar = r.Hello("Mar");  // never ready: not dealt
    r.Deal();
    c.act(r, lupe, mar);
    c.check(r, lupe, mar);
    // Whatever the case did, the game must still be going and Lupe must still hold the board she
    // was dealt.
    EXPECT_TRUE(r.host.GameInProgress());
    EXPECT_EQ(r.host.room().SeatOf("web-1")->board, 1);
  }
}

TEST(WebTable, AnOlderRoomsTokenInTheWaitRoomGetsANewSeatNotTheOldOne) {
  Room r;
  const ConnectionId lupe = r.Hello("Lupe");
  const std::string old = r.Token(lupe);
  r.host.Open();  // a new room: new tokens
  r.NewSeats();
  const ConnectionId back = r.Hello("Lupe", old);
  EXPECT_NE(r.Token(back), old);
  EXPECT_FALSE(r.Token(back).empty());
}

TEST(WebTable, PhonesComeOnTopOfTheRoomsSizeUpToTheMostItHolds) {
  // A room of 3: the host and two desktop seats fill its size; phones sit on top, up to 20 seats
  // in all (the catalogue's boards), and a desktop phone is still refused past the size.
  Room r;
  r.maxPlayers = 3;
  // The limits are set before the room is opened again, and the seats are made anew for that room.
  // Addresses that IsSeatAddress accepts are then counted apart from the room's size, up to 20
  // seats in all.
  r.host.SeatOnTop(web::WebSeats::IsSeatAddress, 20);
  r.host.Open();
  r.NewSeats();
  // Asks the host for a seat directly, with no phone behind the address, and gives back whether it
  // was granted.
  const auto desktopJoins = [&](const std::string& address) {
    room::Listing l;
    l.client = address;
    l.clientName = address;
    return r.host.Seat(room::Join{room::HostRoom::Word{address, std::string()}, l});
  };
  EXPECT_TRUE(desktopJoins("10.0.0.7"));
  EXPECT_TRUE(desktopJoins("10.0.0.8"));
  EXPECT_FALSE(desktopJoins("10.0.0.9"));
  // Three seats are taken by Ana and the two desktops, so 17 phones bring the room to 20. The next
  // one is refused as full, while the seats counted toward the size stay at 3.
  for (int i = 0; i < 17; ++i) {
    const ConnectionId c = r.Hello("P" + std::to_string(i));
    EXPECT_FALSE(r.Token(c).empty()) << i;
  }
  EXPECT_EQ(r.host.joined().size(), 20u);
  EXPECT_EQ(r.host.SeatsCounted(), 3);
  const ConnectionId past = r.Hello("Tarde");
  EXPECT_EQ(r.server.Last(past, "refused")["why"], "full");
  EXPECT_EQ(r.seats->seatCount(), 17u);
}

TEST(WebTable, SeatsEndAtTheRoomsSizeAndAtSixtyFourWebSeats) {
  {
    // Seats that count toward the room's size (no seats on top): a room of 3 holds two phones.
    Room r;
    r.maxPlayers = 3;
    r.host.Open();
    r.NewSeats();
    r.Hello("Uno");
    r.Hello("Dos");
    const ConnectionId third = r.Hello("Tres");
    EXPECT_EQ(r.server.Last(third, "refused")["why"], "full");
    EXPECT_EQ(r.seats->seatCount(), 2u);
    EXPECT_EQ(r.host.joined().size(), 3u);
  }
  Room r;
  // Set well above 64 so that the limit reached is the web seats' own kMaxSeats and not the
  // room's.
  r.host.SeatOnTop(web::WebSeats::IsSeatAddress, 200);
  r.host.Open();
  r.NewSeats();
  // The hellos are queued without running any time between them, so the seats have to deal with
  // the whole crowd from one Run.
  for (std::size_t i = 0; i < web::WebSeats::kMaxSeats; ++i) {
    const ConnectionId c = r.server.Open();
    r.server.Say(c, page::Encode(page::FromPage{page::Hello{kCode, "P" + std::to_string(i), {}}}));
  }
  r.Run(1);
  EXPECT_EQ(r.seats->seatCount(), web::WebSeats::kMaxSeats);
  const ConnectionId past = r.Hello("Tarde");
  EXPECT_EQ(r.server.Last(past, "refused")["why"], "full");
  // One more than the web seats, for Ana.
  EXPECT_EQ(r.host.joined().size(), web::WebSeats::kMaxSeats + 1);
}

// ---- Hostile pages ---------------------------------------------------------------------------

TEST(WebTable, HostileTextsAreDroppedAndTheSeatPlaysOn) {
  platform::log::Capture log;
  Room r;
  const ConnectionId lupe = r.Hello("Lupe");
  // Each is wrong in its own way. ED A0 80 is a surrogate written as if it were UTF-8, which the
  // encoding forbids. The text with a zero byte is given its length, 14, because a string built
  // from the literal alone would end at that byte and lose the closing brace.
  const std::vector<std::string> texts{
      std::string(1 << 20, '{'),
      R"({"t":"hello","room":"KXRT","name":")" + std::string(1 << 16, 'a') + "\"}",
      "{\"t\":\"hello\",\"room\":\"KXRT\",\"name\":\"\xED\xA0\x80\"}",
      R"({"t":"bean","cell":NaN,"on":true})",
      R"({"t":"bean","cell":Infinity,"on":true})",
      R"({"t":"bean","cell":-1e400,"on":true})",
      std::string("{\"t\":\"ready\"\0}", 14),
      "\xFF\xFE",
  };
  for (const std::string& text : texts) r.server.Say(lupe, text);
  r.Run();
  EXPECT_TRUE(log.Contains("Dropped page message")) << "each drop is logged";
  EXPECT_EQ(r.seats->seatCount(), 1u);
  // The bad texts cost the page neither its seat nor its socket: a proper ready still counts,
  // beside Ana's.
  r.Say(lupe, page::Ready{});
  EXPECT_EQ(r.host.ready().size(), 2u);
}

TEST(WebTable, AHelloThatComesWhileOneIsHandledWaitsItsTurn) {
  Room r;
  r.Run(1);  // the room's first lists are sent: the next go at once
  ConnectionId second = 0;
  // While the first hello is answered, the server hears a second one and the game polls again.
  r.server.onSend = [&](ConnectionId, const std::string&) {
    if (second != 0) return;
    second = r.server.Open();
    r.server.Say(second, page::Encode(page::FromPage{page::Hello{kCode, "Mar", {}}}));
    r.seats->Poll(r.clock.timeMicros());
    EXPECT_EQ(r.seats->seatCount(), 1u) << "the second waits for the first";
  };
  r.Hello("Lupe");
  // The hook refers to locals of this test, and its work is done. It is removed before the Run
  // that lets the second hello have its turn.
  r.server.onSend = nullptr;
  r.Run();
  EXPECT_EQ(r.seats->seatCount(), 2u);
  ASSERT_EQ(r.host.joined().size(), 3u);
  EXPECT_EQ(r.host.joined()[1].clientName, "Lupe");
  EXPECT_EQ(r.host.joined()[2].clientName, "Mar");
  EXPECT_EQ(r.server.Last(second, "welcome")["name"], "Mar");
}

}  // namespace
