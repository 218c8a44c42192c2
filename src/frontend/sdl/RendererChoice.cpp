/*
 * Picks the window's renderer by going down a list, a null result at one step leading on to the
 * next. The X server is asked first, since that needs no GL context; only when it may have a card
 * is an accelerated renderer made, and that one is then asked what really draws it. A driver named
 * in the hint skips both checks, but not the last fallback to software.
 */
#include "frontend/sdl/RendererChoice.h"

#include <SDL_syswm.h>

#include <cstring>
#include <string>

#include "platform/log.h"

#ifdef LOTERIA_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace frontend {

namespace {

using platform::log::Line;

// Whether the window's X server offers OpenGL no way to a graphics card (no DRI2, DRI3 or
// NVIDIA's GLX, as on Xvfb): GL there is rasterized on the CPU, so the window need not even
// start it to find out.
bool XServerWithoutGpu(SDL_Window* window) {
#ifdef LOTERIA_HAVE_X11
  SDL_SysWMinfo wm;
  // SDL compares this version with its own before filling the struct, so the query fails unless it
  // is set first.
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(window, &wm) != SDL_TRUE || wm.subsystem != SDL_SYSWM_X11 ||
      wm.info.x11.display == nullptr) {
    return false;
  }
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    // One of the extensions is enough to answer false, which only means that a card is possible:
    // SoftwareGl still checks the renderer made after it.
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
  // Six characters are compared so that "opengles2" matches as well as "opengl".
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
      std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  // glGetString answers for the current context, which creating the GL renderer has just made;
  // without one it gives null.
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(name, soft) != nullptr) return true;
  }
  return false;
}

SDL_Renderer* SoftwareRenderer(SDL_Window* window, const char* why) {
  // Set before the renderer is made, or SDL may present the window's surface through a GL texture,
  // bringing back the cost avoided here.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* made = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (made != nullptr) Line(std::string("window: ") + why + "; using SDL's software renderer");
  return made;
}

}  // namespace

SDL_Renderer* ChooseRenderer(SDL_Window* window) {
  const bool driverAsked = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  SDL_Renderer* sdl = nullptr;
  if (!driverAsked && XServerWithoutGpu(window)) {
    sdl = SoftwareRenderer(window, "the display has no way to a graphics card");
  }
  if (sdl == nullptr) {
    sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (sdl != nullptr && !driverAsked && SoftwareGl(sdl)) {
      // A window holds one renderer at a time, so this one must go before the next can be created.
      SDL_DestroyRenderer(sdl);
      sdl = SoftwareRenderer(window, "the OpenGL driver draws in software");
    }
  }
  if (sdl == nullptr) {
    Line(std::string("window: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (sdl == nullptr) {
    Line(std::string("window: no renderer: ") + SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdl, &info);
  // Read back from the renderer, as asking for vsync does not guarantee it.
  const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  Line(std::string("window: drawing with ") + (info.name ? info.name : "?") +
       (vsync ? " (vsync)" : ""));
  return sdl;
}

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr &&
         std::string(info.name) == "software";
}

}  // namespace frontend
