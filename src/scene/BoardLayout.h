#pragma once
// The board picture's geometry, as the card art draws it: 4x4 cells of 150x240 with gaps of 6
// inside a frame of 16 (650x1010). The game screen lays its bean places over these cells, the
// caller's board check its marks.
#include "platform/object.h"

namespace scene {

inline constexpr float kBoardArtWidth = 650;
inline constexpr float kBoardArtHeight = 1010;
inline constexpr float kCellW = 150, kCellH = 240, kCellGap = 6, kBoardFrame = 16;
inline constexpr int kCells = 16;

// Cell i (row by row) of a board picture drawn `width` wide, relative to the picture.
inline platform::Rect BoardCell(float width, int i) {
  const float s = width / kBoardArtWidth;
  const auto col = static_cast<float>(i % 4);
  const auto row = static_cast<float>(i / 4);
  return platform::Rect{s * (kBoardFrame + col * (kCellW + kCellGap)),
                        s * (kBoardFrame + row * (kCellH + kCellGap)), s * kCellW, s * kCellH};
}

}  // namespace scene
