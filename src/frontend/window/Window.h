#pragma once
// The game's window: opens it with the renderer ChooseRenderer picks and puts its backdrop on
// screen at once, before the game is built; then runs its WindowLoop (frames with the real frame
// time, SDL's events into the scene's widgets, drawing whenever something on screen changed) and
// closes it.
#include <chrono>
#include <functional>
#include <string>

#include "platform/engine.h"
#include "scene/CatalogueFile.h"

struct SDL_Window;
struct SDL_Renderer;

namespace frontend {

class WindowLoop;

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
};

// The window open with its renderer, its first frame (the backdrop colour) on screen; closed
// when this goes.
class OpenWindow {
 public:
  // Opens it. Check `ok()`: false when no window or renderer could be made (logged).
  explicit OpenWindow(const WindowOptions& opts);
  ~OpenWindow();
  OpenWindow(const OpenWindow&) = delete;
  OpenWindow& operator=(const OpenWindow&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }

 private:
  bool video_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// What runs the window's loop in place of WindowLoop::Run (commands read from standard input,
// say); its result is RunWindow's.
using WindowDriver = std::function<int(WindowLoop& loop)>;

// Runs the game in the open window until it is closed (or quitAfterFrames frames have run), or
// with `drive` until it returns; the first screen's art renders on other threads meanwhile. The
// engine must have its scene loaded. Returns 0 (or what `drive` returned), or 1 when the window
// is not ok.
int RunWindow(const OpenWindow& window, platform::Engine& engine, const scene::CatalogueData& cat,
              const WindowOptions& opts, const WindowDriver& drive = {});
// The same in a window of its own, opened here.
int RunWindow(platform::Engine& engine, const scene::CatalogueData& cat, const WindowOptions& opts,
              const WindowDriver& drive = {});

}  // namespace frontend
