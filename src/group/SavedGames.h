#pragma once
// Where a group game is kept while it is played: a phone's seat and a host's room, each one
// entry of the preferences (room/SavedGame.h has their form and their checks). What a store
// holds is read against this phone's catalogue; a text that does not hold reads as nothing.
#include <optional>

#include "platform/prefs.h"
#include "room/SavedGame.h"
#include "shell/GameManager.h"

namespace saved {

inline constexpr const char* kSeatKey = "groupSeat";
inline constexpr const char* kRoomKey = "hostedRoom";

inline room::Catalogue CatalogueOf(const GameManager& shell) {
  return room::Catalogue{std::min(shell.cards.size(), shell.sortedCards.size()),
                         shell.sortedBoards.size()};
}

inline std::optional<room::SavedSeat> LoadSeat(const platform::PrefStore& prefs,
                                               const GameManager& shell) {
  if (!prefs.HasKey(kSeatKey)) return std::nullopt;
  return room::ReadSeat(prefs.GetString(kSeatKey), CatalogueOf(shell));
}

inline std::optional<room::SavedRoom> LoadRoom(const platform::PrefStore& prefs,
                                               const GameManager& shell) {
  if (!prefs.HasKey(kRoomKey)) return std::nullopt;
  return room::ReadRoom(prefs.GetString(kRoomKey), CatalogueOf(shell));
}

inline void Forget(platform::PrefStore& prefs, const char* key) {
  if (prefs.HasKey(key)) prefs.DeleteKey(key);
}

}  // namespace saved
