#include "room/Copies.h"

#include <utility>

namespace room {

namespace {

platform::Routine SendLaterCopies(std::function<void()> send, int copies, double gap) {
  for (int copy = 1; copy < copies; ++copy) {
    co_await platform::WaitSeconds(gap);
    send();
  }
}

}  // namespace

void SendCopies(platform::RoutineScheduler& routines, const void* owner,
                std::function<void()> send, int copies, double gap) {
  send();
  if (copies > 1) routines.Start(owner, SendLaterCopies(std::move(send), copies, gap), "SendLaterCopies");
}

}  // namespace room
