// loteria_screens OUTDIR: plays two phones through every screen of the game on one simulated
// clock (the name, the instructions, the menus, the lobby from both ends, a group game, solo
// games lost and won) and keeps a picture of each (NAME.bmp for comparing, NAME.png for
// looking at), drawn by the window's own renderer into an off-screen 540x960 picture of each
// phone, a frame at a time as the window draws them. The same build gives the same pictures,
// pixel for pixel, so two builds can be compared with scripts/compare-screens.py. The phones
// share an in-memory network with loopback addresses: nothing reaches a real socket.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "driver/Headless.h"
#include "frontend/window/Input.h"
#include "frontend/paint/Renderer.h"
#include "net_support.h"
#include "platform/network.h"
#include "platform/widgets.h"
#include "scene/Game.h"

namespace {

// The walk, a line a step: a phone ("A" or "B"), then a driver command, or `shot NAME` (keep
// that phone's picture), `tap NAME` (a pointer press and release at the widget's centre,
// through the input layer), `key TEXT` (typed into the field being typed in) or `beans` (a
// bean on every place of the board still without one).
const char* const kWalk[] = {
    "A wait 1",
    "A shot main-menu-empty",
    "A tap nameInputField",
    "A wait 0.3",
    "A shot name-focused",
    "A key Ana",
    "A wait 0.7",
    "A shot name-typed",
    "A tap instructionsButton",
    "A wait 0.15",
    "A shot instructions-rising",
    "A wait 1",
    "A shot instructions-1",
    "A press nextInstructionsButton",
    "A wait 0.15",
    "A shot instructions-paging",
    "A wait 1",
    "A shot instructions-2",
    "A press nextInstructionsButton",
    "A wait 1",
    "A shot instructions-3",
    "A press closeInstructionsButton",
    "A wait 1",
    "A shot main-menu-named",
    "A press playButton",
    "A wait 0.15",
    "A shot play-mode-sliding",
    "A wait 1",
    "A shot play-mode",
    "A press friendsButton",
    "A wait 1",
    "A shot room-list",
    "A press createRoomOpenButton",
    "A wait 1",
    "A shot create-room",
    "A type newRoomName Sala de Ana",
    "A slide multiPlayerSlider 2",
    "A press maxPlayerIncrementButton",
    "A wait 0.5",
    "A shot create-room-filled",
    "A press createRoomButton",
    "A wait 1.5",
    "A shot host-wait-room",
    // A second phone finds the room and joins it; the host starts a group game.
    "B type nameInputField Beto",
    "B press playButton",
    "B wait 1",
    "B press friendsButton",
    "B wait 3",
    "B shot room-list-with-a-room",
    "B press roomJoinButton[0]",
    "B wait 1.5",
    "B shot client-wait-room",
    "A shot host-wait-room-joined",
    "B press waitRoomButton",
    "B wait 1",
    "B shot client-wait-room-ready",
    "A shot host-wait-room-ready",
    "A press waitRoomButton",
    "A wait 4",
    "A shot group-game-host",
    "B shot group-game-client",
    "A press exitButton",
    "A wait 1",
    "A shot group-exit-menu",
    "A press exitLeaveButton",
    "A wait 1.5",
    "B wait 1",
    "B shot client-after-the-host-left",
    // Alone again: a solo game, its exit menu, a claim too soon.
    "A press playButton",
    "A wait 1",
    "A press soloButton",
    "A wait 1",
    "A shot solo-panel",
    "A slide singlePlayerSlider 1",
    "A press startSoloButton",
    "A wait 1",
    "A shot countdown",
    "A wait 2.3",
    "A shot card-flipping",
    "A wait 1",
    "A shot card-called",
    "A press beansToggles[2]",
    "A press beansToggles[7]",
    "A wait 0.5",
    "A shot beans",
    "A wait 4",
    "A shot later-card",
    "A press exitButton",
    "A wait 1",
    "A shot exit-menu",
    "A press resumeButton",
    "A wait 1",
    "A shot resumed",
    "A beans",
    "A wait 0.5",
    "A shot every-bean",
    "A press loteriaButton",
    "A wait 1",
    "A shot lose-panel",
    "A press loseButton",
    "A wait 1.5",
    "A shot after-game",
    // A game won: every card of the board called before the claim (the slowest caller calls
    // the 54th card about 215 s after the start).
    "A press playButton",
    "A wait 1",
    "A press soloButton",
    "A wait 1",
    "A slide singlePlayerSlider 2",
    "A press startSoloButton",
    "A wait 3.5",
    "A beans",
    "A wait 214",
    "A shot deck-nearly-out",
    "A press loteriaButton",
    "A wait 1",
    "A shot win-panel",
};

std::string CentreOf(platform::Scene& scene, const std::string& name, float* x, float* y) {
  platform::GameObject* go = scene.Find(name);
  if (go == nullptr) return "error: no object named " + name;
  const platform::Rect r = go->WorldRect();
  *x = r.CenterX();
  *y = r.CenterY();
  return "ok";
}

// One phone of the walk: its game on the shared network, its driver, and its own picture.
struct Shooter {
  testing_support::Phone& phone;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<frontend::Renderer> renderer;
  frontend::InputHandler input;
  std::unique_ptr<driver::Headless> walk;
  std::uint64_t generation = 0;

  explicit Shooter(testing_support::Phone& p) : phone(p) {}
  ~Shooter() {
    walk.reset();
    renderer.reset();
    if (sdl != nullptr) SDL_DestroyRenderer(sdl);
    if (surface != nullptr) SDL_FreeSurface(surface);
  }

  // After a frame: what the window does, and a draw of whatever changed.
  void Drawn() {
    platform::Engine& engine = phone.engine();
    if (engine.sceneGeneration() != generation) {
      generation = engine.sceneGeneration();
      input.Reset();
      renderer->Reset();
    }
    input.Validate();
    renderer->SetFocus(input.focusedObject(), input.focusSince());
    renderer->SetPressed(input.pressed());
    renderer->Update(engine.scene(), engine.clock().time());
  }
};

std::string Ok(bool ok, const std::string& failure) { return ok ? std::string("ok") : failure; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: loteria_screens OUTDIR\n");
    return 2;
  }
  platform::LoopbackGuard::Enable();
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  if (SDL_Init(0) != 0 || IMG_Init(IMG_INIT_PNG) == 0) {
    std::fprintf(stderr, "loteria_screens: %s\n", SDL_GetError());
    return 1;
  }

  int status = 0;
  {
    testing_support::Lan lan;
    std::vector<std::unique_ptr<Shooter>> phones;
    phones.push_back(std::make_unique<Shooter>(lan.Add("127.0.0.2", 11)));
    phones.push_back(std::make_unique<Shooter>(lan.Add("127.0.0.3", 22)));
    constexpr int kW = 540, kH = 960;
    auto frame = [&] {
      lan.Step();
      for (auto& p : phones) p->Drawn();
    };
    for (auto& owned : phones) {
      Shooter& p = *owned;
      p.surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
      p.sdl = p.surface != nullptr ? SDL_CreateSoftwareRenderer(p.surface) : nullptr;
      if (p.sdl == nullptr) {
        std::fprintf(stderr, "loteria_screens: %s\n", SDL_GetError());
        return 1;
      }
      p.renderer = std::make_unique<frontend::Renderer>(p.sdl, &p.phone.game.catalogue);
      p.input.SetMapping(frontend::ViewMapping::ForOutput(kW, kH));
      p.generation = p.phone.engine().sceneGeneration();
      driver::Options unpaced;
      unpaced.paced = false;
      p.walk = std::make_unique<driver::Headless>(p.phone.engine(), unpaced);
      p.walk->SetFrame(frame);
      platform::Engine& engine = p.phone.engine();
      p.walk->AddCommand("shot", [&p, &engine, &out](const std::string& name) {
        p.renderer->Draw(engine.scene(), engine.clock().time());
        return Ok(frontend::SaveRenderTarget(p.sdl, (out / (name + ".bmp")).string()) &&
                      frontend::SaveRenderTarget(p.sdl, (out / (name + ".png")).string()),
                  "error: could not save " + name);
      });
      p.walk->AddCommand("tap", [&p, &engine, &frame](const std::string& name) {
        float x = 0, y = 0;
        const std::string found = CentreOf(engine.scene(), name, &x, &y);
        if (found != "ok") return found;
        p.input.Press(engine.scene(), x, y, engine.clock().time());
        p.input.Release(engine.scene(), x, y);
        frame();
        return found;
      });
      p.walk->AddCommand("beans", [&p, &engine](const std::string&) {
        for (int i = 0; i < 16; ++i) {
          const std::string place = "beansToggles[" + std::to_string(i) + "]";
          auto* toggle = engine.scene().FindComponent<platform::Toggle>(place);
          if (toggle == nullptr) return "error: no " + place;
          if (toggle->isOn()) continue;
          if (std::string answer = p.walk->Execute("press " + place); answer != "ok") return answer;
        }
        return std::string("ok");
      });
      p.walk->AddCommand("key", [&p, &engine](const std::string& text) {
        return Ok(p.input.Type(text, engine.clock().time()), "error: no field is typed in");
      });
    }
    for (const char* line : kWalk) {
      Shooter& p = *phones[line[0] == 'B' ? 1 : 0];
      testing_support::Lan::Use(p.phone);
      const std::string answer = p.walk->Execute(line + 2);
      if (answer.rfind("ok", 0) != 0) {
        std::fprintf(stderr, "loteria_screens: %s -> %s\n", line, answer.c_str());
        status = 1;
      }
    }
  }
  IMG_Quit();
  SDL_Quit();
  return status;
}
