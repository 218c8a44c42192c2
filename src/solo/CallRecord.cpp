/*
 * Shows a caller's list of called cards in two views, one in call order and one as a shaded grid,
 * and follows that list while the panel is open. Open keeps a pointer to the list and fills both
 * views; Update fills them again when the number of calls or the size of the box changes. Fill
 * does all the drawing and leaves the sizes to LayOut, so switching tabs just swaps which view is
 * active. Close drops the pointer, then tells the opener.
 */
#include "solo/CallRecord.h"

#include <algorithm>
#include <string>

#include "platform/fault.h"
#include "platform/scene.h"
#include "platform/language.h"
#include "shell/GameManager.h"

void CallRecord::Open(const std::vector<std::int32_t>& called, std::function<void()> whenClosed,
                      bool callerWaits) {
  called_ = &called;
  whenClosed_ = std::move(whenClosed);
  recordWaits->SetActive(callerWaits);
  recordPanel->SetActive(true);
  // The order view is made active before Fill, which marks the tab of whichever view is active.
  ShowOrder();
  Fill();
}

void CallRecord::ShowOrder() {
  recordOrderView->SetActive(true);
  recordGridView->SetActive(false);
  MarkTab(true);
}

void CallRecord::ShowGrid() {
  recordOrderView->SetActive(false);
  recordGridView->SetActive(true);
  MarkTab(false);
}

void CallRecord::MarkTab(bool order) {
  recordOrderTab->color = order ? selectedTabColour : otherTabColour;
  recordGridTab->color = order ? otherTabColour : selectedTabColour;
  const platform::Rect tab = (order ? recordOrderTab : recordGridTab)->gameObject()->rect;
  platform::GameObject& mark = *recordTabMark;
  // The mark is centred on its tab at three fifths of its width: a tab at x 100, 200 wide, gets a
  // mark at 140, 120 wide.
  mark.rect = platform::Rect{tab.x + tab.w * 0.2f, tab.y + tab.h + 8, tab.w * 0.6f, 12};
  mark.scene().Touch();
}

// Sizes the cards for `count` of them but sets the rectangles of up to `places` children. In a box
// of 640 by 480 with gap 8 and shape 1.5, ten cards are about 103 wide in four columns (three
// rows, bound by height), 121.6 in five (two rows, bound by width) and 100 in six, so five columns
// win.
void CallRecord::LayOut(platform::GameObject& view, std::size_t count, std::size_t places) const {
  const platform::Rect box = view.rect;
  // A card as wide as `columns` of them leave room for, in the width and in the height.
  auto width = [&](std::size_t columns) {
    // Rounded up, so a part-filled row has its height; an empty record is sized as one card, which
    // avoids a division by zero rows below.
    const std::size_t rows = (std::max<std::size_t>(count, 1) + columns - 1) / columns;
    const float across = (box.w - gap * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    const float down = (box.h - gap * static_cast<float>(rows - 1)) / static_cast<float>(rows);
    return std::max(0.f, std::min(across, down / cardShape));
  };
  // The number of columns (three at least) that gives the largest cards.
  std::size_t columns = std::min<std::size_t>(3, std::max<std::size_t>(places, 1));
  for (std::size_t c = columns + 1; c <= places; ++c) {
    // A tie keeps the fewer columns.
    if (width(c) > width(columns)) columns = c;
  }
  const float w = width(columns);
  const float h = w * cardShape;
  // The places stand centred in the box, row by row.
  const float usedW = w * static_cast<float>(columns) + gap * static_cast<float>(columns - 1);
  const std::vector<platform::GameObject*>& children = view.children();
  for (std::size_t i = 0; i < children.size() && i < places; ++i) {
    const auto col = static_cast<float>(i % columns), row = static_cast<float>(i / columns);
    children[i]->rect = platform::Rect{(box.w - usedW) / 2 + col * (w + gap), row * (h + gap), w, h};
    // What lies inside a place is stretched over all of it, so picture and shade keep the card's
    // size.
    for (platform::GameObject* inside : children[i]->children()) inside->rect = {0, 0, w, h};
  }
}

void CallRecord::Close() {
  recordPanel->SetActive(false);
  // The panel is down and the pointer cleared before the callback runs, so a callback that opens
  // the record anew is not undone here.
  called_ = nullptr;
  RunOnce(whenClosed_);
}

bool CallRecord::open() const { return recordPanel->activeSelf() && called_ != nullptr; }

void CallRecord::Update() {
  if (called_ == nullptr || !recordPanel->activeSelf()) return;
  const platform::Rect box = recordOrderView->rect;
  const bool turned = box.w != laidOutFor_.w || box.h != laidOutFor_.h;
  // A change is seen by the number of calls, which suits a list that grows; a card swapped for
  // another at the same length would not show.
  if (called_->size() != shown_ || turned) Fill();
}

void CallRecord::Fill() {
  const std::vector<std::int32_t>& called = platform::Deref(called_, "the record opened");
  const GameManager& shell = platform::Deref(GameManager::instance, "GameManager.instance");
  shown_ = called.size();
  recordCount->SetMessage(N_("%s de %s"),
                          {std::to_string(called.size()), std::to_string(shell.sortedCards.size())});
  for (std::size_t i = 0; i < recordOrder.size(); ++i) {
    // Places are filled from the first call on; calls beyond the last place still count in the
    // text above.
    const bool shown = i < called.size();
    if (shown) {
      const CardRef& c = platform::At(shell.sortedCards, called[i], "sortedCards");
      recordOrder[i]->SetSprite(platform::Deref(c.get(), "card record").cardSprite);
    }
    recordOrder[i]->gameObject()->SetActive(shown);
  }
  std::vector<bool> lit(recordGridShade.size(), false);
  for (std::int32_t id : called) {
    // A number with no place in the grid is passed over, and a repeated one lights the same card.
    if (id >= 0 && static_cast<std::size_t>(id) < lit.size()) lit[static_cast<std::size_t>(id)] = true;
  }
  for (std::size_t i = 0; i < recordGridShade.size(); ++i) recordGridShade[i]->SetActive(!lit[i]);
  // The order view is sized for the calls so far, so its cards shrink as the record grows, while
  // the grid is sized for all its places.
  LayOut(*recordOrderView, called.size(), recordOrder.size());
  LayOut(*recordGridView, recordGridShade.size(), recordGridShade.size());
  // Remembered so that Update lays out again on a new size and not on every frame.
  laidOutFor_ = recordOrderView->rect;
  MarkTab(recordOrderView->activeSelf());
  recordPanel->scene().Touch();
}
