#pragma once
// The pace of the calls: a countdown of 3 s before the first card, then a card every t + 1.5 s
// (t the time between cards that the difficulty or the table's pace sets): shown for t/2 (and,
// with verses on, while its verse is said), put away in 1.5 s, then gone for the other t/2.
// When the deck is spent a caller may wait once more before the game is over.
//
// A plain object on the game's time: it says which step is due next and when; the caller does
// the step at that time, says so (Done), and is told how long to wait for the one after. A wait
// counts from the moment the step before it was done, so a caller that keeps a due step waiting
// (the solo game's exit menu keeps the card on screen until it closes) pushes the rest along.
// Held, the schedule keeps what was left of the wait and runs it on when let go.
#include <cstddef>

namespace rules {

enum class CallStep {
  kCountdown,  // a number of the countdown is shown (CountdownShown: 3, 2, 1)
  kCall,       // the next card is called: taken from the deck, shown and said
  kShow,       // the card called comes up large (a caller that puts cards away)
  kPutAway,    // the card shown is put away
  kClear,      // the card put away is gone
  kDeckSpent,  // every card has been called
  kOver,       // the last wait after the deck is over too (and before a round begins)
};

class CallSchedule {
 public:
  static constexpr double kCountdownSeconds = 3;
  static constexpr float kPutAwaySeconds = 1.5f;
  // Seconds from one card to the next for a time between cards of t.
  static constexpr float CallInterval(float t) { return t + kPutAwaySeconds; }
  // A card is up this long before it is put away, and gone this long after.
  static constexpr double ShownSeconds(double t) { return t * 0.5; }

  struct Shape {
    // The countdown's 3 s in this many steps (the table caller shows "3", "2", "1").
    int countdownSteps = 1;
    // Shown, put away and gone as three steps; else a card's whole interval is one wait.
    bool putsAway = true;
    // Once the deck is spent, a wait of t before the game is over (the solo game's).
    bool waitsAfterTheDeck = true;
  };

  CallSchedule() = default;
  CallSchedule(Shape shape, float timeBetweenCards) : shape_(shape), t_(timeBetweenCards) {}

  // A new round of a deck of `cards` cards: nothing called, the countdown due at `now`.
  void Begin(double now, std::size_t cards);
  // The round begun taken up again after its first `called` cards (a caller that started
  // again): no countdown, the next card due at `now`, or the deck spent.
  void TakeUpAfter(double now, std::size_t called);

  CallStep step() const { return step_; }
  std::size_t called() const { return called_; }
  std::size_t cards() const { return cards_; }
  // The number the countdown shows at its step (3, 2, 1 in three steps; 3 in one).
  int CountdownShown() const;
  bool held() const { return held_; }
  // When the step is due, on the game's time (while held: were it let go at `now`).
  double DueAt(double now) const { return held_ ? now + left_ : dueAt_; }
  // Seconds from `now` until the step is due, never below 0.
  double WaitFrom(double now) const;

  // The step due was done at `now`; returns the wait before the next (0: it is due at once).
  // `addedSeconds` lengthen that wait: the verse said with a card, before its time counts.
  double Done(double now, float addedSeconds = 0);

  // Holds the step due: what is left of its wait is kept.
  void Hold(double now);
  // Lets it go on: returns the wait that was left, now counted from `now`.
  double LetGo(double now);

  float timeBetweenCards() const { return t_; }
  // A new time between cards: the card due next comes as much sooner or later as a card's
  // interval changed (never before `now`). Returns the new wait from `now`.
  double SetTimeBetweenCards(float t, double now);

 private:
  double Wait(double now, double seconds);
  CallStep AfterACard() const { return called_ < cards_ ? CallStep::kCall : CallStep::kDeckSpent; }

  Shape shape_;
  float t_ = 0;
  std::size_t cards_ = 0;
  std::size_t called_ = 0;
  int countdownDone_ = 0;
  CallStep step_ = CallStep::kOver;  // no round before Begin
  bool held_ = false;
  double dueAt_ = 0;  // while not held
  double left_ = 0;   // while held
};

}  // namespace rules
