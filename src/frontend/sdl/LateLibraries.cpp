// SDL2_ttf and SDL2_image, loaded the first time the game calls one of their functions instead
// of before its main(): the first frame (the backdrop) needs neither, and between them they bring
// a dozen libraries of their own (FreeType, HarfBuzz, GLib, libtiff, libwebp, libjpeg...), whose
// loading would delay it. The game calls them through their own headers as if it were linked
// with them; the definitions here stand in for the functions it uses, each passing the call to
// the library's own. The header declares each one, so a definition of another type does not
// compile.
//
// A library that cannot be loaded is logged once; its functions then fail as they say they do
// (a null surface or font, -1, with SDL_GetError telling why), and the game goes on without fonts
// or art as it would on any such failure.
#include "frontend/sdl/LateLibraries.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "platform/log.h"

namespace frontend {

void* LateLibrary::Find(const char* name) {
  std::call_once(once_, [this] {
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      const char* why = dlerror();
      error_ = std::string(soname_) + " cannot be loaded: " + (why ? why : "no reason given");
      platform::log::Line("window: " + error_);
    }
  });
  if (handle_ == nullptr) {
    SDL_SetError("%s", error_.c_str());
    return nullptr;
  }
  // Looked up in the library (and what it links) alone: never these stand-ins again.
  void* found = dlsym(handle_, name);
  if (found == nullptr) SDL_SetError("%s has no %s", soname_, name);
  return found;
}

}  // namespace frontend

namespace {

using frontend::LateLibrary;

LateLibrary& Ttf() {
  static LateLibrary library("libSDL2_ttf-2.0.so.0");
  return library;
}

LateLibrary& Image() {
  static LateLibrary library("libSDL2_image-2.0.so.0");
  return library;
}

// What a function returns when its library is not there: null for a pointer, -1 for a count or
// a status (the libraries' own way to fail), nothing for none.
template <typename R>
R Failed() {
  if constexpr (std::is_pointer_v<R>) {
    return nullptr;
  } else if constexpr (!std::is_void_v<R>) {
    return -1;
  }
}

// The body of a stand-in: its function, looked up once, called with the same arguments. Without
// it, each call fails afresh, SDL's error saying why.
#define LATE(library, name, ...)                                                     \
  static const auto real = reinterpret_cast<decltype(&name)>(library.Find(#name));  \
  if (real == nullptr) {                                                             \
    library.Find(#name);                                                             \
    return Failed<decltype(name(__VA_ARGS__))>();                                    \
  }                                                                                  \
  return real(__VA_ARGS__)

}  // namespace

int TTF_Init(void) { LATE(Ttf(), TTF_Init); }
void TTF_Quit(void) { LATE(Ttf(), TTF_Quit); }
TTF_Font* TTF_OpenFont(const char* file, int ptsize) { LATE(Ttf(), TTF_OpenFont, file, ptsize); }
void TTF_CloseFont(TTF_Font* font) { LATE(Ttf(), TTF_CloseFont, font); }
int TTF_SetFontSize(TTF_Font* font, int ptsize) { LATE(Ttf(), TTF_SetFontSize, font, ptsize); }
void TTF_SetFontWrappedAlign(TTF_Font* font, int align) {
  LATE(Ttf(), TTF_SetFontWrappedAlign, font, align);
}
int TTF_FontLineSkip(const TTF_Font* font) { LATE(Ttf(), TTF_FontLineSkip, font); }
int TTF_GlyphIsProvided32(TTF_Font* font, Uint32 ch) { LATE(Ttf(), TTF_GlyphIsProvided32, font, ch); }
int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h) {
  LATE(Ttf(), TTF_SizeUTF8, font, text, w, h);
}
SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg) {
  LATE(Ttf(), TTF_RenderUTF8_Blended, font, text, fg);
}
SDL_Surface* TTF_RenderUTF8_Blended_Wrapped(TTF_Font* font, const char* text, SDL_Color fg,
                                            Uint32 wrapLength) {
  LATE(Ttf(), TTF_RenderUTF8_Blended_Wrapped, font, text, fg, wrapLength);
}
SDL_Surface* TTF_RenderGlyph32_Blended(TTF_Font* font, Uint32 ch, SDL_Color fg) {
  LATE(Ttf(), TTF_RenderGlyph32_Blended, font, ch, fg);
}

SDL_Surface* IMG_LoadSizedSVG_RW(SDL_RWops* src, int width, int height) {
  LATE(Image(), IMG_LoadSizedSVG_RW, src, width, height);
}
int IMG_SavePNG(SDL_Surface* surface, const char* file) { LATE(Image(), IMG_SavePNG, surface, file); }
