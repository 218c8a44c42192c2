// SDL2_ttf and SDL2_image as the game has them: loaded the first time one of their functions is
// called, from any thread; a library that cannot be loaded fails each call cleanly and is
// logged once.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "frontend/sdl/LateLibraries.h"
#include "platform/log.h"

namespace {

using frontend::LateLibrary;

int LinesWith(const platform::log::Capture& log, const std::string& fragment) {
  int n = 0;
  for (const std::string& line : log.Lines()) n += line.find(fragment) != std::string::npos;
  return n;
}

TEST(LateLibrary, ALibraryThatIsNotThereFailsEachCallAndIsLoggedOnce) {
  platform::log::Capture log;
  LateLibrary missing("libloteria-no-such-library.so.0");
  EXPECT_EQ(missing.Find("TTF_Init"), nullptr);
  EXPECT_NE(std::string(SDL_GetError()).find("cannot be loaded"), std::string::npos) << SDL_GetError();
  SDL_ClearError();
  EXPECT_EQ(missing.Find("TTF_Quit"), nullptr);
  EXPECT_NE(std::string(SDL_GetError()).find("libloteria-no-such-library.so.0"), std::string::npos);
  EXPECT_EQ(LinesWith(log, "window: libloteria-no-such-library.so.0 cannot be loaded"), 1);
}

TEST(LateLibrary, FindsTheLibrarysOwnFunctionOnceFromManyThreads) {
  LateLibrary ttf("libSDL2_ttf-2.0.so.0");
  std::vector<void*> found(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < found.size(); ++i) {
    threads.emplace_back([&, i] { found[i] = ttf.Find("TTF_WasInit"); });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_NE(found[0], nullptr) << SDL_GetError();
  for (void* f : found) EXPECT_EQ(f, found[0]);
  // Its own, not a stand-in of this program's.
  EXPECT_NE(found[0], reinterpret_cast<void*>(&TTF_Init));
  EXPECT_EQ(ttf.Find("TTF_NoSuchFunction"), nullptr);
  EXPECT_NE(std::string(SDL_GetError()).find("has no TTF_NoSuchFunction"), std::string::npos);
}

// The stand-ins the game calls pass each call on, the library's answers and failures included.
TEST(LateLibrary, TheStandInsAnswerAsTheLibrariesDo) {
  ASSERT_EQ(TTF_Init(), 0) << SDL_GetError();
  EXPECT_EQ(TTF_OpenFont("/nonexistent/font.ttf", 12), nullptr);
  TTF_Quit();

  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)"
                          R"(<rect width="4" height="4" fill="#ff0000"/></svg>)";
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* red = IMG_LoadSizedSVG_RW(rw, 8, 8);
  SDL_RWclose(rw);
  ASSERT_NE(red, nullptr) << SDL_GetError();
  EXPECT_EQ(red->w, 8);
  EXPECT_EQ(IMG_SavePNG(red, "/nonexistent/folder/red.png"), -1);
  SDL_FreeSurface(red);
}

}  // namespace
