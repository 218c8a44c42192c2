#pragma once
// What the shell knows of the lobby (the room list, the create-room screen, the wait rooms and
// their notices, in group/): the menu states that are the lobby's screens run the lobby's part as
// they are entered and on every frame, and ask it when it next has something to decide; the
// player's name goes out with this phone's answers; leaving the game leaves any room.
#include <cstdint>
#include <string>

#include "platform/object.h"
#include "shell/GameState.h"

class LobbyControl : public platform::Component {
 public:
  // The lobby's part of entering `state`, and of every frame in it.
  virtual void EnterState(GameState state) = 0;
  virtual void RunState(GameState state) = 0;
  // When the lobby next has something to decide in `state` (platform::Clock::kNever for never).
  virtual std::int64_t StateDeadlineMicros(GameState state) const = 0;

  // The name this phone answers scans and joins rooms with.
  virtual void NameThisPhone(const std::string& name) = 0;
  // Leaving the game leaves its room: a host closes it, a player tells its host.
  virtual void LeaveAnyRoom() = 0;
  // The play-mode screen opens: a game this phone hosted and kept is offered to go on.
  virtual void OfferSavedGame() = 0;
};
