#pragma once
// The window's loop: each turn runs a frame of the game with the real frame time, pumps SDL's
// events into the scene's widgets (the engine's input pump), draws whenever something on
// screen changed (its draw hook), presents, and then rests until the next turn is due. An idle
// screen sleeps in SDL_WaitEventTimeout instead of spinning.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/Input.h"
#include "frontend/Renderer.h"
#include "platform/engine.h"

namespace frontend {

struct WindowOptions;

class WindowLoop {
 public:
  // Takes over the engine's input pump and draw hook until it goes. The window, its renderer
  // and the options must outlive the loop.
  WindowLoop(platform::Engine& engine, SDL_Window* window, SDL_Renderer* sdl,
             const scene::CatalogueData& catalogue, const WindowOptions& options);
  ~WindowLoop();
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;

  // One turn: a frame of the game, then a rest.
  void Step();
  // Turns until the window is closed or the options' frame count has run.
  void Run();
  // False once the player closed the window.
  bool running() const { return running_; }
  // Draws the scene as it is now, saves the picture (see SaveRenderTarget) and presents it.
  bool SaveScreenshot(const std::string& path);
  // Writes the options' frame log, if one was asked for.
  void WriteFrameLog() const;

  Renderer& renderer() { return renderer_; }

 private:
  void PumpEvents();
  void SetMapping();
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void DrawFrame();
  bool DrawDue(double t) const;
  void KeepScreenAwake();
  void Rest(Uint64 frameStart);
  void LogFirstFrame();

  platform::Engine& engine_;
  SDL_Window* window_;
  SDL_Renderer* sdl_;
  const WindowOptions& options_;
  Renderer renderer_;
  InputHandler input_;
  platform::Engine::Hook savedInput_, savedDraw_;
  bool vsync_ = false;

  bool running_ = true;
  bool dirty_ = true;      // something the scene's revision does not show needs a frame
  bool drew_ = false;      // the last turn's frame drew
  bool sawEvent_ = false;  // the last turn's frame read an event
  bool shown_ = false;     // the first frame is on screen
  bool warming_ = true;    // cards are still being painted ahead
  std::uint64_t lastRevision_ = 0;
  std::uint64_t generation_ = 0;
  double lastDrawAt_ = -1;
  double quietUntil_ = 0;
  int awake_ = -1;  // screen saver state set so far: -1 none, 0 allowed, 1 kept off
  Uint64 lastTurn_ = 0;
  long long frames_ = 0;

  struct FrameRecord {
    double gameTime, ms;
    long long redrawn;
  };
  std::vector<FrameRecord> frameLog_;
};

}  // namespace frontend
