#pragma once
// The caller's check of a printed board: a player says "¡Lotería!", the caller types the number
// printed on the board (1 to 20, "Loteria 7"), and the screen shows that board with its called
// cards marked and the judge's verdict on the round's pattern (rules/Pattern.h): the pattern
// called, or which cards of its figure nearest to being called are still missing, that figure
// drawn faintly under the marks. A check ends nothing: the round goes on until the caller ends it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/widgets.h"
#include "rules/Pattern.h"

class VerseSetting;

// The board a typed number names: its position in the catalogue's boards (0-based), or nothing
// when the text is not a whole number from 1 to `boards`, spaces around it allowed.
std::optional<std::size_t> BoardNumber(const std::string& text, std::size_t boards);

class BoardCheck : public platform::Component {
 public:
  static constexpr const char* kWon = platform::N_("¡Lotería! Todas salieron");

  platform::Ref<platform::GameObject> checkPanel{"checkPanel"};
  platform::Ref<platform::InputField> checkBoardNumber{"checkBoardNumber"};
  platform::Ref<platform::Text> checkVerdict{"checkVerdict"};
  platform::Ref<platform::Text> checkBoardTitle{"checkBoardTitle"};
  platform::Ref<platform::Image> checkBoard{"checkBoard"};
  // A mark over each cell of the board shown, up when the cell's card has been called.
  platform::RefArray<platform::GameObject> checkMarks{"checkMarks"};
  // Under the marks, the cells of the pattern's figure judged (none for the full board).
  platform::RefArray<platform::Image> checkPatternCells{"checkPatternCells"};
  platform::Ref<VerseSetting> cardTexts{"cardTexts"};
  // A win is a celebration: the verdict on a plate of its own colour, the board shown larger,
  // and the fanfare on the caller's sound source.
  platform::Ref<platform::GameObject> checkWinPlate{"checkWinPlate"};
  platform::Ref<platform::AudioSource> sfx{"sfx"};
  platform::AudioClip winSound;
  float wonBoardScale = 1;
  float wonBoardTop = 0;  // where the board larger stands, its title above it
  platform::Color verdictColour{}, wonVerdictColour{};
  float verdictSize = 40, wonVerdictSize = 40;

  // Opens the check on `called` (it must outlive the panel's being open), judged on `pattern`;
  // `whenClosed` runs when it closes.
  void Open(const std::vector<std::int32_t>& called, rules::Pattern pattern,
            std::function<void()> whenClosed = {});
  // A phone's good claim: board `board` (0-based) checked on `called` as if its number were
  // typed, the win celebrated, and the winner named.
  void ShowWinner(const std::vector<std::int32_t>& called, rules::Pattern pattern,
                  std::int32_t board, const std::string& name,
                  std::function<void()> whenClosed = {});
  // Bound to the check button: judges the board whose number is typed.
  void Check();
  void Close();
  bool open() const;

 private:
  void ShowBoard(bool shown);
  // The board, its title and its marks at their own places, or larger for a win.
  void ShowAsWon(bool won);
  bool wonShown_ = false;
  platform::Rect boardPlace_{}, titlePlace_{};
  std::vector<platform::Rect> markPlaces_, beanPlaces_, figurePlaces_;
  void ShowFigure(rules::Cells figure);
  const std::vector<std::int32_t>* called_ = nullptr;
  rules::Pattern pattern_ = rules::Pattern::kFull;
  std::function<void()> whenClosed_;
};
