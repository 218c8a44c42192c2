/*
 * Runs the digits over the board as a routine, one second each, then hides text and plate.
 */
#include "solo/CountdownDisplay.h"

void CountdownDisplay::Begin() {
  // A countdown still running is stopped first, so two never write the digits at once.
  StopAllCoroutines();
  StartCoroutine(Run(), "Countdown");
}

platform::Routine CountdownDisplay::Run() {
  for (const char* n : {"3", "2", "1"}) {
    countdownText->SetText(n);
    countdownText->gameObject()->SetActive(true);
    countdownPlate->SetActive(true);
    co_await platform::WaitSeconds(1);
  }
  countdownText->gameObject()->SetActive(false);
  countdownPlate->SetActive(false);
}
