/*
 * Turns shell states into names and back through one table, so both directions agree. A state
 * added to the enum needs a row here before either lookup knows it.
 */
#include "shell/GameState.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<GameState, std::string_view>, 7> kNames{{
    {GameState::MAIN_MENU, "MAIN_MENU"},
    {GameState::GAMEPLAY, "GAMEPLAY"},
    {GameState::MP_CREATE_ROOM, "MP_CREATE_ROOM"},
    {GameState::MP_JOIN_ROOM, "MP_JOIN_ROOM"},
    {GameState::MP_HOST_WAIT_ROOM, "MP_HOST_WAIT_ROOM"},
    {GameState::MP_CLIENT_WAIT_ROOM, "MP_CLIENT_WAIT_ROOM"},
    {GameState::ENDGAME, "ENDGAME"},
}};
}  // namespace

std::string_view GameStateName(GameState state) {
  for (const auto& [s, name] : kNames) {
    if (s == state) return name;
  }
  // A number with no row, such as 3, ends here; UNKNOWN has no row itself, so it does not convert
  // back.
  return "UNKNOWN";
}

std::optional<GameState> GameStateFromName(std::string_view name) {
  for (const auto& [s, n] : kNames) {
    if (n == name) return s;
  }
  return std::nullopt;
}
