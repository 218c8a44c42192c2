#pragma once
// The "3", "2", "1" shown over the board while a solo game counts down to its first card. It
// keeps its own time beside the game's countdown and never touches the game's: it shows each
// number for a second and goes.
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/widgets.h"

class CountdownDisplay : public platform::Component {
 public:
  platform::Ref<platform::Text> countdownText{"countdownText"};
  // The plate behind the digits.
  platform::Ref<platform::GameObject> countdownPlate{"countdownPlate"};

  void Begin();

 private:
  platform::Routine Run();
};
