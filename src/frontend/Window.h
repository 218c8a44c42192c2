#pragma once
// The game's window: opens it, runs the engine's frames with the real frame time, pumps SDL's
// events into the scene's widgets and draws whenever something on screen changed. An idle menu
// sleeps in SDL_WaitEventTimeout between frames instead of spinning.
#include <chrono>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "scene/CatalogueFile.h"

namespace frontend {

struct WindowOptions {
  bool fullscreen = false;
  int width = 540;
  int height = 960;
  // Quit after this many frames (-1: run until the window is closed).
  int quitAfterFrames = -1;
  // Where to save the last frame before quitting (.bmp for BMP, anything else PNG); empty: none.
  std::string screenshotPath;
  // Where to write, when the window closes, one line per drawn frame: the game time, the
  // milliseconds spent drawing and presenting it, and the output pixels drawn again. Empty: none.
  std::string frameLogPath;
  // When the program started, if known: the time to the first frame on screen is logged.
  std::chrono::steady_clock::time_point startedAt{};
  // When set, the window is driven by the headless driver's commands read from here (answers
  // go to `answers`), plus "screenshot PATH"; it closes at the end of input or on quit.
  std::istream* commands = nullptr;
  std::ostream* answers = nullptr;
};

// Runs the game in a window until it is closed (or quitAfterFrames frames have run, or the
// commands end). The engine must have its scene loaded. Returns 0, or 1 when no window or
// renderer could be made.
int RunWindow(platform::Engine& engine, const scene::CatalogueData& cat, const WindowOptions& opts);

// Reads the window's command-line options: --fullscreen, --size WIDTHxHEIGHT, --frames N,
// --screenshot PATH. Arguments it does not know go to *rest (if given). False, with *error set,
// on a malformed value.
bool ParseWindowOptions(const std::vector<std::string>& args, WindowOptions* opts,
                        std::vector<std::string>* rest, std::string* error);

}  // namespace frontend
