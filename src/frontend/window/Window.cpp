/*
 * Opens an SDL window with a renderer, then runs a game loop in it and closes it. The constructor
 * stops at the first step that fails, and the renderer pointer, set last, is what tells the caller
 * whether the whole opening worked. One RunWindow works in a window its caller already opened; the
 * other opens its own and hands over to the first. Picture rendering starts before the loop is
 * built, and its results are adopted before the first turn.
 */
#include "frontend/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <string>
#include <vector>

#include "frontend/sdl/RendererChoice.h"
#include "frontend/window/WindowLoop.h"
#include "platform/log.h"

namespace frontend {

using platform::log::Line;

OpenWindow::OpenWindow(const WindowOptions& opts) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // Leave the desktop's compositor alone; this is not a fullscreen shooter.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Line(std::string("window: no video: ") + SDL_GetError());
    return;
  }
  // Set only once SDL's video has started, so the destructor never quits a subsystem this object
  // did not start.
  video_ = true;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Lotería", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(opts.width, 64), std::max(opts.height, 64), flags);
  if (window_ == nullptr) {
    Line(std::string("window: could not open: ") + SDL_GetError());
    return;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  renderer_ = ChooseRenderer(window_);
  if (renderer_ == nullptr) return;
  // The window shows its backdrop colour at once, while the game is built and its first
  // screen's art renders.
  const SDL_Color bars = Renderer::BarsColour();
  SDL_SetRenderDrawColor(renderer_, bars.r, bars.g, bars.b, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  if (opts.startedAt != std::chrono::steady_clock::time_point{}) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - opts.startedAt);
    Line("window: first frame on screen " + std::to_string(ms.count()) +
         " ms after start (the backdrop, while the art renders)");
  }
}

// Takes down in reverse order of making, and each check lets a half-finished opening be cleaned up
// too.
OpenWindow::~OpenWindow() {
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int RunWindow(const OpenWindow& open, platform::Engine& engine, const scene::CatalogueData& cat,
              const WindowOptions& opts, const WindowDriver& drive) {
  if (!open.ok()) return 1;
  // The first screen's art is rendered on other threads while the loop is being made.
  int pixelsW = 0, pixelsH = 0;
  // Pixels, not window coordinates: on a high-DPI screen the two differ, and the art's scale must
  // fit the pixels.
  SDL_GetWindowSizeInPixels(open.window(), &pixelsW, &pixelsH);
  std::future<std::vector<AheadPicture>> ahead =
      RenderAhead(Renderer::ShownPictures(engine.scene()), Layout::Fit(pixelsW, pixelsH).scale);

  int status = 0;
  WindowLoop loop(engine, open.window(), open.renderer(), cat, opts);
  try {
    // get() waits for the pictures and rethrows what their rendering threw; a failure is logged
    // and the loop still runs.
    loop.renderer().art().Adopt(ahead.get());
  } catch (const std::exception& e) {
    Line(std::string("window: the first screen's art was not made ahead: ") + e.what());
  }
  if (drive) {
    status = drive(loop);
  } else {
    loop.Run();
  }
  if (!opts.screenshotPath.empty() && loop.SaveScreenshot(opts.screenshotPath)) {
    Line("window: saved the last frame to " + opts.screenshotPath);
  }
  loop.WriteFrameLog();
  return status;
}

int RunWindow(platform::Engine& engine, const scene::CatalogueData& cat, const WindowOptions& opts,
              const WindowDriver& drive) {
  // Lives until the inner call returns, so the loop made there is gone before its window closes.
  const OpenWindow open(opts);
  return RunWindow(open, engine, cat, opts, drive);
}

}  // namespace frontend
