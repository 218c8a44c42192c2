#include "solo/GamePlayAlone.h"

#include <algorithm>
#include <string>

#include "platform/engine.h"
#include "platform/fault.h"
#include "rules/Deck.h"
#include "rules/Judge.h"
#include "shell/GameManager.h"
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
  boardTitle->SetMessage(kBoardTitle, {std::to_string(b.id + 1)});
}

void GamePlayAlone::SetTimeBetweenCards(float timeCards) { timeBetweenCards = timeCards; }

void GamePlayAlone::StartGame() {
  ClearBeanPlaces();
  callCount = 0;
  calls.clear();
  schedule_ = rules::CallSchedule(rules::CallSchedule::Shape{}, timeBetweenCards);
  schedule_.Begin(time().time(), Shell().cards.size());
  StartCoroutine(StartGameRoutine(), "StartGameRoutine");
  if (countdown) countdown->Begin();
}

void GamePlayAlone::ClearBeanPlaces() {
  for (std::size_t i = 0; i < beansToggles.size(); ++i) {
    beansToggles[i]->SetInteractable(true);
    beansToggles[i]->SetIsOn(false);
  }
}

double GamePlayAlone::StepDone(float addedSeconds) {
  const double now = time().time();
  schedule_.SetTimeBetweenCards(timeBetweenCards, now);
  return schedule_.Done(now, addedSeconds);
}

platform::Routine GamePlayAlone::StartGameRoutine() {
  co_await WaitSeconds(StepDone());  // the countdown
  ClearBeanPlaces();  // beans placed during the countdown go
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
  calls.push_back(next.id);
  sfx->PlayOneShot(verses ? verses->CallFor(next) : engine().Spoken(next.cardSound));
  if (verses) cardVerse->SetText(verses->VerseShown(next.id));
  ++callCount;
  cardPanel->SetActive(true);
  StepDone();  // called: it comes up at once

  // 3-4. Held by the exit menu, then shown for half the interval, which with verses on starts
  // when the verse has been said.
  co_await WaitWhile([this] { return paused; });
  animCard->SetTrigger("ShowCard");
  const float verseSeconds = verses ? verses->VerseSeconds(next, *sfx) : 0;
  co_await WaitSeconds(StepDone(verseSeconds));

  // 5-6. Held again, then put away.
  co_await WaitWhile([this] { return paused; });
  animCard->SetTrigger("HideCard");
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
  co_await WaitSeconds(1);
  exitPanel->SetActive(false);
  paused = false;
}

void GamePlayAlone::CheckBeans() {
  std::size_t count = 0;
  for (std::size_t i = 0; i < beansToggles.size(); ++i) {
    if (beansToggles[i]->isOn()) ++count;
  }
  // The counter pictures with the lowest indexes go out first.
  for (std::size_t j = 0; j < beansCounter.size(); ++j) {
    beansCounter[j]->SetEnabled(j >= count);
  }
  loteriaButton->gameObject()->SetActive(count == beansToggles.size());
}

bool GamePlayAlone::WasCalled(std::int32_t id) const {
  return std::find(calls.begin(), calls.end(), id) != calls.end();
}

bool GamePlayAlone::BoardIsCalled() const {
  return rules::MissingCards(platform::Deref(boardCards.get(), "boardCards"), calls).empty();
}

void GamePlayAlone::CheckLoteria() {
  // Won when every card printed on the board has been called, the one on screen included.
  if (!BoardIsCalled()) {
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
