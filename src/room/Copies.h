#pragma once
// What one lost message must not cost: a start (and the lists with it), a win report, a stop and
// the deck's last card go out kRepeats times, kRepeatGap seconds apart (a start kStartRepeatGap apart, so that every copy
// leaves within the first second of the 3-second countdown). A receiver takes a copy of what it
// already has as nothing new.
#include <functional>

#include "platform/routine.h"

namespace room {

inline constexpr int kRepeats = 3;
inline constexpr double kRepeatGap = 0.3;
inline constexpr double kStartRepeatGap = 0.4;

// Runs `send` now and again `copies` - 1 times, `gap` seconds of game time apart, on a routine
// of `owner`'s, so that nothing else its table stops cancels the copies.
void SendCopies(platform::RoutineScheduler& routines, const void* owner,
                std::function<void()> send, int copies, double gap);

}  // namespace room
