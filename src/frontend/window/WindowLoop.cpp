#include "frontend/window/WindowLoop.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "frontend/sdl/RendererChoice.h"
#include "frontend/window/Window.h"
#include "platform/log.h"
#include "scene/Game.h"

namespace frontend {

namespace {

using platform::log::Line;

// A tween or a fade is drawn at most this often (a card's half-second flip in fifteen frames);
// a player's input, and what the game changes (a spinning decoration's step, a card called), is
// drawn on the frame it comes.
constexpr double kAnimationFrame = 1.0 / 30;
// Without a wake-up event (SDL has none left to register), a datagram or a command line waits
// at most this long.
constexpr std::int64_t kLongestSleepWithoutWakeUp = 20000;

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
      catalogue_(catalogue),
      cardsLanguage_(engine.language()),
      wordedCatalogue_(scene::InLanguage(catalogue, *engine.translations, cardsLanguage_)),
      renderer_(sdl, &wordedCatalogue_),
      savedInput_(engine.inputPump),
      savedDraw_(engine.drawHook),
      pacer_(engine, SdlSleeper()),
      generation_(engine.sceneGeneration()) {
  // SDL's software renderer draws into the window surface, which keeps its picture.
  presentsRects_ = IsSoftwareRenderer(sdl);
  renderer_.SetTargetKeepsPicture(presentsRects_);
  if (presentsRects_) renderer_.SetOutputSurface([window] { return SDL_GetWindowSurface(window); });
  const Uint32 wake = SDL_RegisterEvents(1);
  if (wake != static_cast<Uint32>(-1)) {
    wakeEvent_ = wake;
    // Called from any thread; one event waits in the queue at a time, however many come.
    engine_.wakeUp()->Set([wake, pending = wakePending_] {
      if (pending->exchange(true)) return;
      SDL_Event e{};
      e.type = wake;
      SDL_PushEvent(&e);
    });
  } else {
    Line(std::string("window: no wake-up event (") + SDL_GetError() + "); sleeping at most 20 ms");
  }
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
  engine_.wakeUp()->Set(nullptr);
  engine_.SetOnScreen(true);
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
    if (wakeEvent_ != 0 && e.type == wakeEvent_) continue;  // it only ended the sleep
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
  // Only once the queue is drained: a wake-up whose event this drain took must not leave the
  // flag set, or no later wake-up would push one (the loop would sleep through them). One that
  // comes after the drain leaves its event queued, and the next sleep ends at once on it.
  wakePending_->store(false);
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
  // Hidden or minimised, nothing can be seen: nothing is drawn, and what moves by itself holds.
  if (event.event == SDL_WINDOWEVENT_HIDDEN || event.event == SDL_WINDOWEVENT_MINIMIZED) {
    visible_ = false;
  } else if (event.event == SDL_WINDOWEVENT_SHOWN || event.event == SDL_WINDOWEVENT_RESTORED ||
             event.event == SDL_WINDOWEVENT_EXPOSED) {
    visible_ = true;
  }
  engine_.SetOnScreen(visible_);
  dirty_ = true;
}

bool WindowLoop::DrawDue(double t) const {
  if (!visible_) return false;
  if (dirty_ || sawEvent_ || engine_.scene().revision() != lastRevision_) return true;
  // What moves by itself alone: at most every kAnimationFrame.
  return renderer_.NeedsRedraw(t) && t - lastDrawAt_ >= kAnimationFrame - 1e-6;
}

std::int64_t WindowLoop::NextDrawMicros() const {
  if (!visible_) return platform::Clock::kNever;
  const double t = engine_.clock().time();
  if (dirty_) return engine_.clock().timeMicros();
  const double next = renderer_.NextChangeAt(t);
  if (!std::isfinite(next)) return platform::Clock::kNever;
  return platform::Clock::ToMicros(std::max(next, lastDrawAt_ + kAnimationFrame));
}

platform::FramePacer::Sleeper WindowLoop::SdlSleeper() {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  auto now = [freq] {
    return static_cast<std::int64_t>(static_cast<double>(SDL_GetPerformanceCounter()) / freq * 1e6);
  };
  auto wait = [this](std::int64_t timeout) {
    if (wakeEvent_ == 0) timeout = std::min(timeout, kLongestSleepWithoutWakeUp);
    if (timeout == platform::Clock::kNever) return SDL_WaitEvent(nullptr) != 0;
    // Whole milliseconds, rounded up: the frame comes at its time, never before it.
    const std::int64_t ms = (timeout + 999) / 1000;
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::int64_t>(ms, 1 << 30))) != 0;
  };
  return {now, wait};
}

void WindowLoop::Present() {
  if (!presentsRects_) {
    renderer_.Show();
    SDL_RenderPresent(sdl_);
    return;
  }
  // The picture is in the window surface already: what was drawn again goes to the screen.
  SDL_RenderFlush(sdl_);
  const std::vector<SDL_Rect>& rects = renderer_.redrawnRegions();
  if (rects.empty()) return;
  if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) {
    SDL_RenderPresent(sdl_);  // the whole surface, then
  }
}

void WindowLoop::DrawFrame() {
  // The cards show their names in the language of the texts drawn with them.
  if (engine_.language() != cardsLanguage_) {
    cardsLanguage_ = engine_.language();
    wordedCatalogue_ = scene::InLanguage(catalogue_, *engine_.translations, cardsLanguage_);
    renderer_.SetCatalogue(&wordedCatalogue_);
    dirty_ = true;
  }
  const platform::Scene& scene = engine_.scene();
  const double t = engine_.clock().time();
  if (!DrawDue(t)) return;
  // Only what changed is drawn again; a change too small to see (a slow spinner's fraction
  // of a pixel) draws and presents nothing.
  const Uint64 began = SDL_GetPerformanceCounter();
  const bool changed = renderer_.Update(scene, t);
  lastRevision_ = scene.revision();
  if (!changed && !dirty_) return;
  lastDrawAt_ = t;
  Present();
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
  // The window's icon, the menu entry's own picture, once the art can be drawn: the first
  // frame is not kept waiting for it.
  if (const SDL_Surface* icon = renderer_.art().Surface("ui:icon")) {
    SDL_SetWindowIcon(window_, const_cast<SDL_Surface*>(icon));  // SDL only reads it
  } else {
    Line("window: no icon (art/icon.svg)");
  }
  if (options_.startedAt != std::chrono::steady_clock::time_point{}) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - options_.startedAt);
    Line("window: first full frame on screen " + std::to_string(ms.count()) + " ms after start");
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

void WindowLoop::Step(std::int64_t dueMicros) {
  KeepScreenAwake();
  drew_ = false;
  sawEvent_ = false;
  pacer_.Frame();
  ++frames_;
  pacer_.Sleep(std::min(dueMicros, NextDrawMicros()));
}

void WindowLoop::Run() {
  // A run of a set number of frames (a smoke test) turns at least every 1/60 s, so that it
  // ends on a still screen too.
  const bool counted = options_.quitAfterFrames >= 0;
  while (running_ && !(counted && frames_ >= options_.quitAfterFrames)) {
    Step(counted ? engine_.clock().timeMicros() + 16667 : platform::Clock::kNever);
  }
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
