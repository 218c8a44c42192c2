#pragma once
// Animation controller: a small state machine driven by named triggers. The scene declares the
// states, the objects each state puts on screen, and the transitions (from a state, or from any
// state, on a trigger). A trigger stays pending until a transition consumes it or it is reset;
// each frame the animator takes at most one transition, the first declared one that matches.
// On a change of state the objects of the new state are shown and those of the others hidden;
// the front end animates the change (fade, slide) from enteredAt().
#include <string>
#include <vector>

#include "platform/object.h"

namespace platform {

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
  };

  // The first state added is the initial one.
  void AddState(std::string name, std::vector<GameObject*> shows = {});
  void AddTransition(std::string from, std::string trigger, std::string to);

  void SetTrigger(const std::string& trigger);
  void ResetTrigger(const std::string& trigger);
  bool IsPending(const std::string& trigger) const;

  const std::string& state() const { return current_; }
  const std::string& previousState() const { return previous_; }
  double enteredAt() const { return enteredAt_; }
  // Every SetTrigger and ResetTrigger call, in order ("Name" and "reset:Name").
  const std::vector<std::string>& triggerLog() const { return log_; }
  const std::vector<std::string>& pending() const { return pending_; }
  const std::vector<State>& states() const { return states_; }

  void Awake() override;
  // Takes at most one transition. Run by the engine once per frame, in the animator phase.
  void Tick();

 private:
  void Enter(const std::string& name);

  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::vector<std::string> pending_;
  std::vector<std::string> log_;
  std::string current_;
  std::string previous_;
  double enteredAt_ = 0;
};

}  // namespace platform
