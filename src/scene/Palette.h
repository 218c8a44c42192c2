#pragma once
// The game's palette: rosa mexicano, marigold, teal, a deep night blue, the ink and the cream of
// a printed card (the cream of the art under assets/art, too). The scene lays its screens out
// in these colours and the front end draws its own parts (slider rails, toggle boxes, the bars
// beside the canvas, the plain stand-ins for missing art) in them.
#include "platform/widgets.h"

namespace scene {

inline constexpr platform::Color kRosa{228, 0, 124, 255};
inline constexpr platform::Color kMarigold{255, 166, 0, 255};
inline constexpr platform::Color kTeal{0, 150, 136, 255};
inline constexpr platform::Color kNight{38, 20, 72, 255};
inline constexpr platform::Color kCream{255, 246, 228, 255};
inline constexpr platform::Color kInk{52, 28, 20, 255};
inline constexpr platform::Color kWhite{255, 255, 255, 255};
inline constexpr platform::Color kShade{20, 8, 30, 190};
inline constexpr platform::Color kWarning{255, 236, 130, 255};
// A slider's rail, where its knob has not been.
inline constexpr platform::Color kRail{214, 190, 178, 255};
// The bars beside the canvas where the window's shape differs from it: a dark plum.
inline constexpr platform::Color kPlum{22, 8, 28, 255};
// A board's frame where its picture is missing.
inline constexpr platform::Color kWine{110, 0, 44, 255};

}  // namespace scene
