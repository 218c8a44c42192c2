// A datagram to each of the room's addresses, read as the room's typed message: any bytes are
// refused or read, and what is read goes back on the wire and is read again the same. The first
// byte picks the address and whether the text comes as the datagram's first argument or not at
// all; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "net/Discovery.h"
#include "net/RoomCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  if (size == 0) return 0;
  static const char* const kAddresses[] = {
      Discovery::SERVER_JOIN,        Discovery::SERVER_CLIENT_IS_READY, Discovery::SERVER_LEAVE,
      Discovery::SERVER_CLIENT_WON,  Discovery::SERVER_RESUME,          Discovery::CLIENT_JOINED_LIST,
      Discovery::CLIENT_READY_LIST,  Discovery::CLIENT_GAME_START,      Discovery::CLIENT_GAME_PLAY_CARD,
      Discovery::CLIENT_CLAIM_MISSING, Discovery::CLIENT_GAME_STOP,     Discovery::CLIENT_ROOM_CLOSED,
      Discovery::SERVER_CLAIM_EARLY, Discovery::CLIENT_CLAIM_EARLY,     Discovery::CLIENT_ROOM_AGAIN,
      Discovery::IS_SERVER_QUERY};
  constexpr std::size_t kCount = sizeof kAddresses / sizeof kAddresses[0];
  const std::string self = "127.0.0.3";
  const std::string sender = "127.0.0.2";
  platform::osc::Message m;
  m.address = kAddresses[data[0] % kCount];
  m.source = sender;
  if ((data[0] / kCount) % 2 == 0) {
    m.arguments.push_back({'s', std::string(reinterpret_cast<const char*>(data + 1), size - 1)});
  }
  const std::optional<room::Message> typed = roomwire::Decode(m, self);
  if (!typed) return 0;
  if (roomwire::AddressOf(*typed) != m.address) fuzzing::Broken();
  platform::osc::Message again = roomwire::Encode(*typed, sender, self);
  again.source = sender;
  const std::optional<room::Message> back = roomwire::Decode(again, self);
  if (!back || !(*back == *typed)) fuzzing::Broken();
  return 0;
}
