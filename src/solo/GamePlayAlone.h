#pragma once
// The solo game controller: the app is the caller. It puts a board in play, calls the cards of
// the shell's shuffled deck one at a time (picture, sound, animation) at the pace the difficulty
// sets, lets the player hold the caller through the exit menu, keeps the bean counter and the
// Loteria button in step with the beans, judges the claim, and ends the game with the win or
// the lose panel. The group controller derives from it and overrides the three virtual
// operations.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/animator.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/widgets.h"
#include "rules/CallSchedule.h"
#include "rules/Pattern.h"
#include "shell/Card.h"
#include "shell/GameController.h"

class GameManager;
class CountdownDisplay;
class VerseSetting;

class GamePlayAlone : public GameController {
 public:
  platform::Ref<platform::Animator> animCard{"animCard"};
  platform::Ref<platform::Animator> animExit{"animExit"};
  std::vector<platform::AudioClip> winAudios;
  platform::Ref<platform::Image> backgroundBoard{"backgroundBoard"};
  platform::Ref<platform::Image> board{"board"};
  platform::Ref<platform::Text> boardTitle{"boardTitle"};
  platform::RefArray<platform::Toggle> beansToggles{"beansToggles"};
  platform::RefArray<platform::Image> beansCounter{"beansCounter"};
  platform::Ref<platform::Button> loteriaButton{"loteriaButton"};
  platform::Ref<platform::Image> card{"card"};
  platform::Ref<platform::GameObject> cardPanel{"cardPanel"};
  platform::Ref<platform::GameObject> winPanel{"winPanel"};
  platform::Ref<platform::GameObject> losePanel{"losePanel"};
  platform::Ref<platform::GameObject> exitPanel{"exitPanel"};
  // "Con versos": the call says the card's verse, shown under the card, before its name.
  platform::Ref<VerseSetting> verses{"verses"};
  platform::Ref<platform::Text> cardVerse{"cardVerse"};
  // The "3", "2", "1" over the board before the first card, if the scene has one.
  platform::Ref<CountdownDisplay> countdown{"countdown"};
  // Under the beans, one a cell: the pattern's figure, drawn by dimming the cells outside it
  // (none for the full board), and the "¡La tienes!" glow of a called card still without a bean. The pattern's name comes
  // up large over the board for the countdown.
  platform::RefArray<platform::Image> patternCells{"patternCells"};
  platform::RefArray<platform::Image> hintGlows{"hintGlows"};
  platform::Ref<platform::Text> patternBanner{"patternBanner"};

 protected:
  // The index last passed to SetBoard; read by nothing.
  std::int32_t boardDealt = -1;
  // The card ids printed on the board in play: the board record's own array.
  std::shared_ptr<const CardIds> boardCards;

 public:
  // Seconds between cards; the shell writes it from the difficulty table before StartGame.
  float timeBetweenCards = 0;
  // A called card is put away for this long between its showing and its hiding, so one call
  // follows another every timeBetweenCards + kPutAwaySeconds (CallInterval): the pace of the
  // calls, rules/CallSchedule.h.
  static constexpr float kPutAwaySeconds = rules::CallSchedule::kPutAwaySeconds;
  static float CallInterval(float timeBetweenCards) {
    return rules::CallSchedule::CallInterval(timeBetweenCards);
  }

 protected:
  bool gameStarted = false;
  // The ids of the cards called in this game, in call order.
  std::vector<std::int32_t> calls;
  platform::Ref<platform::AudioSource> sfx{"sfx"};
  // Cards the solo caller called in this game: also the deck index of the next card.
  std::int32_t callCount = 0;

 public:
  void SetBoard(std::int32_t boardID) override;
  void StartGame() override;
  void CheckLoteria() override;

  void SetTimeBetweenCards(float timeCards) override;
  void ShowCard();
  void ExitGame() override;
  void HidePanel() override;
  // The call record opened from the strip of called cards holds the caller as the exit menu
  // does, and lets it go on the moment it closes.
  void OpenRecord();
  void CloseRecord();

  void Start() override;
  void Update() override;
  // With the hint on, when the next glow is due (a loop that sleeps between frames wakes for it).
  std::int64_t NextDeadlineMicros() const override;

  // What the screen shows of the call record (the strip of called cards reads it).
  const std::vector<std::int32_t>& calledCards() const override { return calls; }
  bool started() const override { return gameStarted; }

 protected:
  platform::Routine StartGameRoutine();
  platform::Routine ShowCardSequence();
  platform::Routine HideExitMenu();

  // The shell, reached through its instance.
  static GameManager& Shell();

  // Every bean place usable and empty.
  void ClearBeanPlaces();
  // The cards of this game's deck: the shell's whole deck, or a quick round's.
  std::size_t DeckLength() const;
  // The pattern's name over the board while the countdown runs (none for the full board).
  void ShowPatternBanner(bool shown);
  bool WasCalled(std::int32_t id) const;
  // The claim of the board in play, against the cards called in this game (the judge, rules/Judge.h).
  bool BoardIsCalled() const;

  // The step of the call schedule due now is done; returns the wait before the next. The time
  // between cards is taken as it is then, as the shell last set it.
  double StepDone(float addedSeconds = 0);

  // The caller's pace. Solo: the countdown, then a card shown for t/2, put away in 1.5 s and
  // gone for t/2; a wait of t after the deck before the game is lost. The group controller's
  // host calls its deck on it too, in a shape of its own.
  rules::CallSchedule schedule_;

 private:
  friend struct GamePlayAlonePeer;  // tests read the private state

  void CheckBeans();
  // The cells holding a bean, toggle i on cell i.
  rules::Cells BeanCells() const;
  // The cells whose cards were called.
  rules::Cells CalledCells() const;
  // Every called card of the board gets its bean.
  void PlaceCalledBeans(rules::Cells called);
  void ShowPattern(rules::Cells beans);
  void ShowHints(rules::Cells beans, rules::Cells called);

  bool paused = false;
  // Since when each cell's card has been called with no bean on it; -1 while not so.
  std::array<double, rules::Cells::kCount> unmarkedSince_{};
};
