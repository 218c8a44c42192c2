#pragma once
// The solo game controller, as the shell sees it: the calling interval it writes and the three
// operations where group play departs from solo play. The caller itself comes with the solo game.
#include <cstdint>

#include "platform/object.h"

class GamePlayAlone : public platform::Component {
 public:
  float timeBetweenCards = 0;

  virtual void SetBoard(std::int32_t boardID) = 0;
  virtual void StartGame() = 0;
  virtual void CheckLoteria() = 0;
};
