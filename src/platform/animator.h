#pragma once
// Animation controller: a small state machine driven by named triggers. The scene declares the
// states, the objects each state puts on screen, and the transitions (from a state, or from any
// state, on a trigger). A trigger stays pending until a transition consumes it or it is reset;
// each frame the animator takes at most one transition, the first declared one that matches.
// On a change of state the objects of the new state are shown and those of the others hidden;
// the front end animates the change from enteredAt() as the transition's Motion says. An
// animator whose object comes back on screen starts again from its first state.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/object.h"

namespace platform {

// How a change of state moves what it puts on and takes off the screen. Headless it is only
// data; the front end plays it, starting when the state is entered. A Tween names a direction
// of movement: what arrives comes in moving that way, what leaves goes out moving that way.
enum class Tween {
  kNone,
  kFade,        // fades in or out
  kSlideLeft,   // arrives from the right, or leaves to the left
  kSlideRight,  // arrives from the left, or leaves to the right
  kRise,        // arrives from below, or leaves upwards
  kDrop,        // arrives from above, or leaves downwards
  kPop,         // grows in from smaller, or shrinks out
  kFlip,        // turns face up about its upright axis, or face down
  kTuck,        // comes out of a pocket below it, or shrinks down into it
};

struct Motion {
  Tween enter = Tween::kNone;  // the objects the new state shows that the old one did not
  Tween leave = Tween::kNone;  // the objects the old state showed that the new one does not
  Tween self = Tween::kNone;   // the animator's own object
  bool selfLeaves = false;     // it goes away (and stays away while the state lasts)
  double seconds = 0.3;
};

class Animator : public Component {
 public:
  static constexpr const char* kAnyState = "*";

  struct State {
    std::string name;
    std::vector<GameObject*> shows;
  };
  struct Transition {
    std::string from;
    std::string trigger;
    std::string to;
    Motion motion;
  };

  // The first state added is the initial one.
  void AddState(std::string name, std::vector<GameObject*> shows = {});
  void AddTransition(std::string from, std::string trigger, std::string to, Motion motion = {});

  void SetTrigger(const std::string& trigger);
  void ResetTrigger(const std::string& trigger);
  bool IsPending(const std::string& trigger) const;

  const std::string& state() const { return current_; }
  const std::string& previousState() const { return previous_; }
  double enteredAt() const { return enteredAt_; }
  // How the current state was entered: the motion of the transition taken, or none for the
  // first state (at start, or when the object came back on screen).
  const Motion& motion() const { return motion_; }
  // Counts the states entered so far (a new state, or the same one again).
  std::uint64_t entries() const { return entries_; }
  const State* Find(const std::string& name) const;
  // Every SetTrigger and ResetTrigger call, in order ("Name" and "reset:Name").
  const std::vector<std::string>& triggerLog() const { return log_; }
  const std::vector<std::string>& pending() const { return pending_; }
  const std::vector<State>& states() const { return states_; }

  void Awake() override;
  // Whether the next Tick changes the state: a pending trigger has a transition from this
  // state, or the object came back on screen.
  bool WillChange() const;
  // Takes at most one transition. Run by the engine once per frame, in the animator phase.
  void Tick();

 private:
  void Enter(const std::string& name, const Motion& motion);

  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::vector<std::string> pending_;
  std::vector<std::string> log_;
  std::string current_;
  std::string previous_;
  double enteredAt_ = 0;
  Motion motion_;
  std::uint64_t entries_ = 0;
  bool shown_ = false;  // its object was on screen at the last tick
};

}  // namespace platform
