// What a phone's browser sends, as the host reads it. Any bytes are refused or read, and what is
// read is written back and read again the same; the host's own messages with those bytes as a
// name are ASCII JSON. Then the same bytes, cut at each newline, are what three sockets say to a
// room's web seats (a byte before each picks the socket, and whether it drops first): nothing
// they say may break the room.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fake_web_server.h"
#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/routine.h"
#include "room/HostTable.h"
#include "web/PageProtocol.h"
#include "web/WebSeats.h"

namespace {

namespace page = web::page;

void RoundTrip(const std::string& text) {
  const page::Decoded d = page::Decode(text);
  if (d.message) {
    const page::Decoded again = page::Decode(page::Encode(*d.message));
    if (!again.message || !(*again.message == *d.message)) fuzzing::Broken();
  }
  for (const page::ToPage& m : {page::ToPage{page::Stop{text, true, {1}, 2}},
                                page::ToPage{page::Players{{{text, true, false, true}}}}}) {
    const std::string out = page::Encode(m);
    for (unsigned char c : out) {
      if (c >= 0x80) fuzzing::Broken();
    }
    if (nlohmann::json::parse(out, nullptr, false).is_discarded()) fuzzing::Broken();
  }
}

void PlayTheRoom(const std::string& text) {
  platform::Clock clock;
  platform::RoutineScheduler routines(clock);
  testing_support::FakeWebServer server;
  bool accepting = true;
  room::HostTable host([&] {
    return room::HostTable::Settings{"10.0.0.1", "Ana", "Sala", 8, 1, true, accepting, {}};
  });
  host.boardCards = [](std::int32_t b) {
    rules::CardList c;
    for (std::int32_t k = 0; k < 16; ++k) c.push_back((b + k) % 54);
    return c;
  };
  struct Nowhere : room::Transport {
    web::WebSeats* seats = nullptr;
    void Send(const std::string& to, const room::Message& m) override {
      if (seats != nullptr && web::WebSeats::IsSeatAddress(to)) seats->Send(to, m);
    }
    std::string NameOf(const room::Message&) const override { return "m"; }
  } wire;
  host.Attach(wire, routines);
  web::WebSeats seats(host, server, {"KXRT", [] { room::Listing l; l.server = "10.0.0.1"; return l; },
                                     host.boardCards});
  wire.seats = &seats;
  seats.Subscribe([&](const std::string& from, const room::Message& m) { host.Receive(from, m); });
  host.Open();
  web::ConnectionId sockets[3] = {server.Open(), server.Open(), server.Open()};
  std::size_t at = 0;
  int line = 0;
  while (at < text.size()) {
    const unsigned char pick = static_cast<unsigned char>(text[at++]);
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    web::ConnectionId& socket = sockets[pick % 3];
    if (pick & 0x80) {
      server.Drop(socket);
      socket = server.Open();
    }
    server.Say(socket, text.substr(at, end - at));
    at = end + 1;
    // A deal halfway, and calls after it, so that claims and comebacks meet a game.
    if (++line == 4) {
      accepting = false;
      std::int32_t board = 0;
      for (const room::Listing& l : std::vector<room::Listing>(host.ready())) host.Deal(board++, l.client);
      host.Call({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 1);
    }
    clock.BeginFrame(platform::Clock::kFixedStepMicros);
    routines.Step();
    seats.Poll(clock.timeMicros());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  RoundTrip(text);
  PlayTheRoom(text);
  return 0;
}
