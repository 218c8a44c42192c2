#pragma once
// The whole call record of a round: every card called so far, in call order, or as the grid of
// all the deck's cards in catalogue order with the called ones lit. The caller screen opens it,
// and so does a tap on the strip of called cards in a solo or group game. While it is open it
// follows the record it was opened on, so a card called meanwhile shows up at once.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ref.h"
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

  // Opens the panel on `called` (it must outlive the panel's being open), in call order;
  // `whenClosed` runs when the panel closes (the opener lets its caller go on).
  void Open(const std::vector<std::int32_t>& called, std::function<void()> whenClosed = {});
  void ShowOrder();
  void ShowGrid();
  void Close();
  bool open() const;

  void Update() override;

 private:
  void Fill();
  const std::vector<std::int32_t>* called_ = nullptr;
  std::function<void()> whenClosed_;
  std::size_t shown_ = 0;  // how many calls the panel shows
};
