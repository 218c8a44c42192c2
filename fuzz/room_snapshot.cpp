// A host's room from the text of a snapshot: any text is refused or read; what is read writes
// the same text again when read back, and plays on (the seats' words, a join, a ready, a leave,
// the deal, the calls and the claims) without a fault.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "room/HostRoom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<room::HostRoom> read = room::HostRoom::FromSnapshot(text);
  if (!read) return 0;
  const std::string written = read->Snapshot();
  const std::optional<room::HostRoom> back = room::HostRoom::FromSnapshot(written);
  if (!back || back->Snapshot() != written) fuzzing::Broken();

  room::HostRoom room = *read;
  for (const room::HostRoom::Seat& seat : read->seats()) {
    const room::HostRoom::Word word{seat.address, seat.token};
    room.Holds(word);
    room.Ready(word);
    room.Claim(word);
    room.Claim(room::HostRoom::Word{seat.address, std::nullopt});
  }
  room.Join(room::HostRoom::Word{"10.0.0.250", std::string()}, "Nueva");
  room.Deal("10.0.0.250", 0, {0, 1, 2});
  room.TakeCalls({2, 1, 0});
  room.Claim(room::HostRoom::Word{"10.0.0.250", std::nullopt});
  if (!read->seats().empty()) {
    room.Leave(room::HostRoom::Word{read->seats().front().address, read->seats().front().token});
  }
  if (!room::HostRoom::FromSnapshot(room.Snapshot())) fuzzing::Broken();
  return 0;
}
