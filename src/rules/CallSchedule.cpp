/*
 * Keeps a round's pace as a state machine with no timer of its own. The caller does the step due
 * and reports it to Done, which picks the next step and sets its due time through Wait. Begin must
 * come first, since it sets the deck size that TakeUpAfter and the choice between another card and
 * a spent deck rely on. While held, the wait left over replaces the due time.
 */
#include "rules/CallSchedule.h"

namespace rules {

void CallSchedule::Begin(double now, std::size_t cards) {
  cards_ = cards;
  called_ = 0;
  countdownDone_ = 0;
  step_ = CallStep::kCountdown;
  held_ = false;
  left_ = 0;
  dueAt_ = now;
}

void CallSchedule::TakeUpAfter(double now, std::size_t called) {
  called_ = called < cards_ ? called : cards_;
  countdownDone_ = shape_.countdownSteps;
  step_ = AfterACard();
  held_ = false;
  left_ = 0;
  dueAt_ = now;
}

int CallSchedule::CountdownShown() const {
  const int steps = shape_.countdownSteps < 1 ? 1 : shape_.countdownSteps;
  // Multiplied before the whole-number division: three steps give 9/3, 6/3 and 3/3, so 3, 2, 1.
  return static_cast<int>(kCountdownSeconds) * (steps - countdownDone_) / steps;
}

double CallSchedule::WaitFrom(double now) const {
  if (held_) return left_;
  const double left = dueAt_ - now;
  return left < 0 ? 0 : left;
}

double CallSchedule::Wait(double now, double seconds) {
  if (seconds < 0) seconds = 0;  // a wait that is over is due at once (one that never ends stays so)
  dueAt_ = now + seconds;
  return seconds;
}

double CallSchedule::Done(double now, float addedSeconds) {
  const double t = t_;
  switch (step_) {
    case CallStep::kCountdown: {
      const int steps = shape_.countdownSteps < 1 ? 1 : shape_.countdownSteps;
      if (++countdownDone_ >= steps) step_ = AfterACard();
      return Wait(now, kCountdownSeconds / steps + addedSeconds);
    }
    case CallStep::kCall:
      // Counted before the next step is chosen, so that the last card leads to the spent deck.
      ++called_;
      if (shape_.putsAway) {
        step_ = CallStep::kShow;
        return Wait(now, addedSeconds);
      }
      step_ = AfterACard();
      return Wait(now, static_cast<double>(addedSeconds + CallInterval(t_)));
    // Showing, putting away and clearing add up to one card interval: for t = 4, 2 + 1.5 + 2 = 5.5
    // s.
    case CallStep::kShow:
      step_ = CallStep::kPutAway;
      return Wait(now, ShownSeconds(t) + addedSeconds);
    case CallStep::kPutAway:
      step_ = CallStep::kClear;
      return Wait(now, static_cast<double>(kPutAwaySeconds) + addedSeconds);
    case CallStep::kClear:
      step_ = AfterACard();
      return Wait(now, ShownSeconds(t) + addedSeconds);
    case CallStep::kDeckSpent:
      step_ = CallStep::kOver;
      return Wait(now, (shape_.waitsAfterTheDeck ? t : 0) + addedSeconds);
    case CallStep::kOver:
      break;
  }
  return Wait(now, addedSeconds);
}

void CallSchedule::Hold(double now) {
  if (held_) return;
  // Read before held_ is set, because WaitFrom returns the old left_ once held.
  left_ = WaitFrom(now);
  held_ = true;
}

double CallSchedule::LetGo(double now) {
  if (!held_) return WaitFrom(now);
  held_ = false;
  return Wait(now, left_);
}

double CallSchedule::SetTimeBetweenCards(float t, double now) {
  const double change = static_cast<double>(CallInterval(t)) - static_cast<double>(CallInterval(t_));
  t_ = t;
  // Only a card's whole interval, already running, is lengthened or shortened; the steps of a
  // card put away take the new time from their next wait on.
  const bool cardWait = !shape_.putsAway && called_ > 0 &&
                        (step_ == CallStep::kCall || step_ == CallStep::kDeckSpent);
  if (!cardWait) return WaitFrom(now);
  if (held_) {
    left_ = left_ + change < 0 ? 0 : left_ + change;
    return left_;
  }
  // From t = 4 to 2 the change is -2: a card due in 5 s now comes in 3, and one due in 1 s comes
  // at once.
  return Wait(now, dueAt_ + change - now);
}

}  // namespace rules
