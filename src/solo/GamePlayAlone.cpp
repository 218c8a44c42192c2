/*
 * Runs a solo game from the dealt board to the win or lose panel. StartGame sets up schedule_ and
 * starts StartGameRoutine, which waits out the countdown and hands over to ShowCardSequence; that
 * calls one card, then starts itself again until the schedule says the deck is spent. Alongside
 * it, Update recomputes the counter, claim button, figure and hints from the bean toggles each
 * frame once gameStarted is set. The two sides meet in calls, which the caller fills and both the
 * hints and CheckLoteria read. SetBoard must come before a claim, since the judge needs
 * boardCards.
 */
#include "solo/GamePlayAlone.h"

#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/fault.h"
#include "rules/Deck.h"
#include "rules/Judge.h"
#include "rules/Pattern.h"
#include "shell/GameManager.h"
#include "shell/PlayOptions.h"
#include "shell/Verses.h"
#include "solo/CountdownDisplay.h"

using platform::At;
using platform::WaitWhile;
using platform::WaitSeconds;

GameManager& GamePlayAlone::Shell() {
  return platform::Deref(GameManager::instance, "GameManager.instance");
}

void GamePlayAlone::Start() {
  sfx = gameObject()->GetComponent<platform::AudioSource>();
  calls.clear();
  // The array starts out as zeros, which ShowHints would read as a time already noted; -1 means
  // the cell is not waiting.
  unmarkedSince_.fill(-1);
}

void GamePlayAlone::Update() {
  if (gameStarted) CheckBeans();
}

void GamePlayAlone::SetBoard(std::int32_t boardID) {
  boardDealt = boardID;
  const Board& b = platform::Deref(At(Shell().boards, boardID, "boards").get(), "board record");
  backgroundBoard->SetSprite(b.boardBackground);
  board->SetSprite(b.boardSprite);
  boardCards = b.ids;
  // Titles count from one: the record with id 0 is shown as 1.
  boardTitle->SetMessage(kBoardTitle, {std::to_string(b.id + 1)});
}

void GamePlayAlone::SetTimeBetweenCards(float timeCards) { timeBetweenCards = timeCards; }

void GamePlayAlone::StartGame() {
  ClearBeanPlaces();
  callCount = 0;
  calls.clear();
  schedule_ = rules::CallSchedule(rules::CallSchedule::Shape{}, timeBetweenCards);
  // Begin comes before the routine starts, because the routine's first act is to ask schedule_ for
  // a wait.
  schedule_.Begin(time().time(), DeckLength());
  StartCoroutine(StartGameRoutine(), "StartGameRoutine");
  if (countdown) countdown->Begin();
  ShowPatternBanner(true);
}

std::size_t GamePlayAlone::DeckLength() const {
  const std::size_t deck = Shell().cards.size();
  if (!options.quickRound) return deck;
  // A deck shorter than a quick round is used whole, so the schedule is not given more cards than
  // the shell holds.
  return std::min(deck, static_cast<std::size_t>(GameOptions::kQuickRoundCards));
}

void GamePlayAlone::ShowPatternBanner(bool shown) {
  if (!patternBanner) return;
  patternBanner->SetMessage(PatternText(options.pattern));
  patternBanner->gameObject()->SetActive(shown && options.pattern != rules::Pattern::kFull);
}

void GamePlayAlone::ClearBeanPlaces() {
  for (std::size_t i = 0; i < beansToggles.size(); ++i) {
    beansToggles[i]->SetInteractable(true);
    beansToggles[i]->SetIsOn(false);
  }
  unmarkedSince_.fill(-1);
  // Empty sets are passed rather than CalledCells(), because StartGame clears calls only after
  // this has run.
  ShowPattern(rules::Cells::None());
  ShowHints(rules::Cells::None(), rules::Cells::None());
}

// Moves the schedule on by one step, so the routines call it once for each step they finish, in
// order. The pace is refreshed first, so a changed timeBetweenCards already counts in the wait
// returned.
double GamePlayAlone::StepDone(float addedSeconds) {
  const double now = time().time();
  schedule_.SetTimeBetweenCards(timeBetweenCards, now);
  return schedule_.Done(now, addedSeconds);
}

platform::Routine GamePlayAlone::StartGameRoutine() {
  co_await WaitSeconds(StepDone());  // the countdown
  ClearBeanPlaces();  // beans placed during the countdown go
  ShowPatternBanner(false);
  gameStarted = true;
  StartCoroutine(ShowCardSequence(), "ShowCardSequence");
}

platform::Routine GamePlayAlone::ShowCardSequence() {
  // 1. The deck is spent: the game is lost once the last wait is over.
  if (schedule_.step() == rules::CallStep::kDeckSpent) {
    co_await WaitSeconds(StepDone());
    losePanel->SetActive(true);
    Shell().currentState = GameState::ENDGAME;
    StopAllCoroutines();
    co_return;
  }

  // 2. Reveal the next card, even while the exit menu is open.
  const Card& next =
      platform::Deref(At(Shell().cards, callCount, "cards").get(), "card record");
  card->SetSprite(next.cardSprite);
  // Recorded before the card is animated, so a claim made while the exit menu holds the card back
  // already counts it.
  calls.push_back(next.id);
  sfx->PlayOneShot(verses ? verses->CallFor(next) : engine().Spoken(next.cardSound));
  if (verses) cardVerse->SetText(verses->VerseShown(next.id));
  ++callCount;
  cardPanel->SetActive(true);
  // The returned wait is dropped, but the call is still needed to move the schedule past this
  // step.
  StepDone();  // called: it comes up at once

  // 3-4. Held by the exit menu, then shown for half the interval, which with verses on starts
  // when the verse has been said.
  co_await WaitWhile([this] { return paused; });
  // The hold is tested only here and before the hide: a menu opened during a wait lets that wait
  // run out, and the card stops at the next test.
  animCard->SetTrigger("ShowCard");
  const float verseSeconds = verses ? verses->VerseSeconds(next, *sfx) : 0;
  co_await WaitSeconds(StepDone(verseSeconds));

  // 5-6. Held again, then put away.
  co_await WaitWhile([this] { return paused; });
  animCard->SetTrigger("HideCard");
  // Without verses or holds, a timeBetweenCards of 4 gives 2 s shown, 1.5 s here and 2 s hidden,
  // so calls come 5.5 s apart.
  co_await WaitSeconds(StepDone());

  // 7-8. Hidden for the other half, then the next call.
  cardPanel->SetActive(false);
  co_await WaitSeconds(StepDone());
  StartCoroutine(ShowCardSequence(), "ShowCardSequence");
}

void GamePlayAlone::ShowCard() { StartCoroutine(ShowCardSequence(), "ShowCardSequence"); }

void GamePlayAlone::ExitGame() {
  paused = true;
  exitPanel->SetActive(true);
}

void GamePlayAlone::OpenRecord() { paused = true; }

void GamePlayAlone::CloseRecord() { paused = false; }

void GamePlayAlone::HidePanel() { StartCoroutine(HideExitMenu(), "HideExitMenu"); }

platform::Routine GamePlayAlone::HideExitMenu() {
  animExit->SetTrigger("HideExitMenu");
  // The panel stays active while its closing animation plays, and the caller stays held until it
  // has gone.
  co_await WaitSeconds(1);
  exitPanel->SetActive(false);
  paused = false;
}

void GamePlayAlone::CheckBeans() {
  const rules::Cells called = CalledCells();
  // Done before the counting, so the counter and the button take in the new beans in the same
  // frame.
  if (options.autoBeans) PlaceCalledBeans(called);
  std::size_t count = 0;
  for (std::size_t i = 0; i < beansToggles.size(); ++i) {
    if (beansToggles[i]->isOn()) ++count;
  }
  // The counter pictures with the lowest indexes go out first.
  for (std::size_t j = 0; j < beansCounter.size(); ++j) {
    // With 3 beans down, pictures 0 to 2 are off and those from 3 up stay on.
    beansCounter[j]->SetEnabled(j >= count);
  }
  // The claim comes up once the beans cover the pattern: every place for the full board.
  const rules::Cells beans = BeanCells();
  const bool covered = options.pattern == rules::Pattern::kFull
                           ? count == beansToggles.size()
                           : rules::Covers(options.pattern, beans);
  // Only the beans are weighed here, not the calls: beans on uncalled cards can bring the button
  // up, and CheckLoteria then judges by the calls alone.
  loteriaButton->gameObject()->SetActive(covered);
  ShowPattern(beans);
  ShowHints(beans, called);
}

rules::Cells GamePlayAlone::BeanCells() const {
  rules::Cells beans;
  for (std::size_t i = 0; i < beansToggles.size() && i < rules::Cells::kCount; ++i) {
    if (beansToggles[i]->isOn()) beans = beans.With(static_cast<int>(i));
  }
  return beans;
}

rules::Cells GamePlayAlone::CalledCells() const {
  // Before a board is set nothing counts as called, so no bean is placed and no hint starts.
  if (!boardCards) return rules::Cells::None();
  return rules::CalledCells(*boardCards, calls);
}

void GamePlayAlone::PlaceCalledBeans(rules::Cells called) {
  for (std::size_t i = 0; i < beansToggles.size() && i < rules::Cells::kCount; ++i) {
    // Beans are only added: one the player lifts from a called card returns at the next check, and
    // one on an uncalled card is left alone.
    if (called.Has(static_cast<int>(i)) && !beansToggles[i]->isOn()) beansToggles[i]->SetIsOn(true);
  }
}

void GamePlayAlone::ShowPattern(rules::Cells beans) {
  const bool drawn = options.pattern != rules::Pattern::kFull;
  const rules::Cells figure = rules::NearestFigure(options.pattern, beans);
  for (std::size_t i = 0; i < patternCells.size(); ++i) {
    patternCells[i]->SetEnabled(drawn && !figure.Has(static_cast<int>(i)));
  }
}

void GamePlayAlone::ShowHints(rules::Cells beans, rules::Cells called) {
  const double now = time().time();
  for (std::size_t i = 0; i < unmarkedSince_.size(); ++i) {
    const int cell = static_cast<int>(i);
    const bool waiting = options.hint && called.Has(cell) && !beans.Has(cell);
    if (!waiting) {
      // Placing a bean forgets the time, so lifting it again starts the full hint delay afresh.
      unmarkedSince_[i] = -1;
    } else if (unmarkedSince_[i] < 0) {
      unmarkedSince_[i] = now;
    }
    if (i < hintGlows.size()) {
      // A cell first seen waiting at 20 s glows from 20 + kHintSeconds; there may be fewer glows
      // than cells.
      hintGlows[i]->SetEnabled(waiting && now - unmarkedSince_[i] >= GameOptions::kHintSeconds);
    }
  }
}

std::int64_t GamePlayAlone::NextDeadlineMicros() const {
  std::int64_t next = platform::Clock::kNever;
  if (!gameStarted || !options.hint) return next;
  const double now = time().time();
  for (double since : unmarkedSince_) {
    // Cells already glowing are skipped, as their past deadline would keep waking a sleeping loop
    // for nothing.
    if (since < 0 || now - since >= GameOptions::kHintSeconds) continue;
    next = std::min(next, platform::Clock::ToMicros(since + GameOptions::kHintSeconds));
  }
  return next;
}

bool GamePlayAlone::WasCalled(std::int32_t id) const {
  return std::find(calls.begin(), calls.end(), id) != calls.end();
}

bool GamePlayAlone::BoardIsCalled() const {
  return rules::Wins(platform::Deref(boardCards.get(), "boardCards"), calls, options.pattern);
}

void GamePlayAlone::CheckLoteria() {
  // Won when every card of the pattern's cells has been called, the one on screen included.
  if (!BoardIsCalled()) {
    // A wrong claim ends the game at once: the caller's routine is stopped, so no further card can
    // come up behind the panel.
    StopAllCoroutines();
    losePanel->SetActive(true);
    Shell().currentState = GameState::ENDGAME;
    return;
  }
  StopAllCoroutines();
  winPanel->SetActive(true);
  const int pick = engine().random().Range(0, static_cast<int>(winAudios.size()));
  sfx->PlayOneShot(engine().Spoken(At(winAudios, pick, "winAudios")));
  Shell().currentState = GameState::ENDGAME;
}
