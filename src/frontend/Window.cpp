#include "frontend/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <future>
#include <string>

#include "driver/Headless.h"
#include "frontend/Input.h"
#include "frontend/Renderer.h"
#include "platform/log.h"

#ifdef LOTERIA_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace frontend {

using platform::GameObject;
using platform::Scene;

// ---------------------------------------------------------------------------------------------
// Input.

ViewMapping ViewMapping::ForOutput(int width, int height) {
  ViewMapping m;
  m.windowWidth = m.outputWidth = static_cast<float>(width);
  m.windowHeight = m.outputHeight = static_cast<float>(height);
  m.layout = Layout::Fit(width, height);
  return m;
}

void ViewMapping::ToCanvas(float wx, float wy, float* cx, float* cy) const {
  const float px = windowWidth > 0 ? wx * outputWidth / windowWidth : wx;
  const float py = windowHeight > 0 ? wy * outputHeight / windowHeight : wy;
  const float s = layout.scale > 0 ? layout.scale : 1;
  *cx = (px - layout.offsetX) / s;
  *cy = (py - layout.offsetY) / s;
}

namespace {

template <class T>
T* Live(GameObject* go) {
  if (go == nullptr) return nullptr;
  T* c = go->GetComponent<T>();
  return c != nullptr && c->enabled() ? c : nullptr;
}

bool Usable(const GameObject* go) { return go != nullptr && go->activeInHierarchy(); }

// Text a player may paste into a field: one line, no control characters.
std::string OneLine(const char* s) {
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    const auto ch = static_cast<unsigned char>(*p);
    if (ch == '\n' || ch == '\r' || ch == '\t') {
      out += ' ';
    } else if (ch >= 0x20 && ch != 0x7F) {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

}  // namespace

GameObject* InputHandler::WidgetAt(GameObject* hit) {
  for (GameObject* g = hit; g != nullptr; g = g->parent()) {
    if (Live<platform::Button>(g) || Live<platform::Toggle>(g) || Live<platform::Slider>(g) ||
        Live<platform::InputField>(g)) {
      return g;
    }
  }
  return nullptr;
}

bool InputHandler::Focus(platform::InputField* field, double now) {
  if (field == focused_) return false;
  const bool wasTyping = focused_ != nullptr;
  focused_ = field;
  focusSince_ = now;
  if (onTextInput && wasTyping != (field != nullptr)) onTextInput(field != nullptr);
  return true;
}

bool InputHandler::EndEditing() { return Focus(nullptr, focusSince_); }

bool InputHandler::Press(Scene& scene, float x, float y, double now) {
  GameObject* target = WidgetAt(scene.HitTest(x, y));
  bool changed = pressed_ != target;
  pressed_ = target;
  dragging_ = nullptr;
  auto* field = Live<platform::InputField>(target);
  if (field != nullptr && field->interactable()) {
    changed |= Focus(field, now);
  } else {
    changed |= Focus(nullptr, now);
  }
  if (auto* slider = Live<platform::Slider>(target); slider != nullptr && slider->interactable()) {
    dragging_ = slider;
    slider->SetValue(SliderTrack::Of(target->WorldRect()).ValueAt(*slider, x));
  }
  return changed;
}

bool InputHandler::Move(Scene&, float x, float) {
  if (dragging_ == nullptr) return false;
  GameObject* go = dragging_->gameObject();
  if (!Usable(go) || !dragging_->interactable() || !dragging_->enabled()) {
    dragging_ = nullptr;
    return false;
  }
  dragging_->SetValue(SliderTrack::Of(go->WorldRect()).ValueAt(*dragging_, x));
  return false;
}

bool InputHandler::Release(Scene& scene, float x, float y) {
  GameObject* pressed = pressed_;
  pressed_ = nullptr;
  dragging_ = nullptr;
  if (pressed == nullptr) return false;
  if (Usable(pressed) && WidgetAt(scene.HitTest(x, y)) == pressed) {
    if (auto* button = Live<platform::Button>(pressed); button != nullptr && button->interactable()) {
      button->Click();
    } else if (auto* toggle = Live<platform::Toggle>(pressed);
               toggle != nullptr && toggle->interactable()) {
      toggle->SetIsOn(!toggle->isOn());
    }
  }
  return true;
}

bool InputHandler::Type(const std::string& utf8, double now) {
  if (focused_ == nullptr || utf8.empty() || !focused_->interactable()) return false;
  focused_->SetText(focused_->text() + utf8);
  focusSince_ = now;  // the caret stays lit while typing
  return true;
}

bool InputHandler::Backspace(double now) {
  if (focused_ == nullptr || !focused_->interactable()) return false;
  std::string t = focused_->text();
  if (t.empty()) return false;
  std::size_t cut = t.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
  t.erase(cut);
  focused_->SetText(std::move(t));
  focusSince_ = now;
  return true;
}

bool InputHandler::PressKey(Scene& scene, bool enter) {
  for (const auto& owned : scene.objects()) {
    GameObject* go = owned.get();
    auto* button = Live<platform::Button>(go);
    if (button == nullptr || !(enter ? button->submits : button->cancels)) continue;
    if (!button->interactable() || !Usable(go)) continue;
    // Only one a player could reach: nothing over its centre.
    const platform::Rect r = go->WorldRect();
    if (WidgetAt(scene.HitTest(r.CenterX(), r.CenterY())) != go) continue;
    button->Click();
    return true;
  }
  return false;
}

bool InputHandler::Validate() {
  bool changed = false;
  if (focused_ != nullptr &&
      (!Usable(focused_->gameObject()) || !focused_->enabled() || !focused_->interactable())) {
    changed |= EndEditing();
  }
  if (pressed_ != nullptr && !Usable(pressed_)) {
    pressed_ = nullptr;
    dragging_ = nullptr;
    changed = true;
  }
  return changed;
}

void InputHandler::Reset() {
  if (focused_ != nullptr && onTextInput) onTextInput(false);
  focused_ = nullptr;
  pressed_ = nullptr;
  dragging_ = nullptr;
  mouseDown_ = false;
  fingerDown_ = false;
}

bool InputHandler::Handle(const SDL_Event& e, Scene& scene, double now) {
  float x = 0, y = 0;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (fingerDown_) return false;
      mouseDown_ = true;
      mapping_.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y), &x, &y);
      return Press(scene, x, y, now);
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
      mapping_.ToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), &x, &y);
      return Move(scene, x, y);
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (!mouseDown_) return false;
      mouseDown_ = false;
      mapping_.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y), &x, &y);
      return Release(scene, x, y);
    case SDL_FINGERDOWN:
      if (fingerDown_ || mouseDown_) return false;  // one pointer at a time
      fingerDown_ = true;
      finger_ = e.tfinger.fingerId;
      mapping_.ToCanvas(e.tfinger.x * mapping_.windowWidth, e.tfinger.y * mapping_.windowHeight, &x, &y);
      return Press(scene, x, y, now);
    case SDL_FINGERMOTION:
      if (!fingerDown_ || e.tfinger.fingerId != finger_) return false;
      mapping_.ToCanvas(e.tfinger.x * mapping_.windowWidth, e.tfinger.y * mapping_.windowHeight, &x, &y);
      return Move(scene, x, y);
    case SDL_FINGERUP:
      if (!fingerDown_ || e.tfinger.fingerId != finger_) return false;
      fingerDown_ = false;
      mapping_.ToCanvas(e.tfinger.x * mapping_.windowWidth, e.tfinger.y * mapping_.windowHeight, &x, &y);
      return Release(scene, x, y);
    case SDL_TEXTINPUT:
      return Type(OneLine(e.text.text), now);
    case SDL_KEYDOWN: {
      const SDL_Keycode key = e.key.keysym.sym;
      const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
      const bool back = key == SDLK_ESCAPE || key == SDLK_AC_BACK;
      if (focused_ == nullptr) {
        if (e.key.repeat != 0 || (!enter && !back)) return false;
        return PressKey(scene, enter);
      }
      if (key == SDLK_BACKSPACE) return Backspace(now);
      if (back) return EndEditing();
      if (enter) {
        // Typed, and on: Enter ends typing and goes on.
        EndEditing();
        PressKey(scene, true);
        return true;
      }
      if (key == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) != 0 && SDL_HasClipboardText()) {
        char* clip = SDL_GetClipboardText();
        const bool typed = clip != nullptr && Type(OneLine(clip), now);
        SDL_free(clip);
        return typed;
      }
      return false;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------
// The window.

namespace {

// Puts the engine's hooks back as they were, however the window ends.
struct HookRestore {
  platform::Engine& engine;
  platform::Engine::Hook input, draw;
  explicit HookRestore(platform::Engine& e) : engine(e), input(e.inputPump), draw(e.drawHook) {}
  ~HookRestore() {
    engine.inputPump = input;
    engine.drawHook = draw;
  }
  HookRestore(const HookRestore&) = delete;
  HookRestore& operator=(const HookRestore&) = delete;
};

// Whether the window's X server offers OpenGL no way to a graphics card (no DRI2, DRI3 or
// NVIDIA's GLX, as on Xvfb): GL there is rasterized on the CPU, so the window need not even
// start it to find out.
bool XServerWithoutGpu(SDL_Window* window) {
#ifdef LOTERIA_HAVE_X11
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11 ||
      wm.info.x11.display == nullptr) {
    return false;
  }
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(wm.info.x11.display, extension, &opcode, &event, &error) != 0) return false;
  }
  return true;
#else
  (void)window;
  return false;
#endif
}

// Whether the renderer is OpenGL rasterized on the CPU (Mesa's llvmpipe, softpipe, swrast).
bool SoftwareGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
      std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(name, soft) != nullptr) return true;
  }
  return false;
}

ViewMapping MappingOf(SDL_Window* window, SDL_Renderer* renderer) {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  ViewMapping m;
  m.windowWidth = static_cast<float>(std::max(ww, 1));
  m.windowHeight = static_cast<float>(std::max(wh, 1));
  m.outputWidth = static_cast<float>(std::max(ow, 1));
  m.outputHeight = static_cast<float>(std::max(oh, 1));
  m.layout = Layout::Fit(ow, oh);
  return m;
}

}  // namespace

int RunWindow(platform::Engine& engine, const scene::CatalogueData& cat, const WindowOptions& opts) {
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
  SDL_GetWindowSizeInPixels(window, &pixelsW, &pixelsH);
  std::future<std::vector<AheadPicture>> ahead =
      RenderAhead(Renderer::ShownPictures(engine.scene()), Layout::Fit(pixelsW, pixelsH).scale);
  // GL rasterized on the CPU (Mesa's llvmpipe: no graphics card, or a virtual display) costs
  // several times what SDL's own software renderer does for this flat 2D picture, above all to
  // present each frame. Without a card, SDL's renderer draws straight into the window.
  const bool driverAsked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  auto softwareRenderer = [&](const char* why) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* made = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (made != nullptr) Line(std::string("window: ") + why + "; using SDL's software renderer");
    return made;
  };
  SDL_Renderer* sdl = nullptr;
  if (!driverAsked && XServerWithoutGpu(window)) {
    sdl = softwareRenderer("the display has no way to a graphics card");
  }
  if (sdl == nullptr) {
    sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (sdl != nullptr && !driverAsked && SoftwareGl(sdl)) {
      SDL_DestroyRenderer(sdl);
      sdl = softwareRenderer("the OpenGL driver draws in software");
    }
  }
  if (sdl == nullptr) {
    Line(std::string("window: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (sdl == nullptr) {
    Line(std::string("window: no renderer: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl, &info);
  const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  Line(std::string("window: drawing with ") + (info.name ? info.name : "?") +
       (vsync ? " (vsync)" : ""));
  SDL_StopTextInput();  // SDL starts with typing on; it is turned on while a field is focused

  int status = 0;
  {
    HookRestore restore(engine);
    Renderer renderer(sdl, &cat);
    try {
      renderer.art().Adopt(ahead.get());
    } catch (const std::exception& e) {
      Line(std::string("window: the first screen's art was not made ahead: ") + e.what());
    }
    InputHandler input;
    input.onTextInput = [](bool on) {
      if (on) {
        SDL_StartTextInput();
      } else {
        SDL_StopTextInput();
      }
    };

    bool running = true;
    bool dirty = true;
    bool drew = false;
    struct FrameRecord {
      double gameTime, ms;
      long long redrawn;
    };
    std::vector<FrameRecord> frameLog;
    bool sawEvent = false;
    bool shown = false;
    std::uint64_t lastRevision = 0;
    double lastDrawAt = -1;
    constexpr double kAnimationFrame = 1.0 / 30;
    constexpr double kQuietLook = 1.0 / 20;
    constexpr double kStillAfter = 0.5;
    double quietUntil = 0;
    std::uint64_t generation = engine.sceneGeneration();
    int awake = -1;  // screen saver state set so far: -1 none, 0 allowed, 1 kept off

    engine.inputPump = [&] {
      Scene& scene = engine.scene();
      const double now = engine.clock().time();
      if (engine.sceneGeneration() != generation) {
        generation = engine.sceneGeneration();
        input.Reset();
        renderer.Reset();
        dirty = true;
      }
      input.SetMapping(MappingOf(window, sdl));
      SDL_Event e;
      while (SDL_PollEvent(&e) != 0) {
        sawEvent = true;
        switch (e.type) {
          case SDL_QUIT:
            running = false;
            break;
          case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
              renderer.OutputResized();
              input.SetMapping(MappingOf(window, sdl));
            }
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED) {
              renderer.Invalidate();
            }
            dirty = true;
            break;
          case SDL_RENDER_DEVICE_RESET:
            renderer.ReloadTextures();
            dirty = true;
            break;
          case SDL_RENDER_TARGETS_RESET:
            renderer.Invalidate();
            dirty = true;
            break;
          default:
            if (input.Handle(e, scene, now)) dirty = true;
            break;
        }
      }
      if (input.Validate()) dirty = true;
      renderer.SetFocus(input.focusedObject(), input.focusSince());
      renderer.SetPressed(input.pressed());
    };

    engine.drawHook = [&] {
      Scene& scene = engine.scene();
      const double t = engine.clock().time();
      if (!dirty && scene.revision() == lastRevision && !renderer.NeedsRedraw(t)) return;
      // What moves by itself (the spinning sun, a fade, the caret) is drawn at most 30 times a
      // second; a player's input is drawn at once.
      if (!dirty && !sawEvent && t - lastDrawAt < kAnimationFrame) return;
      // After a look that found nothing to draw (a spinner under a cover, a fraction of a pixel
      // turned), the next look waits a little longer.
      if (!dirty && !sawEvent && t < quietUntil) return;
      // Only what changed is drawn again; a change too small to see (a slow spinner's fraction
      // of a pixel) draws and presents nothing.
      const Uint64 began = SDL_GetPerformanceCounter();
      const bool changed = renderer.Update(scene, t);
      lastRevision = scene.revision();
      quietUntil = changed ? 0 : t + kQuietLook;
      if (!changed && !dirty) return;
      lastDrawAt = t;
      renderer.Show();
      SDL_RenderPresent(sdl);
      if (!opts.frameLogPath.empty()) {
        const double ms = static_cast<double>(SDL_GetPerformanceCounter() - began) * 1000.0 /
                          static_cast<double>(SDL_GetPerformanceFrequency());
        frameLog.push_back({t, ms, renderer.redrawnPixels()});
      }
      if (!shown) {
        shown = true;
        if (opts.startedAt != std::chrono::steady_clock::time_point{}) {
          const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - opts.startedAt);
          Line("window: first frame on screen " + std::to_string(ms.count()) + " ms after start");
        }
      }
      dirty = false;
      drew = true;
    };

    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    long long frames = 0;
    bool warming = true;
    // One turn of the window: a frame of the game with the real frame time, then a rest.
    auto step = [&] {
      const int wantAwake =
          engine.screen().sleepTimeout == platform::ScreenSettings::kNeverSleep ? 1 : 0;
      if (wantAwake != awake) {
        if (wantAwake == 1) {
          SDL_DisableScreenSaver();
        } else {
          SDL_EnableScreenSaver();
        }
        awake = wantAwake;
      }

      const Uint64 now = SDL_GetPerformanceCounter();
      const double dt = std::clamp(static_cast<double>(now - last) / freq, 0.0, 0.1);
      last = now;
      drew = false;
      sawEvent = false;
      engine.Frame(dt);
      ++frames;
      // Once the first screen is up, paint one more picture a frame until all are ready, so a
      // game never waits for its cards.
      if (shown && warming && !sawEvent) warming = renderer.art().WarmUp();

      if (!drew && !sawEvent) {
        // Nothing changed: sleep until an event arrives or the timers need a look; once the
        // screen has been still for a moment, look less often (a timer then ends at most
        // 50 ms late, while a player's input still wakes the loop at once).
        const bool still = engine.clock().time() - lastDrawAt > kStillAfter;
        SDL_WaitEventTimeout(nullptr, still ? 50 : 16);
      } else if (drew && !vsync) {
        // Without vsync, keep an animation to about 120 frames a second.
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        const int rest = static_cast<int>((1.0 / 120 - spent) * 1000);
        if (rest > 0) SDL_WaitEventTimeout(nullptr, rest);
      }
    };

    if (opts.commands != nullptr && opts.answers != nullptr) {
      driver::Headless commands(engine, driver::Options{});
      commands.SetFrame([&] {
        step();
        if (!running) commands.RequestQuit();
      });
      commands.AddCommand("screenshot", [&](const std::string& path) {
        if (path.empty()) return std::string("error: usage: screenshot PATH");
        renderer.Draw(engine.scene(), engine.clock().time());
        const bool saved = SaveRenderTarget(sdl, path);
        SDL_RenderPresent(sdl);
        return saved ? std::string("ok") : "error: could not write " + path + "; see the log";
      });
      status = commands.Run(*opts.commands, *opts.answers);
    } else {
      while (running && !(opts.quitAfterFrames >= 0 && frames >= opts.quitAfterFrames)) step();
    }

    if (!opts.screenshotPath.empty()) {
      renderer.Draw(engine.scene(), engine.clock().time());
      if (SaveRenderTarget(sdl, opts.screenshotPath)) {
        Line("window: saved the last frame to " + opts.screenshotPath);
      }
      SDL_RenderPresent(sdl);
    }
    if (!opts.frameLogPath.empty()) {
      std::ofstream log(opts.frameLogPath);
      for (const FrameRecord& f : frameLog) log << f.gameTime << ' ' << f.ms << ' ' << f.redrawn << '\n';
      if (!log) Line("window: could not write the frame log " + opts.frameLogPath);
    }
    if (input.focused() != nullptr) SDL_StopTextInput();
    if (awake == 1) SDL_EnableScreenSaver();
  }

  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return status;
}

bool ParseWindowOptions(const std::vector<std::string>& args, WindowOptions* opts,
                        std::vector<std::string>* rest, std::string* error) {
  auto number = [](const std::string& s, int* out) {
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    *out = v;
    return true;
  };
  auto fail = [&](const std::string& message) {
    if (error != nullptr) *error = message;
    return false;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--fullscreen") {
      opts->fullscreen = true;
    } else if (a == "--size") {
      if (!hasValue) return fail("--size needs WIDTHxHEIGHT");
      const std::string& v = args[++i];
      const auto x = v.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !number(v.substr(0, x), &w) || !number(v.substr(x + 1), &h) ||
          w < 64 || h < 64 || w > 16384 || h > 16384) {
        return fail("--size needs WIDTHxHEIGHT, each 64 to 16384, not " + v);
      }
      opts->width = w;
      opts->height = h;
    } else if (a == "--frames") {
      int n = 0;
      if (!hasValue || !number(args[++i], &n) || n < 0) return fail("--frames needs a count of 0 or more");
      opts->quitAfterFrames = n;
    } else if (a == "--screenshot") {
      if (!hasValue || args[i + 1].empty()) return fail("--screenshot needs a file path");
      opts->screenshotPath = args[++i];
    } else if (rest != nullptr) {
      rest->push_back(a);
    }
  }
  return true;
}

}  // namespace frontend
