#include "caller/TableCaller.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "caller/BoardCheck.h"
#include "platform/engine.h"
#include "platform/fault.h"
#include "shell/GameManager.h"
#include "shell/SpanishNumbers.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"

using platform::WaitSeconds;

namespace {

std::filesystem::path DocumentsFolder() {
  if (const char* docs = std::getenv("XDG_DOCUMENTS_DIR"); docs != nullptr && docs[0] == '/') {
    return docs;
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr && home[0] == '/' ? home : ".") / "Documents";
}

const GameManager& Shell() { return platform::Deref(GameManager::instance, "GameManager.instance"); }

}  // namespace

void TableCaller::Start() { sfx = gameObject()->GetComponent<platform::AudioSource>(); }

float TableCaller::Interval() const { return platform::At(paces, pace_, "paces"); }

void TableCaller::Open() {
  // The menu's music gives way to the caller's voice, as when a game starts.
  platform::Deref(GameManager::instance, "GameManager.instance").bgm->Stop();
  callerScreen->SetActive(true);
  pace_ = std::min(pace, paces.empty() ? 0 : paces.size() - 1);
  NewRound();
}

void TableCaller::NewRound() {
  StopAllCoroutines();
  const std::size_t n = Shell().sortedCards.size();
  deck_.resize(n);
  for (std::size_t i = 0; i < n; ++i) deck_[i] = static_cast<std::int32_t>(i);
  // Fisher-Yates: the k-th of n draws from [k, n).
  platform::RandomSource& random = engine().random();
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const auto a = static_cast<std::size_t>(
        random.Range(static_cast<int>(k), static_cast<int>(n)));
    std::swap(deck_[k], deck_[a]);
  }
  called_.clear();
  lastCall_ = {};
  paused_ = held_ = waiting_ = false;
  callerDeckEnd->SetActive(false);
  callerExitPanel->SetActive(false);
  callerCardPanel->SetActive(false);
  callerCardName->SetText("");
  callerVerse->SetText("");
  callerCount->SetText("0 de " + std::to_string(n));
  callerPauseLabel->SetText("Pausa");
  callerRepeatButton->SetInteractable(false);
  ShowPace();
  counting_ = true;
  StartCoroutine(Countdown(), "Countdown");
}

platform::Routine TableCaller::Countdown() {
  for (const char* n : {"3", "2", "1"}) {
    callerCountdown->SetText(n);
    callerCountdown->gameObject()->SetActive(true);
    co_await WaitSeconds(1);
  }
  callerCountdown->gameObject()->SetActive(false);
  counting_ = false;
  CallNext();
}

platform::Routine TableCaller::WaitThenCall(double seconds) {
  co_await WaitSeconds(seconds);
  waiting_ = false;
  CallNext();
}

void TableCaller::Schedule(double seconds) {
  seconds = std::max(0.0, seconds);
  nextAt_ = time().time() + seconds;
  waiting_ = true;
  StartCoroutine(WaitThenCall(seconds), "WaitThenCall");
}

void TableCaller::CallNext() {
  if (called_.size() >= deck_.size()) {
    callerDeckEnd->SetActive(true);  // "Ya salieron todas"
    return;
  }
  const std::int32_t id = deck_[called_.size()];
  const Card& card =
      platform::Deref(platform::At(Shell().sortedCards, id, "sortedCards").get(), "card record");
  called_.push_back(id);
  callerCard->SetSprite(card.cardSprite);
  callerCardPanel->SetActive(true);
  animCaller->SetTrigger("ShowCard");
  callerCardName->SetText(verses->NameOf(id));
  callerVerse->SetText(verses->VerseShown(id));
  callerCount->SetText(std::to_string(called_.size()) + " de " + std::to_string(deck_.size()));
  callerRepeatButton->SetInteractable(true);
  lastCall_ = verses->CallFor(card);
  sfx->PlayOneShot(lastCall_);
  // With verses on, the pace counts from the end of what was said.
  Schedule(verses->VerseSeconds(card, *sfx) + Interval());
}

void TableCaller::Stopped(bool wasStopped) {
  const bool stopped = paused_ || held_;
  if (stopped == wasStopped) return;
  if (stopped) {
    left_ = waiting_ ? std::max(0.0, nextAt_ - time().time()) : 0;
    StopAllCoroutines();
  } else if (counting_) {
    StartCoroutine(Countdown(), "Countdown");
  } else if (waiting_) {
    Schedule(left_);
  }
}

void TableCaller::PauseOrGoOn() {
  const bool was = paused_ || held_;
  paused_ = !paused_;
  callerPauseLabel->SetText(paused_ ? "Seguir" : "Pausa");
  Stopped(was);
}

void TableCaller::SetHeld(bool held) {
  const bool was = paused_ || held_;
  held_ = held;
  Stopped(was);
}

void TableCaller::ChangePace(int step) {
  if (paces.empty()) return;
  const auto last = static_cast<int>(paces.size()) - 1;
  const auto next = static_cast<std::size_t>(std::clamp(static_cast<int>(pace_) + step, 0, last));
  if (next == pace_) return;
  const double change = static_cast<double>(paces[next]) - static_cast<double>(paces[pace_]);
  pace_ = next;
  ShowPace();
  // The card due next comes as much sooner or later as the pace changed.
  if (paused_ || held_) {
    left_ = std::max(0.0, left_ + change);
  } else if (waiting_) {
    StopAllCoroutines();
    Schedule(nextAt_ + change - time().time());
  }
}

void TableCaller::Slower() { ChangePace(-1); }
void TableCaller::Faster() { ChangePace(+1); }

void TableCaller::ShowPace() {
  callerPace->SetText("Una carta cada " + SpanishSeconds(Interval()) + " s");
  callerSlowerButton->SetInteractable(pace_ > 0);
  callerFasterButton->SetInteractable(pace_ + 1 < paces.size());
}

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
    callerPrintResult->SetText("Aquí no se puede imprimir");
    return;
  }
  const std::filesystem::path folder = DocumentsFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / kPrintFile;
  const std::string error = e.printBoards(file);
  callerPrintResult->SetText(error.empty() ? "Tablas para imprimir en " + file.string()
                                           : "No se pudo imprimir: " + error);
}

void TableCaller::OpenRecord() {
  SetHeld(true);
  record->Open(called_, [this] { SetHeld(false); });
}

void TableCaller::OpenCheck() {
  SetHeld(true);
  check->Open(called_, [this] { SetHeld(false); });
}
