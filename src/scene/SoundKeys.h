#pragma once
// Keys of the sounds the front end makes itself: the menu music and the win fanfare. The scene
// names them in its clips; the front end's audio plays them.

namespace scene {

inline constexpr const char* kMenuMusicKey = "music:menu";
inline constexpr const char* kFanfareKey = "sfx:win:fanfare";

}  // namespace scene
