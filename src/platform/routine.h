#pragma once
// Timed routines as C++20 coroutines. A routine is a member function returning Routine that
// uses `co_await WaitSeconds(t)` and `co_await NextFrame()` between its steps:
//
//   platform::Routine GameManager::EnableNameText() {
//     co_await platform::WaitSeconds(3);
//     ...
//   }
//
// Routines are started on a component (Component::StartCoroutine), run at once up to their
// first wait, and are then resumed by the main loop. A wait never ends in the frame in which it
// began; a timed wait ends on the first frame at which its time has passed. StopAllCoroutines
// destroys every suspended routine of the component; a routine that stops its own component
// runs on to its next wait (or its end) and is destroyed there, never while it is executing.
//
// That holds for every order of calls: a routine may stop, start or clear routines, and so may
// the destructor of anything a routine holds (a local, a parameter taken by value), which runs
// when its frame is destroyed. The scheduler takes each frame out of its list before destroying
// it, so no call made meanwhile can reach that frame again.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Clock;
class RoutineScheduler;

class Routine {
 public:
  struct promise_type {
    enum class Wait { kNone, kSeconds, kFrame, kWhile };
    Wait wait = Wait::kNone;
    std::int64_t waitStartMicros = 0;
    std::int64_t waitMicros = 0;
    std::uint64_t waitFrame = 0;
    std::function<bool()> waitWhile;
    std::exception_ptr fault;
    RoutineScheduler* scheduler = nullptr;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { fault = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine frame over to the caller (the scheduler).
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_ = nullptr;
};

// co_await WaitSeconds(t): resume on the first frame at which t seconds of game time have passed.
struct WaitSeconds {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await NextFrame(): resume on the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// co_await WaitWhile(condition): goes straight on when the condition does not hold; else resumes
// on the first later frame at whose routines' turn it no longer holds. As
// `while (condition) co_await NextFrame();` does, but
// it asks for no frame of its own: for conditions that only input, a message or another
// routine changes (a game held by its exit menu), so a loop that sleeps between frames sleeps
// through it. A fault in the condition ends the routine.
struct WaitWhile {
  explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const { return !condition || !condition(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Starts a routine owned by `owner` and runs it up to its first wait. While Clear is
  // destroying routines nothing new starts: the routine is dropped unrun and a line logged.
  void Start(const void* owner, Routine routine, std::string label);
  // Cancels every routine of `owner`.
  void StopAll(const void* owner);
  // Resumes every routine whose wait has ended. Called once per frame.
  void Step();
  // Destroys every routine (scene teardown). Routines executing at the time (Clear called from
  // inside one) are cancelled and destroyed once they suspend.
  void Clear();

  // The earliest game time (microseconds) at which a suspended routine's wait ends: the time
  // of a timed wait, or the clock's time for a wait of one frame (both end on the next frame at
  // or after it). Clock::kNever when no routine waits, or only on a WaitWhile.
  std::int64_t NextDeadlineMicros() const;

  std::size_t PendingCount(const void* owner) const;
  std::size_t PendingCount() const;
  const Clock& clock() const { return clock_; }

 private:
  struct Entry {
    Routine::Handle handle;
    const void* owner;
    std::string label;
    bool running = false;
    bool cancelled = false;
    bool finished = false;
  };
  void Resume(Entry& entry);
  bool Due(Entry& entry);
  // Destroys the frames of finished entries, and drops the entries when nothing up the stack
  // can still refer to one.
  void Sweep();

  const Clock& clock_;
  // Entries are heap-held, so a reference stays good while the vector grows; one is erased only
  // when no routine is executing and no pass over the list is under way.
  std::vector<std::unique_ptr<Entry>> entries_;
  int depth_ = 0;            // how many routines are executing right now (nested starts)
  bool destroying_ = false;  // Sweep is destroying frames: a nested Sweep leaves it to that loop
  bool clearing_ = false;    // Clear is under way: Start refuses new routines
  bool stepping_ = false;    // Step is under way: a nested Step does nothing
};

}  // namespace platform
