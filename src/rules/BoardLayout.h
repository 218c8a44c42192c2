#pragma once
// The board's picture: its sixteen cards in a 4x4 grid of 150x240 cells with gaps of 6,
// inside a frame of 16 (650x1010 pixels). The front end paints it so, the game screen puts a
// bean place over each cell, the caller's check its marks and the printer its cards, so all
// read it from here (the scene through scene/BoardLayout.h, in its own rectangles).
#include "rules/Judge.h"

namespace rules {

// A place on the board's picture, in its pixels (or in those of the picture drawn smaller).
struct CellRect {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const CellRect&) const = default;
};

struct BoardLayout {
  static constexpr int kColumns = 4;
  static constexpr int kCells = Cells::kCount;
  static constexpr int kCellWidth = 150;
  static constexpr int kCellHeight = 240;
  static constexpr int kGap = 6;
  static constexpr int kFrame = 16;
  static constexpr int kWidth = kFrame * 2 + kCellWidth * kColumns + kGap * (kColumns - 1);
  static constexpr int kHeight = kFrame * 2 + kCellHeight * kColumns + kGap * (kColumns - 1);

  // Cell i (row by row from the top left) on the picture, in its pixels.
  static constexpr CellRect Cell(int i) {
    const auto col = static_cast<float>(i % kColumns);
    const auto row = static_cast<float>(i / kColumns);
    return CellRect{kFrame + col * (kCellWidth + kGap), kFrame + row * (kCellHeight + kGap),
                    static_cast<float>(kCellWidth), static_cast<float>(kCellHeight)};
  }
  // Cell i of the picture drawn `width` wide (the game screen's board, the caller's check, a
  // printed board), relative to the picture.
  static constexpr CellRect Cell(float width, int i) {
    const float s = width / static_cast<float>(kWidth);
    const CellRect art = Cell(i);
    return CellRect{s * art.x, s * art.y, s * art.w, s * art.h};
  }
};

static_assert(BoardLayout::kColumns * BoardLayout::kColumns == BoardLayout::kCells);

}  // namespace rules
