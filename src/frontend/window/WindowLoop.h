#pragma once
// The window's loop: each turn runs a frame of the game with the real frame time, pumps SDL's
// events into the scene's widgets (the engine's input pump), draws whenever something on
// screen changed (its draw hook), presents, and then sleeps in SDL_WaitEventTimeout until the
// next thing due (platform::FramePacer): a routine's wait, the next step of a spinning
// decoration, the next animation frame while a tween or fade plays, the caret's blink, or an
// event. Input, a datagram queued by a receiver's thread, a command line and the end of a sound
// wake it at once (an SDL user event pushed through the engine's wake-up). A still screen
// sleeps until something happens; a hidden or minimised window draws nothing.
//
// With SDL's software renderer the picture lives in the window surface itself: only what
// changed is drawn, and only those rectangles go to the window system.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/window/Input.h"
#include "frontend/paint/Renderer.h"
#include "platform/engine.h"
#include "platform/frame_pacer.h"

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

  // One turn: a frame of the game, then a sleep until the next thing due, or at the latest
  // until `dueMicros` of game time (what drives the loop needs a frame then).
  void Step(std::int64_t dueMicros = platform::Clock::kNever);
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
  void Present();
  // The game time of the next frame the drawing needs by itself (kNever: none).
  std::int64_t NextDrawMicros() const;
  void KeepScreenAwake();
  void LogFirstFrame();
  platform::FramePacer::Sleeper SdlSleeper();

  platform::Engine& engine_;
  SDL_Window* window_;
  SDL_Renderer* sdl_;
  const WindowOptions& options_;
  // The catalogue in the language the cards are painted in (the engine's, as of the last frame).
  const scene::CatalogueData& catalogue_;
  platform::Language cardsLanguage_;
  scene::CatalogueData wordedCatalogue_;
  Renderer renderer_;
  InputHandler input_;
  platform::Engine::Hook savedInput_, savedDraw_;
  bool presentsRects_ = false;  // SDL's software renderer: the window surface keeps the picture
  platform::FramePacer pacer_;
  Uint32 wakeEvent_ = 0;  // the user event that wakes the loop (0: none could be registered)
  std::shared_ptr<std::atomic<bool>> wakePending_ = std::make_shared<std::atomic<bool>>(false);

  bool running_ = true;
  bool dirty_ = true;      // something the scene's revision does not show needs a frame
  bool drew_ = false;      // the last turn's frame drew
  bool sawEvent_ = false;  // the last turn's frame read an event
  bool shown_ = false;     // the first frame is on screen
  bool visible_ = true;    // the window is not hidden or minimised
  std::uint64_t lastRevision_ = 0;
  std::uint64_t generation_ = 0;
  double lastDrawAt_ = -1;
  int awake_ = -1;  // screen saver state set so far: -1 none, 0 allowed, 1 kept off
  long long frames_ = 0;

  struct FrameRecord {
    double gameTime, ms;
    long long redrawn;
  };
  std::vector<FrameRecord> frameLog_;
};

}  // namespace frontend
