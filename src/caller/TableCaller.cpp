/*
 * Runs a round for the table's caller: it shuffles a deck, counts down, then shows and speaks one
 * card after another until the deck is spent. The rules' schedule decides what is due and how long
 * to wait, while the coroutines only wait: Countdown leads to CallNext, which starts WaitThenCall,
 * which leads back to CallNext. Pausing and opening a panel both stop that chain through Stopped,
 * and it goes on when neither holds it. The cards called are one shared list, handed to the
 * record, the board check and the phones.
 */
#include "caller/TableCaller.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "caller/BoardCheck.h"
#include "caller/CallerPhones.h"
#include "platform/engine.h"
#include "platform/fault.h"
#include "rules/CallSchedule.h"
#include "rules/Deck.h"
#include "shell/Catalogue.h"
#include "shell/GameManager.h"
#include "shell/Numbers.h"
#include "shell/PlayOptions.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"

using platform::WaitSeconds;

namespace {

// Only absolute paths are taken from the environment. With XDG_DOCUMENTS_DIR unset and HOME at
// /home/user this gives /home/user/Documents; with neither usable, Documents under the working
// directory.
std::filesystem::path DocumentsFolder() {
  if (const char* docs = std::getenv("XDG_DOCUMENTS_DIR"); docs != nullptr && docs[0] == '/') {
    return docs;
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr && home[0] == '/' ? home : ".") / "Documents";
}

// "3", "2", "1", then a card every interval of the pace, in one wait; the deck's end ends it.
constexpr rules::CallSchedule::Shape kShape{.countdownSteps = 3, .putsAway = false,
                                            .waitsAfterTheDeck = false};

const GameManager& Shell() { return platform::Deref(GameManager::instance, "GameManager.instance"); }

}  // namespace

void TableCaller::Start() {
  sfx = gameObject()->GetComponent<platform::AudioSource>();
  if (phones) {
    phones->onWon = [this](const CallerPhones::Winner& w) { ShowPhoneWinner(w.name, w.board); };
  }
}

float TableCaller::Interval() const { return platform::At(paces, pace_, "paces"); }

// The schedule is given the interval less the put-away time, while ShowPace shows the caller the
// whole interval.
float TableCaller::TimeBetweenCards() const {
  return Interval() - rules::CallSchedule::kPutAwaySeconds;
}

void TableCaller::Open() {
  // The menu's music gives way to the caller's voice, as when a game starts.
  platform::Deref(GameManager::instance, "GameManager.instance").bgm->Stop();
  callerScreen->SetActive(true);
  // A starting pace beyond the list falls back to the last one: with five paces, 9 becomes 4.
  pace_ = std::min(pace, paces.empty() ? 0 : paces.size() - 1);
  NewRound();
}

// The old coroutines stop first, or a wait left from the last round would call a card in this one.
// The deck is cut to its final length before the count and the schedule read its size, and the
// phones are dealt in last, once the round's options and pace are known.
void TableCaller::NewRound() {
  StopAllCoroutines();
  const std::size_t n = Shell().sortedCards.size();
  deck_ = rules::ShuffledIds(n, catalogue::DrawFrom(engine().random()));
  round_ = playOptions ? playOptions->TakeGame() : GameOptions{};
  // A quick round calls the first cards of the shuffle.
  if (round_.quickRound && deck_.size() > static_cast<std::size_t>(GameOptions::kQuickRoundCards)) {
    deck_.resize(GameOptions::kQuickRoundCards);
  }
  called_.clear();
  lastCall_ = {};
  paused_ = held_ = false;
  callerDeckEnd->SetActive(false);
  callerPaused->SetActive(false);
  callerExitPanel->SetActive(false);
  callerCardPanel->SetActive(false);
  callerCardName->SetText("");
  ShowVerse("");
  callerCount->SetMessage(N_("%s de %s"), {"0", std::to_string(deck_.size())});
  if (callerPatternBanner) {
    callerPatternBanner->SetMessage(PatternText(round_.pattern));
    callerPatternBanner->gameObject()->SetActive(true);
  }
  callerPauseLabel->SetMessage(N_("Pausa"));
  callerRepeatButton->SetInteractable(false);
  ShowPace();
  schedule_ = rules::CallSchedule(kShape, TimeBetweenCards());
  schedule_.Begin(time().time(), deck_.size());
  StartCoroutine(Countdown(), "Countdown");
  if (phones) phones->Deal(round_, PaceLevel());
}

// With five paces, positions 0 to 4 give levels 0, 0, 1, 2 and 2.
std::int32_t TableCaller::PaceLevel() const {
  // The paces are the solo game's three with one slower and one faster around them.
  return std::clamp(static_cast<std::int32_t>(pace_) - 1, 0, 2);
}

platform::Routine TableCaller::Countdown() {
  while (schedule_.step() == rules::CallStep::kCountdown) {
    callerCountdown->SetText(std::to_string(schedule_.CountdownShown()));
    callerCountdown->gameObject()->SetActive(true);
    // Done moves the schedule on as well as giving the wait, so it must be called once for each
    // number shown.
    co_await WaitSeconds(schedule_.Done(time().time()));
  }
  callerCountdown->gameObject()->SetActive(false);
  if (callerPatternBanner) callerPatternBanner->gameObject()->SetActive(false);
  CallNext();
}

platform::Routine TableCaller::WaitThenCall(double seconds) {
  co_await WaitSeconds(seconds);
  CallNext();
}

// Before the first card the running wait belongs to Countdown, and a WaitThenCall must not take
// its place; hence the test on called().
bool TableCaller::Waiting() const {
  return schedule_.called() > 0 && (schedule_.step() == rules::CallStep::kCall ||
                                    schedule_.step() == rules::CallStep::kDeckSpent);
}

// Calls the next card and starts the wait for the one after, or closes the round when the deck is
// spent. At the end no new wait is started, so the chain stops there.
void TableCaller::CallNext() {
  const double now = time().time();
  if (schedule_.step() == rules::CallStep::kDeckSpent) {
    schedule_.Done(now);
    callerDeckEnd->SetActive(true);  // "Ya salieron todas", over the last card's name
    callerPaused->SetActive(false);
    callerCardName->SetText("");
    ShowVerse("");
    if (phones) phones->DeckSpent();
    return;
  }
  if (schedule_.step() != rules::CallStep::kCall) return;
  // The cards called are the front of the deck in order, so their number is also the position of
  // the next: after three calls, deck_[3].
  const std::int32_t id = platform::At(deck_, called_.size(), "deck");
  const Card& card =
      platform::Deref(platform::At(Shell().sortedCards, id, "sortedCards").get(), "card record");
  called_.push_back(id);
  if (phones) phones->Call(called_);
  callerCard->SetSprite(card.cardSprite);
  callerCardPanel->SetActive(true);
  animCaller->SetTrigger("ShowCard");
  callerCardName->SetText(verses->NameOf(id));
  ShowVerse(verses->VerseShown(id));
  callerCount->SetMessage(N_("%s de %s"),
                          {std::to_string(called_.size()), std::to_string(deck_.size())});
  callerRepeatButton->SetInteractable(true);
  lastCall_ = verses->CallFor(card);
  sfx->PlayOneShot(lastCall_);
  // With verses on, the pace counts from the end of what was said.
  const double wait = schedule_.Done(now, verses->VerseSeconds(card, *sfx));
  StartCoroutine(WaitThenCall(wait), "WaitThenCall");
}

// Acts only when the round as a whole stops or starts again. If the caller has paused and then
// opens and closes the check, neither step changes anything and the round stays paused.
void TableCaller::Stopped(bool wasStopped) {
  const bool stopped = paused_ || held_;
  if (stopped == wasStopped) return;
  const double now = time().time();
  if (stopped) {
    schedule_.Hold(now);
    StopAllCoroutines();
    return;
  }
  if (schedule_.step() == rules::CallStep::kCountdown) {
    // A countdown stopped counts again from the start.
    schedule_.Begin(now, deck_.size());
    StartCoroutine(Countdown(), "Countdown");
    return;
  }
  // Once the end of the deck has been shown, Waiting() is false and nothing is started again.
  const double left = schedule_.LetGo(now);
  if (Waiting()) StartCoroutine(WaitThenCall(left), "WaitThenCall");
}

void TableCaller::PauseOrGoOn() {
  // Read before the flag flips, since Stopped compares the state before with the state after.
  const bool was = paused_ || held_;
  paused_ = !paused_;
  callerPauseLabel->SetMessage(paused_ ? N_("Seguir") : N_("Pausa"));
  // A spent deck has nothing left to hold: its end says so, not the pause.
  callerPaused->SetActive(paused_ && !callerDeckEnd->activeSelf());
  Stopped(was);
}

// The hold is a flag, not a count: the first SetHeld(false) ends it, however many panels asked for
// it.
void TableCaller::SetHeld(bool held) {
  const bool was = paused_ || held_;
  held_ = held;
  Stopped(was);
}

void TableCaller::ChangePace(int step) {
  if (paces.empty()) return;
  const auto last = static_cast<int>(paces.size()) - 1;
  // The sum is done in signed numbers so that a step down from 0 gives -1 and is clamped to 0,
  // where an unsigned one would wrap.
  const auto next = static_cast<std::size_t>(std::clamp(static_cast<int>(pace_) + step, 0, last));
  if (next == pace_) return;
  pace_ = next;
  ShowPace();
  // The card due next comes as much sooner or later as the pace changed.
  const double wait = schedule_.SetTimeBetweenCards(TimeBetweenCards(), time().time());
  // While the round is stopped only the schedule learns the new pace, and Stopped takes the
  // remaining wait from it later. During the countdown its coroutine is left running.
  if (!paused_ && !held_ && Waiting()) {
    StopAllCoroutines();
    StartCoroutine(WaitThenCall(wait), "WaitThenCall");
  }
}

void TableCaller::ShowVerse(const std::string& verse) {
  callerVerse->SetText(verse);
  callerVersePlate->SetActive(!verse.empty());  // no empty plate without a verse
}

void TableCaller::Slower() { ChangePace(-1); }
void TableCaller::Faster() { ChangePace(+1); }

void TableCaller::ShowPace() {
  callerPace->SetMessage(N_("Una carta cada %s s"), {SecondsText(Interval(), engine().language())});
  callerSlowerButton->SetInteractable(pace_ > 0);
  callerFasterButton->SetInteractable(pace_ + 1 < paces.size());
}

// Plays the last call again without touching the schedule, so the next card comes no later. Before
// the first card there is nothing to play.
void TableCaller::Repeat() {
  if (!lastCall_.empty()) sfx->PlayOneShot(lastCall_);
}

void TableCaller::AskToEnd() {
  callerExitPanel->SetActive(true);
  SetHeld(true);
}

void TableCaller::KeepCalling() {
  callerExitPanel->SetActive(false);
  SetHeld(false);
}

void TableCaller::EndRound() {
  StopAllCoroutines();
  // Back to the menus as after any game: the scene is built anew.
  platform::Deref(GameManager::instance, "GameManager.instance").RestartGame();
}

void TableCaller::PrintBoards() {
  const platform::Engine& e = engine();
  if (!e.printBoards) {
    callerPrintResult->SetMessage(N_("Aquí no se puede imprimir"));
    return;
  }
  const std::filesystem::path folder = DocumentsFolder();
  std::error_code ec;
  // The error code keeps a failure here from throwing; it is not read, and the message shown
  // depends on what printBoards returns, where an empty text means success.
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / kPrintFile;
  const std::string error = e.printBoards(file);
  if (error.empty()) {
    callerPrintResult->SetMessage(N_("Tablas para imprimir en %s"), {file.string()});
  } else {
    callerPrintResult->SetMessage(N_("No se pudo imprimir: %s"), {error});
  }
}

void TableCaller::OpenRecord() {
  SetHeld(true);
  record->Open(called_, [this] { SetHeld(false); });
}

// The hold keeps the list from growing while a board is judged, and the callback lets the calls go
// on once the check closes.
void TableCaller::OpenCheck() {
  SetHeld(true);
  check->Open(called_, round_.pattern, [this] { SetHeld(false); });
}

void TableCaller::OpenPhones() {
  SetHeld(true);
  phones->OpenPanel();
}

void TableCaller::ClosePhones() {
  // Without this test, a call with the panel already closed would end a hold that another panel
  // had set.
  if (!phones->panelOpen()) return;
  phones->ClosePanel();
  SetHeld(false);
}

// There is no SetHeld(false) here: NewRound clears the hold itself, and letting go first would set
// the old round going again.
void TableCaller::StartWithPhones() {
  phones->ClosePanel();
  NewRound();
}

// The panel is closed directly, not through ClosePhones, which would let the calls go on just
// before they are held again. A `board` of -1 means only the name is shown.
void TableCaller::ShowPhoneWinner(const std::string& name, std::int32_t board) {
  // Over whatever was open: the phones' panel goes, and the check shows the winner's board.
  if (phones && phones->panelOpen()) phones->ClosePanel();
  SetHeld(true);
  check->ShowWinner(called_, round_.pattern, board, name, [this] { SetHeld(false); });
}
