#pragma once
// The strip of the last cards called, beside the card panel, newest first, so that a player
// who looked away can catch up. While the card panel is up, the card it shows is left out of
// the strip; once the panel goes, that card leads the strip. It follows the game controller in
// play (solo play and the group game share the game screen), once its game has started.
#include "platform/ref.h"
#include "platform/widgets.h"
#include "solo/GamePlayAlone.h"

class CalledCardsStrip : public platform::Component {
 public:
  platform::Ref<platform::GameObject> cardPanel{"cardPanel"};
  // Shown while the strip holds a card.
  platform::Ref<platform::GameObject> title{"title"};
  // The strip's places, newest first.
  platform::RefArray<platform::Image> pictures{"calledCards"};

  void Update() override;
};
