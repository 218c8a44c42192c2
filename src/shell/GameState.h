/*
 * Defines the shell's states and difficulty levels as fixed 32-bit numbers, with lookups between a
 * state and its name.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// Each state keeps its number; 3 and 4 name none.
enum class GameState : std::int32_t {
  MAIN_MENU = 0,
  GAMEPLAY = 1,
  MP_CREATE_ROOM = 2,
  MP_JOIN_ROOM = 5,
  MP_HOST_WAIT_ROOM = 6,
  MP_CLIENT_WAIT_ROOM = 7,
  ENDGAME = 8,
};

// The value is also the row index into GameManager's difficultyTable, so HARD reads the third row.
enum class Difficulty : std::int32_t {
  EASY = 0,
  MEDIUM = 1,
  HARD = 2,
};

std::string_view GameStateName(GameState state);
std::optional<GameState> GameStateFromName(std::string_view name);
