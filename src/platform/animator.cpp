/*
 * Runs a state machine on named triggers and shows or hides scene objects to match. SetTrigger
 * only queues a name; Tick consumes at most one and calls Enter, which records the time and motion
 * and switches the objects. Awake enters the first state only if states were added before it.
 */
#include "platform/animator.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene.h"

namespace platform {

void Animator::AddState(std::string name, std::vector<GameObject*> shows) {
  states_.push_back(State{std::move(name), std::move(shows)});
}

void Animator::AddTransition(std::string from, std::string trigger, std::string to,
                             Motion motion) {
  transitions_.push_back(Transition{std::move(from), std::move(trigger), std::move(to), motion});
}

void Animator::SetTrigger(const std::string& trigger) {
  log_.push_back(trigger);
  // A trigger set twice before it is consumed is pending once, though the log holds both calls.
  if (!IsPending(trigger)) pending_.push_back(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) {
  log_.push_back("reset:" + trigger);
  pending_.erase(std::remove(pending_.begin(), pending_.end(), trigger), pending_.end());
}

bool Animator::IsPending(const std::string& trigger) const {
  return std::find(pending_.begin(), pending_.end(), trigger) != pending_.end();
}

void Animator::Awake() {
  shown_ = gameObject()->activeInHierarchy();
  if (!states_.empty()) Enter(states_.front().name, Motion{});
}

void Animator::Tick() {
  // Back on screen: it plays from its first state again (pending triggers stay pending).
  const bool shown = gameObject()->activeInHierarchy();
  // The loop below still runs after this, so a pending trigger can move it on from the first state
  // within the same tick.
  if (shown && !shown_ && !states_.empty()) Enter(states_.front().name, Motion{});
  shown_ = shown;
  for (const Transition& t : transitions_) {
    if (t.from != current_ && t.from != kAnyState) continue;
    if (!IsPending(t.trigger)) continue;
    pending_.erase(std::remove(pending_.begin(), pending_.end(), t.trigger), pending_.end());
    Enter(t.to, t.motion);
    // Stopping here leaves other pending triggers for later ticks.
    return;
  }
}

// Tests the same conditions as Tick without changing anything, so the two must be kept in step.
bool Animator::WillChange() const {
  if (gameObject()->activeInHierarchy() && !shown_ && !states_.empty()) return true;
  for (const Transition& t : transitions_) {
    if ((t.from == current_ || t.from == kAnyState) && IsPending(t.trigger)) return true;
  }
  return false;
}

const Animator::State* Animator::Find(const std::string& name) const {
  for (const State& s : states_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

void Animator::Enter(const std::string& name, const Motion& motion) {
  previous_ = current_;
  current_ = name;
  enteredAt_ = time().time();
  motion_ = motion;
  ++entries_;
  // Null for an undeclared name: the objects of all states are then hidden and none shown.
  const State* next = Find(name);
  // Hide what the other states show, then show the new state's objects.
  for (const State& s : states_) {
    if (&s == next) continue;
    for (GameObject* go : s.shows) {
      // An object both states show is not switched off in between: going from A, B to B, C hides
      // only A.
      if (next == nullptr ||
          std::find(next->shows.begin(), next->shows.end(), go) == next->shows.end()) {
        go->SetActive(false);
      }
    }
  }
  if (next != nullptr) {
    for (GameObject* go : next->shows) go->SetActive(true);
  }
  scene().Touch();
}

}  // namespace platform
