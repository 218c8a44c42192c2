/*
 * Redraws the strip each frame from the record of the controller in play, keeping no state of its
 * own, and leaves the strip untouched until that game has started.
 */
#include "solo/CalledCardsStrip.h"

#include "platform/fault.h"
#include "shell/GameManager.h"

void CalledCardsStrip::Update() {
  const GameManager& shell = platform::Deref(GameManager::instance, "GameManager.instance");
  const GameController& playing = shell.InPlay();
  if (!playing.started()) return;
  const std::vector<std::int32_t>& called = playing.calledCards();
  const std::size_t onScreen = cardPanel->activeSelf() && !called.empty() ? 1 : 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::size_t back = onScreen + i;  // 0 is the newest call
    const bool shown = back < called.size();
    if (shown) {
      // With 5 calls and the panel up, place 0 has back 1 and takes called[3], the call before the
      // one on screen.
      const std::int32_t id = called[called.size() - 1 - back];
      const CardRef& c = platform::At(shell.sortedCards, id, "sortedCards");
      pictures[i]->SetSprite(platform::Deref(c.get(), "card record").cardSprite);
    }
    pictures[i]->gameObject()->SetActive(shown);
  }
  title->SetActive(called.size() > onScreen);
}
