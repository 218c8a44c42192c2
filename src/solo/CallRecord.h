#pragma once
// The whole call record of a round: every card called so far, in call order, or as the grid of
// all the deck's cards in catalogue order with the called ones lit. The caller screen opens it,
// and so does a tap on the strip of called cards in a solo or group game. While it is open it
// follows the record it was opened on, so a card called meanwhile shows up at once.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ref.h"
#include "platform/object.h"
#include "platform/widgets.h"

// Runs `then` once and leaves it empty. It is taken out first: what it runs may set it again
// (a panel that closes and is opened anew from its own closing).
inline void RunOnce(std::function<void()>& then) {
  std::function<void()> run = std::move(then);
  then = {};
  if (run) run();
}

class CallRecord : public platform::Component {
 public:
  platform::Ref<platform::GameObject> recordPanel{"recordPanel"};
  platform::Ref<platform::Text> recordCount{"recordCount"};
  platform::Ref<platform::GameObject> recordOrderView{"recordOrderView"};
  platform::Ref<platform::GameObject> recordGridView{"recordGridView"};
  // The places of the call-order view, first call first.
  platform::RefArray<platform::Image> recordOrder{"recordOrder"};
  // The grid, one card a place by catalogue number, each under a shade that is up while the
  // card has not been called ("recordGrid[i].shade").
  platform::RefArray<platform::GameObject> recordGridShade{"recordGrid.shade"};
  // The two tabs: the one shown in its own colour over a mark, the other dimmed.
  platform::Ref<platform::Image> recordOrderTab{"recordOrderButton"};
  platform::Ref<platform::Image> recordGridTab{"recordGridButton"};
  platform::Ref<platform::GameObject> recordTabMark{"recordTabMark"};
  platform::Color selectedTabColour{}, otherTabColour{};
  // "El gritón espera": up while the record holds the caller.
  platform::Ref<platform::GameObject> recordWaits{"recordWaits"};
  // A card's height over its width, and the gap between places: the views lay their cards out
  // as large as the calls shown let them, in the view's own box, which the window's shape sets.
  float cardShape = 1.5f;
  float gap = 8;

  // Opens the panel on `called` (it must outlive the panel's being open), in call order;
  // `whenClosed` runs when the panel closes (the opener lets its caller go on). `callerWaits`:
  // the opener holds its caller while the record is open, and the panel says so.
  void Open(const std::vector<std::int32_t>& called, std::function<void()> whenClosed = {},
            bool callerWaits = true);
  void ShowOrder();
  void ShowGrid();
  void Close();
  bool open() const;

  void Update() override;

 private:
  void Fill();
  void MarkTab(bool order);
  // Lays `count` places of `view` out as large as its box lets them, row by row.
  void LayOut(platform::GameObject& view, std::size_t count, std::size_t places) const;
  platform::Rect laidOutFor_{};
  const std::vector<std::int32_t>* called_ = nullptr;
  std::function<void()> whenClosed_;
  std::size_t shown_ = 0;  // how many calls the panel shows
};
