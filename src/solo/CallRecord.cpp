#include "solo/CallRecord.h"

#include <string>

#include "platform/fault.h"
#include "platform/language.h"
#include "shell/GameManager.h"

void CallRecord::Open(const std::vector<std::int32_t>& called, std::function<void()> whenClosed) {
  called_ = &called;
  whenClosed_ = std::move(whenClosed);
  recordPanel->SetActive(true);
  ShowOrder();
  Fill();
}

void CallRecord::ShowOrder() {
  recordOrderView->SetActive(true);
  recordGridView->SetActive(false);
}

void CallRecord::ShowGrid() {
  recordOrderView->SetActive(false);
  recordGridView->SetActive(true);
}

void CallRecord::Close() {
  recordPanel->SetActive(false);
  called_ = nullptr;
  RunOnce(whenClosed_);
}

bool CallRecord::open() const { return recordPanel->activeSelf() && called_ != nullptr; }

void CallRecord::Update() {
  if (called_ != nullptr && called_->size() != shown_ && recordPanel->activeSelf()) Fill();
}

void CallRecord::Fill() {
  const std::vector<std::int32_t>& called = platform::Deref(called_, "the record opened");
  const GameManager& shell = platform::Deref(GameManager::instance, "GameManager.instance");
  shown_ = called.size();
  recordCount->SetMessage(N_("%s de %s"),
                          {std::to_string(called.size()), std::to_string(shell.sortedCards.size())});
  for (std::size_t i = 0; i < recordOrder.size(); ++i) {
    const bool shown = i < called.size();
    if (shown) {
      const CardRef& c = platform::At(shell.sortedCards, called[i], "sortedCards");
      recordOrder[i]->SetSprite(platform::Deref(c.get(), "card record").cardSprite);
    }
    recordOrder[i]->gameObject()->SetActive(shown);
  }
  std::vector<bool> lit(recordGridShade.size(), false);
  for (std::int32_t id : called) {
    if (id >= 0 && static_cast<std::size_t>(id) < lit.size()) lit[static_cast<std::size_t>(id)] = true;
  }
  for (std::size_t i = 0; i < recordGridShade.size(); ++i) recordGridShade[i]->SetActive(!lit[i]);
}
