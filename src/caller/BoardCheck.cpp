/*
 * Judges a printed board against the cards called so far and shows the result in a panel. Open
 * lends it the list of calls and the pattern; Check turns the typed number into a board, asks the
 * rules for the called cells and the judgement, and puts the verdict into words; Close drops the
 * list and hands control back through the callback. ShowWinner takes the same path with the number
 * filled in. ShowBoard and ShowAsWon switch the board between hidden, shown at the scene's own
 * size and enlarged for a win.
 */
#include "caller/BoardCheck.h"

#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/scene.h"
#include "platform/language.h"
#include "rules/Judge.h"
#include "rules/Pattern.h"
#include "shell/GameManager.h"
#include "shell/PlayOptions.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"

// Only the outer spaces are cut, so " 7 " gives position 6, while "7 8" and "-1" are refused at
// their first character that is not a digit. Leading zeros pass within the four characters, so
// "007" is also 6. With 20 boards, "0" and "21" give nothing.
std::optional<std::size_t> BoardNumber(const std::string& text, std::size_t boards) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(' ');
  const std::string digits = text.substr(first, last - first + 1);
  // More digits than any board number has is not a board (and no number to overflow).
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  std::size_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n < 1 || n > boards) return std::nullopt;
  return n - 1;
}

// Only the address of `called` is kept, so cards added to the list later count at the next Check.
// The new callback replaces the previous one without running it.
void BoardCheck::Open(const std::vector<std::int32_t>& called, rules::Pattern pattern,
                      std::function<void()> whenClosed) {
  called_ = &called;
  pattern_ = pattern;
  whenClosed_ = std::move(whenClosed);
  checkBoardNumber->SetText("");
  checkVerdict->SetMessage(N_("Escribe el número de la tabla"));
  ShowBoard(false);
  checkPanel->SetActive(true);
}

void BoardCheck::ShowWinner(const std::vector<std::int32_t>& called, rules::Pattern pattern,
                            std::int32_t board, const std::string& name,
                            std::function<void()> whenClosed) {
  Open(called, pattern, std::move(whenClosed));
  if (board < 0) {
    checkVerdict->SetMessage(N_("¡Lotería! Ganó %s"), {name});
    return;
  }
  // Positions count from 0 and printed numbers from 1: position 6 is written as 7, and Check turns
  // it back into 6.
  checkBoardNumber->SetText(std::to_string(board + 1));
  Check();
  // Check has just written its own verdict, so the winner's name must come after it to stay on the
  // screen.
  checkVerdict->SetMessage(N_("¡Lotería! Ganó %s"), {name});
}

void BoardCheck::ShowBoard(bool shown) {
  checkBoard->gameObject()->SetActive(shown);
  checkBoardTitle->gameObject()->SetActive(shown);
  if (!shown) ShowAsWon(false);
}

// Sizes and places are worked out from the rectangles saved from the scene, not from the current
// ones, so the scaling of one win is never applied on top of another.
void BoardCheck::ShowAsWon(bool won) {
  platform::GameObject& board = *checkBoard->gameObject();
  platform::GameObject& title = *checkBoardTitle->gameObject();
  if (markPlaces_.empty()) {  // the places the scene gave, taken at the first check
    boardPlace_ = board.rect;
    titlePlace_ = title.rect;
    for (std::size_t i = 0; i < checkMarks.size(); ++i) {
      markPlaces_.push_back(checkMarks[i]->rect);
      const std::vector<platform::GameObject*>& beans = checkMarks[i]->children();
      beanPlaces_.push_back(beans.empty() ? platform::Rect{} : beans.front()->rect);
    }
    for (std::size_t i = 0; i < checkPatternCells.size(); ++i) {
      figurePlaces_.push_back(checkPatternCells[i]->gameObject()->rect);
    }
  }
  checkWinPlate->SetActive(won);
  checkVerdict->color = won ? wonVerdictColour : verdictColour;
  checkVerdict->fontSize = won ? wonVerdictSize : verdictSize;
  if (won == wonShown_) return;
  wonShown_ = won;
  const float k = won ? wonBoardScale : 1;
  auto scaled = [k](platform::Rect r) { return platform::Rect{r.x * k, r.y * k, r.w * k, r.h * k}; };
  board.rect = scaled(boardPlace_);
  // The growth is shared by both sides: a board 400 wide at x 100, scaled by 1.5, becomes 600 wide
  // at x 0.
  board.rect.x = boardPlace_.x + (boardPlace_.w - board.rect.w) / 2;
  board.rect.y = won ? wonBoardTop : boardPlace_.y;
  title.rect = titlePlace_;
  // The title keeps its own size and its distance from the top of the board, wherever that top now
  // is.
  title.rect.y = board.rect.y - (boardPlace_.y - titlePlace_.y);
  for (std::size_t i = 0; i < checkMarks.size() && i < markPlaces_.size(); ++i) {
    checkMarks[i]->rect = scaled(markPlaces_[i]);
    const std::vector<platform::GameObject*>& beans = checkMarks[i]->children();
    if (!beans.empty() && i < beanPlaces_.size()) beans.front()->rect = scaled(beanPlaces_[i]);
  }
  for (std::size_t i = 0; i < checkPatternCells.size() && i < figurePlaces_.size(); ++i) {
    checkPatternCells[i]->gameObject()->rect = scaled(figurePlaces_[i]);
  }
  board.scene().Touch();
}

void BoardCheck::Check() {
  const std::vector<std::int32_t>& called = platform::Deref(called_, "the round checked");
  const GameManager& shell = platform::Deref(GameManager::instance, "GameManager.instance");
  const std::optional<std::size_t> number =
      BoardNumber(checkBoardNumber->text(), shell.sortedBoards.size());
  if (!number) {
    // Hiding the board also undoes the layout of an earlier win.
    ShowBoard(false);
    checkVerdict->SetMessage(N_("No hay tabla con ese número: van del 1 al %s"),
                             {std::to_string(shell.sortedBoards.size())});
    return;
  }
  const Board& board =
      platform::Deref(platform::At(shell.sortedBoards, *number, "sortedBoards").get(), "board");
  const CardIds& ids = platform::Deref(board.ids.get(), "board ids");
  checkBoard->SetSprite(board.boardSprite);
  checkBoardTitle->SetMessage(kBoardTitle, {std::to_string(*number + 1)});
  ShowBoard(true);
  const rules::Cells called_cells = rules::CalledCells(ids, called);
  for (std::size_t i = 0; i < checkMarks.size(); ++i) {
    checkMarks[i]->SetActive(called_cells.Has(static_cast<int>(i)));
  }
  const rules::Judgement judged = rules::JudgeBoard(ids, called, pattern_);
  const bool full = pattern_ == rules::Pattern::kFull;
  // ShowBoard(true) leaves the layout of an earlier win as it was; this call brings back the
  // normal one when the new board has not won.
  ShowAsWon(judged.wins);
  if (judged.wins) sfx->PlayOneShot(winSound);
  // On the full board the figure would add nothing to the marks, so no cell of it is drawn.
  ShowFigure(full ? rules::Cells::None() : judged.figure);
  std::string names;
  for (std::int32_t id : judged.missing) {
    names += (names.empty() ? "" : ", ") + cardTexts->NameOf(id);
  }
  const std::string n = std::to_string(judged.missing.size());
  if (full) {
    // The full board says what it always said.
    if (judged.wins) {
      checkVerdict->SetMessage(kWon);
    } else if (judged.missing.size() == 1) {
      checkVerdict->SetMessage(N_("Falta 1: %s"), {names});
    } else {
      checkVerdict->SetMessage(N_("Faltan %s: %s"), {n, names});
    }
    return;
  }
  // Another pattern is named first, in the language shown now.
  const std::string pattern = engine().Tr(PatternText(pattern_));
  if (judged.wins) {
    checkVerdict->SetMessage(N_("¡Lotería! %s: todas salieron"), {pattern});
  } else if (judged.missing.size() == 1) {
    checkVerdict->SetMessage(N_("%s: falta 1: %s"), {pattern, names});
  } else {
    checkVerdict->SetMessage(N_("%s: faltan %s: %s"), {pattern, n, names});
  }
}

void BoardCheck::ShowFigure(rules::Cells figure) {
  for (std::size_t i = 0; i < checkPatternCells.size(); ++i) {
    checkPatternCells[i]->SetEnabled(figure.Has(static_cast<int>(i)));
  }
}

// The list is let go before the callback runs, so the callback already finds open() false.
void BoardCheck::Close() {
  checkPanel->SetActive(false);
  called_ = nullptr;
  RunOnce(whenClosed_);
}

bool BoardCheck::open() const { return checkPanel->activeSelf() && called_ != nullptr; }
