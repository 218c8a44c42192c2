#include "platform/routine.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/log.h"

namespace platform {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::promise_type::Wait::kSeconds;
  const Clock& clock = p.scheduler->clock();
  p.waitStartMicros = clock.timeMicros();
  p.waitMicros = Clock::ToMicros(seconds);
  p.waitFrame = clock.frameCount();
}

void NextFrame::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::promise_type::Wait::kFrame;
  p.waitFrame = p.scheduler->clock().frameCount();
}

void WaitWhile::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::promise_type::Wait::kWhile;
  p.waitWhile = condition;
  p.waitFrame = p.scheduler->clock().frameCount();
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
  if (clearing_) return;  // called again by a destructor that Clear set off: it is taking them all
  clearing_ = true;
  for (auto& e : entries_) {
    if (e->running) {
      e->cancelled = true;  // executing up the stack: destroyed once it suspends
    } else {
      e->finished = true;
    }
  }
  Sweep();
  clearing_ = false;
}

void RoutineScheduler::Start(const void* owner, Routine routine, std::string label) {
  if (clearing_) {
    log::Line("routine " + label + " not started: the scene's routines are being cleared");
    return;  // `routine` destroys the unrun frame
  }
  Routine::Handle h = routine.Release();
  if (!h) return;
  h.promise().scheduler = this;
  entries_.push_back(std::make_unique<Entry>(Entry{h, owner, std::move(label)}));
  Entry& entry = *entries_.back();
  Resume(entry);
  Sweep();
}

void RoutineScheduler::Resume(Entry& entry) {
  entry.running = true;
  ++depth_;
  entry.handle.resume();
  --depth_;
  entry.running = false;
  auto& p = entry.handle.promise();
  if (p.fault) {
    ReportFault(("routine " + entry.label).c_str(), p.fault);
    entry.finished = true;
  }
  if (entry.handle.done() || entry.cancelled) entry.finished = true;
}

bool RoutineScheduler::Due(Entry& entry) {
  auto& p = entry.handle.promise();
  if (clock_.frameCount() <= p.waitFrame) return false;  // never in the frame the wait began
  switch (p.wait) {
    case Routine::promise_type::Wait::kFrame:
      return true;
    case Routine::promise_type::Wait::kWhile:
      try {
        return !p.waitWhile || !p.waitWhile();
      } catch (...) {
        ReportFault(("routine " + entry.label).c_str(), std::current_exception());
        entry.finished = true;
        return false;
      }
    case Routine::promise_type::Wait::kSeconds:
      return clock_.timeMicros() - p.waitStartMicros >= p.waitMicros;
    case Routine::promise_type::Wait::kNone:
      return false;
  }
  return false;
}

void RoutineScheduler::StopAll(const void* owner) {
  for (auto& e : entries_) {
    if (e->owner != owner || e->finished) continue;
    if (e->running) {
      e->cancelled = true;  // destroyed once it suspends
    } else {
      e->finished = true;
    }
  }
  Sweep();
}

void RoutineScheduler::Step() {
  if (stepping_) return;
  stepping_ = true;
  // Routines started during this pass are not resumed in it: their waits began this frame.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.finished || e.running || e.cancelled || !e.handle) continue;
    if (Due(e)) Resume(e);
  }
  stepping_ = false;
  Sweep();
}

void RoutineScheduler::Sweep() {
  if (!destroying_) {
    destroying_ = true;
    // Each frame leaves the list before it is destroyed: what its destructors call (a stop, a
    // start, a clear) finds only the frames still listed, and adds the frames it finishes to the
    // next round of this loop.
    for (;;) {
      std::vector<Routine::Handle> frames;
      for (auto& e : entries_) {
        if (e->finished && e->handle) {
          frames.push_back(e->handle);
          e->handle = nullptr;
        }
      }
      if (frames.empty()) break;
      for (Routine::Handle h : frames) h.destroy();
    }
    destroying_ = false;
  }
  if (depth_ != 0 || stepping_ || destroying_) return;  // an entry may be in use up the stack
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const std::unique_ptr<Entry>& e) { return e->finished; }),
                 entries_.end());
}

std::int64_t RoutineScheduler::NextDeadlineMicros() const {
  std::int64_t next = Clock::kNever;
  for (const auto& e : entries_) {
    if (e->finished || e->cancelled || !e->handle) continue;
    const auto& p = e->handle.promise();
    switch (p.wait) {
      case Routine::promise_type::Wait::kFrame:
        next = std::min(next, clock_.timeMicros());
        break;
      case Routine::promise_type::Wait::kSeconds:
        next = std::min(next, Clock::Later(p.waitStartMicros, p.waitMicros));
        break;
      case Routine::promise_type::Wait::kWhile: {
        // Due at once if the condition ended after the routines' turn; a fault is found then.
        bool holds = true;
        try {
          holds = !p.waitWhile || p.waitWhile();
        } catch (...) {
          holds = false;
        }
        if (!holds) next = std::min(next, clock_.timeMicros());
        break;
      }
      case Routine::promise_type::Wait::kNone:
        break;
    }
  }
  return next;
}

std::size_t RoutineScheduler::PendingCount(const void* owner) const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [owner](const std::unique_ptr<Entry>& e) {
        return e->owner == owner && !e->finished && !e->cancelled;
      }));
}

std::size_t RoutineScheduler::PendingCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const std::unique_ptr<Entry>& e) {
        return !e->finished && !e->cancelled;
      }));
}

}  // namespace platform
