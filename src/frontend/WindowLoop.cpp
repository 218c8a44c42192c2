#include "frontend/WindowLoop.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "frontend/Window.h"
#include "platform/log.h"

namespace frontend {

namespace {

using platform::log::Line;

// What moves by itself (the spinning sun, a fade, the caret) is drawn at most 30 times a
// second; a player's input is drawn at once.
constexpr double kAnimationFrame = 1.0 / 30;
// After a look that found nothing to draw, the next look waits this much longer.
constexpr double kQuietLook = 1.0 / 20;
// A screen unchanged this long is still: the loop looks at its timers less often.
constexpr double kStillAfter = 0.5;

ViewMapping MappingOf(SDL_Window* window, SDL_Renderer* renderer, const platform::Scene& scene) {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  ViewMapping m;
  m.windowWidth = static_cast<float>(std::max(ww, 1));
  m.windowHeight = static_cast<float>(std::max(wh, 1));
  m.outputWidth = static_cast<float>(std::max(ow, 1));
  m.outputHeight = static_cast<float>(std::max(oh, 1));
  m.layout = Layout::Fit(ow, oh, scene.canvasWidth(), scene.canvasHeight());
  return m;
}

}  // namespace

WindowLoop::WindowLoop(platform::Engine& engine, SDL_Window* window, SDL_Renderer* sdl,
                       const scene::CatalogueData& catalogue, const WindowOptions& options)
    : engine_(engine),
      window_(window),
      sdl_(sdl),
      options_(options),
      renderer_(sdl, &catalogue),
      savedInput_(engine.inputPump),
      savedDraw_(engine.drawHook),
      generation_(engine.sceneGeneration()),
      lastTurn_(SDL_GetPerformanceCounter()) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl, &info);
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  SDL_StopTextInput();  // SDL starts with typing on; it is turned on while a field is focused
  input_.onTextInput = [](bool on) {
    if (on) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  };
  engine_.inputPump = [this] { PumpEvents(); };
  engine_.drawHook = [this] { DrawFrame(); };
}

WindowLoop::~WindowLoop() {
  engine_.inputPump = savedInput_;
  engine_.drawHook = savedDraw_;
  if (input_.focused() != nullptr) SDL_StopTextInput();
  if (awake_ == 1) SDL_EnableScreenSaver();
}

// The input's mapping from the window to the canvas, and the window's shape for the scene's
// screens that turn their canvas for a landscape window.
void WindowLoop::SetMapping() {
  const ViewMapping m = MappingOf(window_, sdl_, engine_.scene());
  engine_.viewAspect = m.outputWidth / m.outputHeight;
  input_.SetMapping(m);
}

void WindowLoop::PumpEvents() {
  platform::Scene& scene = engine_.scene();
  const double now = engine_.clock().time();
  if (engine_.sceneGeneration() != generation_) {
    generation_ = engine_.sceneGeneration();
    input_.Reset();
    renderer_.Reset();
    dirty_ = true;
  }
  SetMapping();
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    sawEvent_ = true;
    switch (e.type) {
      case SDL_QUIT:
        running_ = false;
        break;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(e.window);
        break;
      case SDL_RENDER_DEVICE_RESET:
        renderer_.ReloadTextures();
        dirty_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
        renderer_.Invalidate();
        dirty_ = true;
        break;
      default:
        if (input_.Handle(e, scene, now)) dirty_ = true;
        break;
    }
  }
  if (input_.Validate()) dirty_ = true;
  renderer_.SetFocus(input_.focusedObject(), input_.focusSince());
  renderer_.SetPressed(input_.pressed());
}

void WindowLoop::HandleWindowEvent(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
    renderer_.OutputResized();
    SetMapping();
  }
  if (event.event == SDL_WINDOWEVENT_CLOSE) running_ = false;
  if (event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_SHOWN ||
      event.event == SDL_WINDOWEVENT_RESTORED) {
    renderer_.Invalidate();
  }
  dirty_ = true;
}

bool WindowLoop::DrawDue(double t) const {
  if (!dirty_ && engine_.scene().revision() == lastRevision_ && !renderer_.NeedsRedraw(t)) return false;
  if (dirty_ || sawEvent_) return true;
  // Animation at most every kAnimationFrame, and after a quiet look a little less often (a
  // spinner under a cover, a fraction of a pixel turned).
  return t - lastDrawAt_ >= kAnimationFrame && t >= quietUntil_;
}

void WindowLoop::DrawFrame() {
  const platform::Scene& scene = engine_.scene();
  const double t = engine_.clock().time();
  if (!DrawDue(t)) return;
  // Only what changed is drawn again; a change too small to see (a slow spinner's fraction
  // of a pixel) draws and presents nothing.
  const Uint64 began = SDL_GetPerformanceCounter();
  const bool changed = renderer_.Update(scene, t);
  lastRevision_ = scene.revision();
  quietUntil_ = changed ? 0 : t + kQuietLook;
  if (!changed && !dirty_) return;
  lastDrawAt_ = t;
  renderer_.Show();
  SDL_RenderPresent(sdl_);
  if (!options_.frameLogPath.empty()) {
    const double ms = static_cast<double>(SDL_GetPerformanceCounter() - began) * 1000.0 /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    frameLog_.push_back({t, ms, renderer_.redrawnPixels()});
  }
  LogFirstFrame();
  dirty_ = false;
  drew_ = true;
}

void WindowLoop::LogFirstFrame() {
  if (shown_) return;
  shown_ = true;
  if (options_.startedAt != std::chrono::steady_clock::time_point{}) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - options_.startedAt);
    Line("window: first frame on screen " + std::to_string(ms.count()) + " ms after start");
  }
}

void WindowLoop::KeepScreenAwake() {
  const int wantAwake =
      engine_.screen().sleepTimeout == platform::ScreenSettings::kNeverSleep ? 1 : 0;
  if (wantAwake == awake_) return;
  if (wantAwake == 1) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
  awake_ = wantAwake;
}

void WindowLoop::Step() {
  KeepScreenAwake();
  const Uint64 now = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double dt = std::clamp(static_cast<double>(now - lastTurn_) / freq, 0.0, 0.1);
  lastTurn_ = now;
  drew_ = false;
  sawEvent_ = false;
  engine_.Frame(dt);
  ++frames_;
  // Once the first screen is up, paint one more picture a frame until all are ready, so a
  // game never waits for its cards.
  if (shown_ && warming_ && !sawEvent_) warming_ = renderer_.art().WarmUp();
  Rest(now);
}

void WindowLoop::Rest(Uint64 frameStart) {
  if (!drew_ && !sawEvent_) {
    // Nothing changed: sleep until an event arrives or the timers need a look; once the
    // screen has been still for a moment, look less often (a timer then ends at most
    // 50 ms late, while a player's input still wakes the loop at once).
    const bool still = engine_.clock().time() - lastDrawAt_ > kStillAfter;
    SDL_WaitEventTimeout(nullptr, still ? 50 : 16);
  } else if (drew_ && !vsync_) {
    // Without vsync, keep an animation to about 120 frames a second.
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    const int rest = static_cast<int>((1.0 / 120 - spent) * 1000);
    if (rest > 0) SDL_WaitEventTimeout(nullptr, rest);
  }
}

void WindowLoop::Run() {
  while (running_ && !(options_.quitAfterFrames >= 0 && frames_ >= options_.quitAfterFrames)) Step();
}

bool WindowLoop::SaveScreenshot(const std::string& path) {
  renderer_.Draw(engine_.scene(), engine_.clock().time());
  const bool saved = SaveRenderTarget(sdl_, path);
  SDL_RenderPresent(sdl_);
  return saved;
}

void WindowLoop::WriteFrameLog() const {
  if (options_.frameLogPath.empty()) return;
  std::ofstream log(options_.frameLogPath);
  for (const FrameRecord& f : frameLog_) log << f.gameTime << ' ' << f.ms << ' ' << f.redrawn << '\n';
  if (!log) Line("window: could not write the frame log " + options_.frameLogPath);
}

}  // namespace frontend
