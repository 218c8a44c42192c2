#pragma once
// How a loop that sleeps between frames paces the engine. Each turn runs one frame with the
// wall time since the last one, then sleeps until the earliest of: the engine's next deadline
// (a routine's wait, an animator's change, a component's own timer), the drawing's next frame
// while something moves on screen, or an event (input, or a datagram: a receiver's thread wakes
// the loop through Engine::wakeUp). A sleep to a deadline ends at that deadline's time, so the
// frame that ends a routine's wait runs when the wait ends, not a polling interval later.
//
// The wall clock and the wait are the loop's (SDL's in the window, simulated in tests).
#include <cstdint>
#include <functional>

#include "platform/engine.h"

namespace platform {

class FramePacer {
 public:
  struct Sleeper {
    // A steady wall clock, in microseconds.
    std::function<std::int64_t()> nowMicros;
    // Blocks until an event comes or `timeoutMicros` have passed (Clock::kNever: no timeout);
    // whether an event ended it.
    std::function<bool(std::int64_t timeoutMicros)> wait;
  };

  // The longest frame a pause that nobody planned adds to the game clock (the machine was
  // suspended, a debugger held the process): the game goes on from where it was.
  static constexpr std::int64_t kLongestUnplannedMicros = 100000;
  // What the game asks of the next frame comes at most 60 times a second (a routine that waits
  // one frame at a time runs at that pace, not as fast as the machine goes); what the loop's
  // own caller asks (`drawAtMicros`: a player's input, a command) comes when asked.
  static constexpr std::int64_t kShortestFrameMicros = 16667;

  FramePacer(Engine& engine, Sleeper sleeper);

  // Runs one frame of the engine with the wall time since the last (the first gets none). A
  // frame after a sleep gets the whole of the sleep it planned, however long, plus at most
  // kLongestUnplannedMicros of what it overslept.
  void Frame();
  // Sleeps until the engine's next deadline, `drawAtMicros` (the game time of the drawing's next
  // frame, Clock::kNever for none) or an event, whichever comes first. Whether an event ended it.
  bool Sleep(std::int64_t drawAtMicros);

  // The game time the last sleep was planned to end at (Clock::kNever: until an event).
  std::int64_t plannedWakeMicros() const { return plannedWake_; }
  std::uint64_t sleeps() const { return sleeps_; }

 private:
  Engine& engine_;
  Sleeper sleeper_;
  std::int64_t lastFrameWall_ = -1;
  std::int64_t plannedSpan_ = 0;  // how long the sleep since the last frame was meant to last
  std::int64_t plannedWake_ = Clock::kNever;
  std::uint64_t sleeps_ = 0;
  bool changed_ = false;  // the last frame changed the scene after its Updates
};

}  // namespace platform
