#include "room/Copies.h"

#include <utility>

namespace room {

namespace {

// The copies' routine is a member, not a free function: the undefined-behaviour sanitizer's
// check of calls through a function's type does not build on a free coroutine. It uses nothing
// of its object, which may be gone by its first wait.
struct Later {
  platform::Routine Copies(std::function<void()> send, int copies, double gap) {
    for (int copy = 1; copy < copies; ++copy) {
      co_await platform::WaitSeconds(gap);
      send();
    }
  }
};

}  // namespace

void SendCopies(platform::RoutineScheduler& routines, const void* owner,
                std::function<void()> send, int copies, double gap) {
  send();
  if (copies > 1) {
    routines.Start(owner, Later{}.Copies(std::move(send), copies, gap), "SendLaterCopies");
  }
}

}  // namespace room
