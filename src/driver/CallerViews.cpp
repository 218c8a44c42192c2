/*
 * Turns the live state of the table caller, its call record and its board check into JSON for the
 * headless driver. Each view reads the widgets and objects at the moment it is called; nothing is
 * cached or changed. Pictures are stored under keys, so a key is first parsed to a catalogue
 * number and then looked up as a name through the verse texts. Visibility through the whole
 * hierarchy decides most of the flags and whether some fields are filled.
 */
#include "driver/CallerViews.h"

#include <nlohmann/json.hpp>
#include <string>

#include "caller/BoardCheck.h"
#include "caller/CallerPhones.h"
#include "caller/TableCaller.h"
#include "rules/Pattern.h"
#include "shell/Catalogue.h"
#include "shell/GameManager.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"

namespace driver {

using nlohmann::json;

namespace {

// The catalogue number a picture key such as "card:12" names, or -1.
int KeyNumber(const std::string& key, const std::string& prefix) {
  // At most four digits may follow the prefix, so the sum below cannot overflow: "card:12" goes 1,
  // then 1 * 10 + 2 = 12, while "card:" and "card:12345" give -1.
  if (key.rfind(prefix, 0) != 0 || key.size() == prefix.size() || key.size() > prefix.size() + 4) {
    return -1;
  }
  int n = 0;
  for (std::size_t i = prefix.size(); i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return -1;
    n = n * 10 + (key[i] - '0');
  }
  return n;
}

bool Shown(const platform::GameObject& go) { return go.activeInHierarchy(); }

// The phones' table: its address ("" while closed), the phones seated and whether each is online.
json PhonesView(const TableCaller& c) {
  const CallerPhones* phones = c.phones.get();
  // Without phones the field is JSON null, which differs from a closed table's object with an
  // empty address.
  if (phones == nullptr) return nullptr;
  json seated = json::array();
  for (const CallerPhones::Seated& s : phones->Phones()) {
    seated.push_back({{"name", s.name}, {"online", s.online}});
  }
  return {{"webUrl", phones->url()}, {"panel", phones->panelOpen()}, {"seated", seated}};
}

}  // namespace

json CallerView(const TableCaller& c, const VerseSetting& texts) {
  const platform::GameObject& screen = *c.callerScreen;
  json card = nullptr;
  if (Shown(*c.callerCardPanel)) {
    card = texts.NameOf(KeyNumber(c.callerCard->sprite().key, "card:"));
  }
  // The card and the countdown become null while hidden; the other texts are whatever their
  // widgets hold, even when the screen is not shown.
  return {{"shown", Shown(screen)},
          {"card", card},
          {"name", c.callerCardName->text()},
          {"verse", c.callerVerse->text()},
          {"count", c.callerCount->text()},
          {"pattern", rules::PatternName(c.round().pattern)},
          {"called", c.calledCards().size()},
          {"pace", c.callerPace->text()},
          {"paused", c.paused()},
          {"held", c.held()},
          {"countdown", Shown(*c.callerCountdown->gameObject()) ? json(c.callerCountdown->text())
                                                                : json(nullptr)},
          {"deckEnd", Shown(*c.callerDeckEnd)},
          {"asking", Shown(*c.callerExitPanel)},
          {"printed", c.callerPrintResult->text()},
          {"phones", PhonesView(c)}};
}

json RecordView(const CallRecord& r, const VerseSetting& texts) {
  json order = json::array();
  for (std::size_t i = 0; i < r.recordOrder.size(); ++i) {
    const platform::Image& place = *r.recordOrder[i];
    // The place's own flag is tested, not the hierarchy's, so the order is still listed while the
    // grid view is up or the panel is closed.
    if (place.gameObject()->activeSelf()) {
      order.push_back(texts.NameOf(KeyNumber(place.sprite().key, "card:")));
    }
  }
  json lit = json::array();
  for (std::size_t i = 0; i < r.recordGridShade.size(); ++i) {
    // A card is lit when its shade is off; index 0 is catalogue number 1.
    if (!r.recordGridShade[i]->activeSelf()) lit.push_back(i + 1);
  }
  return {{"open", Shown(*r.recordPanel)},
          {"count", r.recordCount->text()},
          {"view", Shown(*r.recordGridView) ? "grid" : Shown(*r.recordOrderView) ? "order" : ""},
          {"order", order},
          {"lit", lit}};
}

json CheckView(const BoardCheck& c, const VerseSetting& texts) {
  json cells = json::array();
  const GameManager* shell = GameManager::instance;
  const int board = KeyNumber(c.checkBoard->sprite().key, "board:");
  if (Shown(*c.checkBoard->gameObject()) && shell != nullptr) {
    const rules::CardList ids = catalogue::BoardCards(shell->sortedBoards, board);
    // Stops at the shorter list, so neither the board's cards nor the marks are read past their
    // end.
    for (std::size_t i = 0; i < ids.size() && i < c.checkMarks.size(); ++i) {
      json cell = {{"card", texts.NameOf(ids[i])}, {"marked", c.checkMarks[i]->activeSelf()}};
      // A cell of the pattern's figure the check judged.
      if (i < c.checkPatternCells.size() && c.checkPatternCells[i]->enabled()) cell["figure"] = true;
      cells.push_back(std::move(cell));
    }
  }
  return {{"open", Shown(*c.checkPanel)},
          {"number", c.checkBoardNumber->text()},
          {"verdict", c.checkVerdict->text()},
          {"board", Shown(*c.checkBoardTitle->gameObject()) ? c.checkBoardTitle->text() : ""},
          {"cells", cells}};
}

}  // namespace driver
