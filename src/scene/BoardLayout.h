#pragma once
// The board's picture: its sixteen cards in a 4x4 grid of 150x240 cells with gaps of 6,
// inside a frame of 16 (650x1010 pixels). The front end paints it so and the game screen puts
// a bean place over each cell, the caller's check its marks and the printer its cards, so all
// read it from here.
#include "platform/object.h"

namespace scene {

struct BoardLayout {
  static constexpr int kColumns = 4;
  static constexpr int kCells = 16;
  static constexpr int kCellWidth = 150;
  static constexpr int kCellHeight = 240;
  static constexpr int kGap = 6;
  static constexpr int kFrame = 16;
  static constexpr int kWidth = kFrame * 2 + kCellWidth * kColumns + kGap * (kColumns - 1);
  static constexpr int kHeight = kFrame * 2 + kCellHeight * kColumns + kGap * (kColumns - 1);

  // Cell i (row by row from the top left) on the picture, in its pixels.
  static constexpr platform::Rect Cell(int i) {
    const auto col = static_cast<float>(i % kColumns);
    const auto row = static_cast<float>(i / kColumns);
    return platform::Rect{kFrame + col * (kCellWidth + kGap), kFrame + row * (kCellHeight + kGap),
                          static_cast<float>(kCellWidth), static_cast<float>(kCellHeight)};
  }
  // Cell i of the picture drawn `width` wide (the game screen's board, the caller's check, a
  // printed board), relative to the picture.
  static constexpr platform::Rect Cell(float width, int i) {
    const float s = width / static_cast<float>(kWidth);
    const platform::Rect art = Cell(i);
    return platform::Rect{s * art.x, s * art.y, s * art.w, s * art.h};
  }
};

}  // namespace scene
