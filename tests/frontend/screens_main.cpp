// loteria_screens OUTDIR: plays one phone through every screen of the game on the simulated
// clock and keeps a picture of each (NAME.bmp for comparing, NAME.png for looking at), drawn
// by the window's own renderer into an off-screen 540x960 picture, a frame at a time as the
// window draws them. The same build and seed give the same pictures, pixel for pixel, so two
// builds can be compared with scripts/compare-screens.py. The game is on an in-memory network
// pinned to loopback: nothing it does reaches a real socket.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "driver/Headless.h"
#include "frontend/Input.h"
#include "frontend/Renderer.h"
#include "platform/network.h"
#include "scene/Game.h"

namespace {

// The walk: driver commands, plus `shot NAME` (keep the picture), `tap NAME` (a pointer press
// and release at the widget's centre, through the input layer) and `key TEXT` (typed into the
// field being typed in).
const char* const kWalk[] = {
    "wait 1",
    "shot main-menu-empty",
    "tap nameInputField",
    "wait 0.3",
    "shot name-focused",
    "key Ana",
    "wait 0.7",
    "shot name-typed",
    "tap instructionsButton",
    "wait 0.15",
    "shot instructions-rising",
    "wait 1",
    "shot instructions-1",
    "press nextInstructionsButton",
    "wait 0.15",
    "shot instructions-paging",
    "wait 1",
    "shot instructions-2",
    "press nextInstructionsButton",
    "wait 1",
    "shot instructions-3",
    "press closeInstructionsButton",
    "wait 1",
    "shot main-menu-named",
    "press playButton",
    "wait 0.15",
    "shot play-mode-sliding",
    "wait 1",
    "shot play-mode",
    "press friendsButton",
    "wait 1",
    "shot room-list",
    "press createRoomOpenButton",
    "wait 1",
    "shot create-room",
    "type newRoomName Sala de Ana",
    "slide multiPlayerSlider 2",
    "press maxPlayerIncrementButton",
    "wait 0.5",
    "shot create-room-filled",
    "press createRoomButton",
    "wait 1.5",
    "shot host-wait-room",
    "press waitRoomBackButton",
    "wait 1",
    "press createRoomBackButton",
    "wait 1",
    "shot room-list-again",
    "press roomListBackButton",
    "wait 1",
    "press soloButton",
    "wait 1",
    "shot solo-panel",
    "slide singlePlayerSlider 1",
    "press startSoloButton",
    "wait 1",
    "shot countdown",
    "wait 2.3",
    "shot card-flipping",
    "wait 1",
    "shot card-called",
    "press beansToggles[2]",
    "press beansToggles[7]",
    "wait 0.5",
    "shot beans",
    "wait 4",
    "shot later-card",
    "press exitButton",
    "wait 1",
    "shot exit-menu",
    "press resumeButton",
    "wait 1",
    "shot resumed",
    "press beansToggles[0]",
    "press beansToggles[1]",
    "press beansToggles[3]",
    "press beansToggles[4]",
    "press beansToggles[5]",
    "press beansToggles[6]",
    "press beansToggles[8]",
    "press beansToggles[9]",
    "press beansToggles[10]",
    "press beansToggles[11]",
    "press beansToggles[12]",
    "press beansToggles[13]",
    "press beansToggles[14]",
    "press beansToggles[15]",
    "wait 0.5",
    "shot every-bean",
    "press loteriaButton",
    "wait 1",
    "shot lose-panel",
    "press loseButton",
    "wait 1.5",
    "shot after-game",
};

std::string CentreOf(platform::Scene& scene, const std::string& name, float* x, float* y) {
  platform::GameObject* go = scene.Find(name);
  if (go == nullptr) return "error: no object named " + name;
  const platform::Rect r = go->WorldRect();
  *x = r.CenterX();
  *y = r.CenterY();
  return "ok";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: loteria_screens OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  if (SDL_Init(0) != 0 || IMG_Init(IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "loteria_screens: %s\n", SDL_GetError());
    return 1;
  }

  scene::GameOptions options;
  options.seed = 11;
  options.ip = "127.0.0.1";
  options.prefsPath = out / "prefs.json";
  std::filesystem::remove(options.prefsPath);
  options.network = std::make_shared<platform::MemoryNetwork>();
  scene::Game game = scene::MakeGame(options);
  platform::Engine& engine = *game.engine;

  constexpr int kW = 540, kH = 960;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (sdl == nullptr) {
    std::fprintf(stderr, "loteria_screens: %s\n", SDL_GetError());
    return 1;
  }

  int status = 0;
  {
    frontend::Renderer renderer(sdl, &game.catalogue);
    frontend::InputHandler input;
    input.SetMapping(frontend::ViewMapping::ForOutput(kW, kH));
    std::uint64_t generation = engine.sceneGeneration();

    driver::Options paced;
    paced.paced = false;
    driver::Headless walk(engine, paced);
    walk.SetFrame([&] {
      engine.Frame(paced.frameSeconds);
      if (engine.sceneGeneration() != generation) {
        generation = engine.sceneGeneration();
        input.Reset();
        renderer.Reset();
      }
      input.Validate();
      renderer.SetFocus(input.focusedObject(), input.focusSince());
      renderer.SetPressed(input.pressed());
      renderer.Update(engine.scene(), engine.clock().time());
    });
    walk.AddCommand("shot", [&](const std::string& name) {
      renderer.Draw(engine.scene(), engine.clock().time());
      const bool saved = frontend::SaveRenderTarget(sdl, (out / (name + ".bmp")).string()) &&
                         frontend::SaveRenderTarget(sdl, (out / (name + ".png")).string());
      return saved ? std::string("ok") : "error: could not save " + name;
    });
    walk.AddCommand("tap", [&](const std::string& name) {
      float x = 0, y = 0;
      const std::string found = CentreOf(engine.scene(), name, &x, &y);
      if (found != "ok") return found;
      const double now = engine.clock().time();
      input.Press(engine.scene(), x, y, now);
      input.Release(engine.scene(), x, y);
      return std::string("ok");
    });
    walk.AddCommand("key", [&](const std::string& text) {
      return input.Type(text, engine.clock().time()) ? std::string("ok")
                                                      : std::string("error: no field is typed in");
    });
    for (const char* line : kWalk) {
      const std::string answer = walk.Execute(line);
      if (answer.rfind("ok", 0) != 0) {
        std::fprintf(stderr, "loteria_screens: %s -> %s\n", line, answer.c_str());
        status = 1;
      }
    }
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
  IMG_Quit();
  SDL_Quit();
  return status;
}
