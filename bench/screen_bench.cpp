// What the game screen costs in a real window: the time from pressing Comenzar to the game
// screen's first frame on screen, and the time of a full frame (game step, draw, present)
// while a card is shown. Run it under a display (scripts/measure-screen.sh starts Xvfb); it
// prints one line per figure.
//
//   loteria_screen_bench [--frames N] [--ip ADDR] [--renderer software|gl]
//
// The window draws with SDL's software renderer where GL is rasterized on the CPU, as under
// Xvfb; `--renderer gl` measures Mesa's software GL instead.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/paint/Renderer.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "scene/Game.h"
#include "shell/GameManager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One frame as the window runs it: the game's step, then what changed drawn again and shown.
// `full` draws the whole screen again, as when all of it moves. Reading one pixel back waits
// until the renderer has really drawn it. Whether it drew anything.
bool WindowFrame(platform::Engine& engine, frontend::Renderer& renderer, SDL_Renderer* sdl,
                 double dt, bool full = false) {
  engine.Frame(dt);
  if (full) renderer.Invalidate();
  if (!renderer.Update(engine.scene(), engine.clock().time())) return false;
  renderer.Show();
  Uint32 pixel = 0;
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  SDL_RenderPresent(sdl);
  return true;
}

void Click(platform::Engine& engine, const char* name) {
  engine.scene().FindComponent<platform::Button>(name)->Click();
}

struct Spread {
  double median = 0, worst = 0;
};
Spread Of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times.empty() ? Spread{} : Spread{times[times.size() / 2], times.back()};
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600;
  std::string ip = "127.0.0.174";
  std::string kind = "software";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--frames") frames = std::max(10, std::atoi(argv[i + 1]));
    if (a == "--ip") ip = argv[i + 1];
    if (a == "--renderer") kind = argv[i + 1];
  }
  if (ip.rfind("127.", 0) != 0) {
    std::fprintf(stderr, "--ip must be a loopback address\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "no video: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Window* window = SDL_CreateWindow("Lotería", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        540, 960, SDL_WINDOW_ALLOW_HIGHDPI);
  // Where GL is rasterized on the CPU (Xvfb) the window draws with SDL's software renderer.
  if (kind == "software") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1,
                                                  kind == "software" ? SDL_RENDERER_SOFTWARE
                                                                     : SDL_RENDERER_ACCELERATED)
                             : nullptr;
  if (sdl == nullptr) {
    std::fprintf(stderr, "no renderer: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl, &info);
  std::printf("renderer: %s, window 540x960\n", info.name ? info.name : "?");

  scene::GameOptions options;
  options.ip = ip;
  options.seed = 3;
  const std::filesystem::path prefs = std::filesystem::temp_directory_path() /
                                      ("loteria-screen-bench-" + std::to_string(getpid()) + ".json");
  options.prefsPath = prefs;
  scene::Game game = scene::MakeGame(options);
  platform::Engine& engine = *game.engine;
  frontend::Renderer renderer(sdl, &game.catalogue);
  constexpr double kDt = 1.0 / 60;

  // To the solo screen, as a player gets there (cards are painted when first shown).
  WindowFrame(engine, renderer, sdl, kDt);
  engine.scene().FindComponent<platform::InputField>("nameInputField")->SetText("Ana");
  WindowFrame(engine, renderer, sdl, kDt);
  Click(engine, "playButton");
  WindowFrame(engine, renderer, sdl, kDt);
  Click(engine, "soloButton");
  for (int i = 0; i < 30; ++i) WindowFrame(engine, renderer, sdl, kDt);

  // Comenzar to the first frame of the game screen.
  const auto pressed = Clock::now();
  Click(engine, "startSoloButton");
  WindowFrame(engine, renderer, sdl, kDt);
  const double startMs = Ms(Clock::now() - pressed);
  std::printf("Comenzar to the game screen's first frame: %.1f ms\n", startMs);

  // Frames while a card is shown, as the window draws them (what changed) and drawn in full.
  while (!engine.scene().Find("cardPanel")->activeSelf()) WindowFrame(engine, renderer, sdl, kDt);
  engine.scene().FindComponent<platform::Toggle>("beansToggles[0]")->SetIsOn(true);
  // Frames that drew something apart from frames with nothing to draw.
  for (const bool full : {false, true}) {
    std::vector<double> drawing, idle;
    while (static_cast<int>(drawing.size() + idle.size()) < frames) {
      const bool cardShown = engine.scene().Find("cardPanel")->activeSelf();
      const auto t0 = Clock::now();
      const bool drew = WindowFrame(engine, renderer, sdl, kDt, full);
      if (!cardShown) continue;  // between cards: not counted
      (drew ? drawing : idle).push_back(Ms(Clock::now() - t0));
    }
    const Spread drawn = Of(drawing), nothing = Of(idle);
    std::printf("game screen with a card shown, %s: %zu frames drew, median %.2f ms, worst %.2f ms; "
                "%zu had nothing to draw, median %.3f ms, worst %.3f ms\n",
                full ? "every frame drawn in full" : "as the window draws", drawing.size(),
                drawn.median, drawn.worst, idle.size(), nothing.median, nothing.worst);
  }

  std::filesystem::remove(prefs);
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
