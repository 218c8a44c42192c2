#pragma once
// "Cantar para la mesa": the game as the caller for a table that plays on printed boards. It
// shuffles a deck of its own (the shell's lists stay as they are), counts down "3", "2", "1",
// then shows and says one card after another, as large as the screen allows, with its name,
// its count ("23 de 54") and, with verses on, its verse. The caller can pause and go on, call
// slower or faster (the solo game's three paces and one more at each end), say the last card
// again, look at the record, check a printed board, and end the round after being asked. The
// deck's end says so and offers a new round.
//
// Timing (rules/CallSchedule.h): a card follows the one before after the pace's call interval
// (the solo game's), which with verses on starts when the verse has been said. A pause, the
// record and the check hold the next card; what was left of the wait is kept and runs on when
// they are done, so a held caller has no routine waiting and its screen is still.
#include <cstdint>
#include <vector>

#include "platform/animator.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/widgets.h"
#include "rules/CallSchedule.h"
#include "shell/GameController.h"

class BoardCheck;
class CallRecord;
class CallerPhones;
class PlayOptions;
class VerseSetting;

class TableCaller : public platform::Component {
 public:
  platform::Ref<platform::GameObject> callerScreen{"callerScreen"};
  platform::Ref<platform::GameObject> callerCardPanel{"callerCardPanel"};
  platform::Ref<platform::Animator> animCaller{"animCaller"};
  platform::Ref<platform::Image> callerCard{"callerCard"};
  platform::Ref<platform::Text> callerCardName{"callerCardName"};
  platform::Ref<platform::Text> callerVerse{"callerVerse"};
  platform::Ref<platform::GameObject> callerVersePlate{"callerVersePlate"};
  platform::Ref<platform::Text> callerCount{"callerCount"};
  platform::Ref<platform::Text> callerPace{"callerPace"};
  platform::Ref<platform::Text> callerCountdown{"callerCountdown"};
  platform::Ref<platform::Text> callerPauseLabel{"callerPauseButton.label"};
  platform::Ref<platform::Button> callerSlowerButton{"callerSlowerButton"};
  platform::Ref<platform::Button> callerFasterButton{"callerFasterButton"};
  platform::Ref<platform::Button> callerRepeatButton{"callerRepeatButton"};
  platform::Ref<platform::GameObject> callerDeckEnd{"callerDeckEnd"};
  // "En pausa", shown over the card while the pause button holds the round.
  platform::Ref<platform::GameObject> callerPaused{"callerPaused"};
  platform::Ref<platform::GameObject> callerExitPanel{"callerExitPanel"};
  platform::Ref<platform::Text> callerPrintResult{"callerPrintResult"};
  platform::Ref<CallRecord> record{"record"};
  platform::Ref<BoardCheck> check{"check"};
  // The phones at the table ("Tablas en los teléfonos"): dealt at each round's start, sent each
  // call; a phone's good claim is shown as a checked board's win is, and holds the round.
  platform::Ref<CallerPhones> phones{"phones"};
  platform::Ref<VerseSetting> verses{"verses"};
  platform::Ref<platform::AudioSource> sfx{"sfx"};  // on the caller's own object
  // The pattern the round is won with (the check judges by it) and the quick round; chosen on
  // the deck's end for the next round. Its name comes up large before the countdown.
  platform::Ref<PlayOptions> playOptions{"playOptions"};
  platform::Ref<platform::Text> callerPatternBanner{"callerPatternBanner"};

  // Seconds from one card to the next at each pace, slowest first (the solo game's time
  // between cards plus the time it puts a card away). The scene sets them.
  std::vector<float> paces;
  std::size_t pace = 0;  // the pace a round starts at

  void Start() override;

  // Bound to the play-mode screen's "Cantar para la mesa": the caller screen and a new round.
  void Open();
  // A new round: a freshly shuffled deck, nothing called, the countdown.
  void NewRound();
  // Space: pause, or go on.
  void PauseOrGoOn();
  void Slower();
  void Faster();
  // R: the last card said again (and its verse, with verses on).
  void Repeat();
  // Escape: asks first; the caller waits while asked.
  void AskToEnd();
  void KeepCalling();
  void EndRound();
  void OpenRecord();
  void OpenCheck();
  // "Tablas en los teléfonos": the phones' table opens (once) and its panel holds the round.
  void OpenPhones();
  // The panel's "Seguir": the round goes on; phones that joined play from the next round.
  void ClosePhones();
  // The panel's "Comenzar": a new round, every phone seated now dealt a board.
  void StartWithPhones();
  // The boards to print, written into the documents folder ($XDG_DOCUMENTS_DIR, else
  // ~/Documents) by the engine's printer; the screen says where, or why not.
  void PrintBoards();
  static constexpr const char* kPrintFile = "loteria-tablas.pdf";

  const std::vector<std::int32_t>& calledCards() const { return called_; }
  // How the round in progress is won.
  const GameOptions& round() const { return round_; }
  bool paused() const { return paused_; }
  bool held() const { return held_; }
  std::size_t currentPace() const { return pace_; }
  float Interval() const;

 private:
  friend struct TableCallerPeer;  // tests read the schedule

  platform::Routine Countdown();
  platform::Routine WaitThenCall(double seconds);
  void CallNext();
  // A card's wait is running (or held): the next card, or the deck's end, is due.
  bool Waiting() const;
  // The pace's time between cards: its interval less the put-away time it counts in.
  float TimeBetweenCards() const;
  // Holds the next call (held by a panel) or lets it go on; paused and held add up.
  void SetHeld(bool held);
  void Stopped(bool wasStopped);
  void ChangePace(int step);
  void ShowPace();
  void ShowVerse(const std::string& verse);
  // A phone's claim was good: its name and board, as a checked win, and the round held.
  void ShowPhoneWinner(const std::string& name, std::int32_t board);
  // The solo game's level nearest the pace (0 to 2), which the phones are told.
  std::int32_t PaceLevel() const;

  GameOptions round_;
  std::vector<std::int32_t> deck_;
  std::vector<std::int32_t> called_;
  platform::AudioClip lastCall_;
  bool paused_ = false;
  bool held_ = false;
  std::size_t pace_ = 0;
  // The countdown, the cards' waits, and what was left of a wait while stopped.
  rules::CallSchedule schedule_;
};
