#include "caller/BoardCheck.h"

#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/language.h"
#include "rules/Judge.h"
#include "rules/Pattern.h"
#include "shell/GameManager.h"
#include "shell/PlayOptions.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"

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

void BoardCheck::ShowBoard(bool shown) {
  checkBoard->gameObject()->SetActive(shown);
  checkBoardTitle->gameObject()->SetActive(shown);
}

void BoardCheck::Check() {
  const std::vector<std::int32_t>& called = platform::Deref(called_, "the round checked");
  const GameManager& shell = platform::Deref(GameManager::instance, "GameManager.instance");
  const std::optional<std::size_t> number =
      BoardNumber(checkBoardNumber->text(), shell.sortedBoards.size());
  if (!number) {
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

void BoardCheck::Close() {
  checkPanel->SetActive(false);
  called_ = nullptr;
  RunOnce(whenClosed_);
}

bool BoardCheck::open() const { return checkPanel->activeSelf() && called_ != nullptr; }
