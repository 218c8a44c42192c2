// The seat and the room a phone keeps in its preferences during a group game, read back on its
// next start: any text is refused or read, and what is read is something a game of this
// catalogue can go on with, written and read back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz_support.h"
#include "room/PlayerSeat.h"
#include "room/SavedGame.h"

namespace {

constexpr room::Catalogue kCatalogue{54, 20};

bool Calls(const rules::CardList& calls) {
  return calls.empty() || room::JudgeCallList(calls, {}, kCatalogue.cards) == room::CallList::kNew;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<room::SavedSeat> seat = room::ReadSeat(text, kCatalogue)) {
    if (seat->board < 0 || static_cast<std::size_t>(seat->board) >= kCatalogue.boards ||
        !Calls(seat->calls) || seat->token.empty()) {
      fuzzing::Broken();
    }
    if (room::ReadSeat(room::WriteSeat(*seat), kCatalogue) != seat) fuzzing::Broken();
  }
  if (const std::optional<room::SavedRoom> saved = room::ReadRoom(text, kCatalogue)) {
    const room::HostRoom::Seat* own = saved->room.SeatOf(saved->host);
    if (own == nullptr || own->board < 0 || saved->deck.size() != kCatalogue.cards ||
        !Calls(saved->room.called()) || !saved->room.winner().empty()) {
      fuzzing::Broken();
    }
    const std::optional<room::SavedRoom> back = room::ReadRoom(room::WriteRoom(*saved), kCatalogue);
    if (!back || back->deck != saved->deck || back->room.Snapshot() != saved->room.Snapshot()) {
      fuzzing::Broken();
    }
  }
  return 0;
}
