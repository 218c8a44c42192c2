#pragma once
// Notifications: subscribers are called at once, in subscription order, on the raising thread.
// A fault in one subscriber ends that subscriber's operation only; the others still run.
#include <functional>
#include <utility>
#include <vector>

#include "platform/fault.h"

namespace platform {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  void AddListener(Handler handler) { handlers_.push_back(std::move(handler)); }
  void RemoveAllListeners() { handlers_.clear(); }
  std::size_t ListenerCount() const { return handlers_.size(); }

  void Invoke(Args... args) const {
    // Copy so that a subscriber may add listeners while being called.
    const std::vector<Handler> handlers = handlers_;
    for (const Handler& h : handlers) {
      Guard("notification", [&] { h(args...); });
    }
  }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace platform
