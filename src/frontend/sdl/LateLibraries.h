#pragma once
// A shared library loaded the first time one of its functions is wanted (LateLibraries.cpp has
// SDL2_ttf's and SDL2_image's stand-ins on it).
#include <mutex>
#include <string>

namespace frontend {

class LateLibrary {
 public:
  explicit LateLibrary(const char* soname) : soname_(soname) {}

  // The library's own function `name`, the library loaded on the first call. Null when the
  // library cannot be loaded (logged once, "window: SONAME cannot be loaded: ...") or has no
  // such function; SDL_GetError then says which.
  void* Find(const char* name);

 private:
  const char* soname_;
  std::once_flag once_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace frontend
