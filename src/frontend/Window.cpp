/*
 * Opens the SDL window, has its first pictures rendered ahead while a renderer is chosen, shows a
 * plain backdrop, then hands control to a WindowLoop or to the caller's driver. Setup goes video,
 * window, renderer, loop, and teardown runs the other way; an early failure undoes the steps
 * already taken and returns 1. After the loop ends, the screenshot and the frame log are written
 * while the renderer still exists.
 */
#include "frontend/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <string>
#include <vector>

#include "frontend/RendererChoice.h"
#include "frontend/WindowLoop.h"
#include "platform/log.h"

namespace frontend {

int RunWindow(platform::Engine& engine, const scene::CatalogueData& cat, const WindowOptions& opts,
              const WindowDriver& drive) {
  using platform::log::Line;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // Leave the desktop's compositor alone; this is not a fullscreen shooter.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Line(std::string("window: no video: ") + SDL_GetError());
    return 1;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window =
      SDL_CreateWindow("Lotería", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(opts.width, 64), std::max(opts.height, 64), flags);
  if (window == nullptr) {
    Line(std::string("window: could not open: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
  }
  SDL_SetWindowMinimumSize(window, 180, 320);
  // The first screen's art is rendered on other threads while the renderer is being made.
  int pixelsW = 0, pixelsH = 0;
  // With high DPI allowed, the window's size in pixels can exceed its size in window units:
  // 540x960 on a 2x display is 1080x1920 pixels. The art must be made for the pixels, or it would
  // not match what the first draw asks for.
  SDL_GetWindowSizeInPixels(window, &pixelsW, &pixelsH);
  std::future<std::vector<AheadPicture>> ahead =
      RenderAhead(Renderer::ShownPictures(engine.scene()), Layout::Fit(pixelsW, pixelsH).scale);
  SDL_Renderer* sdl = ChooseRenderer(window);
  // Returning here also waits for the rendering thread, because the destructor of a future from
  // std::async blocks until its task ends.
  if (sdl == nullptr) {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
  }
  // The window shows its backdrop colour at once, while the first screen's art renders.
  const SDL_Color bars = Renderer::BarsColour();
  SDL_SetRenderDrawColor(sdl, bars.r, bars.g, bars.b, 255);
  SDL_RenderClear(sdl);
  SDL_RenderPresent(sdl);
  if (opts.startedAt != std::chrono::steady_clock::time_point{}) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - opts.startedAt);
    Line("window: first frame on screen " + std::to_string(ms.count()) +
         " ms after start (the backdrop, while the art renders)");
  }
  if (opts.afterFirstFrame) opts.afterFirstFrame();

  int status = 0;
  {
    // The braces end the loop's life before SDL_DestroyRenderer: its Renderer holds textures that
    // must be freed while their renderer exists.
    WindowLoop loop(engine, window, sdl, cat, opts);
    try {
      // get() waits for the pictures and throws again whatever the task threw. A failure only
      // costs time, as Art renders the missing pictures when they are drawn.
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
  }

  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return status;
}

}  // namespace frontend
