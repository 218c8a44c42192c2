// The caller screen's keys as SDL delivers them: Space pauses and goes on, R says the card
// again, Escape asks before ending the round (and again closes the question), Enter judges a
// typed board; while the board's number is being typed, Space and R are letters of the text.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "caller/TableCaller.h"
#include "frontend/window/Input.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "scene/CatalogueFile.h"
#include "scene/SceneBuilder.h"

namespace {

using platform::Engine;
using platform::Scene;

TEST(CallerKeys, SpaceRAndEscapeDriveTheCallerAndAFieldTakesItsLetters) {
  static const scene::CatalogueData catalogue =
      scene::LoadCatalogue(std::filesystem::path(LOTERIA_DEFAULT_ASSETS) / "catalogue.json");
  auto engine = std::make_unique<Engine>([](Scene& s) { scene::BuildLoteriaScene(s, catalogue); },
                                         nullptr, nullptr);
  engine->SetNetwork(std::make_shared<platform::MemoryNetwork>());
  engine->pinnedAddress = "127.0.0.1";
  engine->LoadScene();
  Engine& e = *engine;
  Scene& scene = e.scene();
  frontend::InputHandler input;
  auto key = [&](SDL_Keycode k) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = k;
    input.Handle(ev, scene, e.clock().time());
    e.Frame(0.02);
  };
  auto run = [&](double seconds) {
    for (double t = 0; t < seconds; t += 0.02) e.Frame(0.02);
  };
  auto& caller = *scene.FindComponent<TableCaller>("tableCaller");
  const auto& sounds = scene.FindComponent<platform::AudioSource>("tableCaller")->history();
  auto shown = [&](const char* name) { return scene.Find(name)->activeInHierarchy(); };

  e.Frame(0.02);
  caller.Open();
  run(3.1);
  ASSERT_EQ(caller.calledCards().size(), 1u);
  key(SDLK_SPACE);
  EXPECT_TRUE(caller.paused());
  key(SDLK_r);
  EXPECT_EQ(sounds.size(), 2u);
  key(SDLK_SPACE);
  EXPECT_FALSE(caller.paused());
  key(SDLK_x);  // no button of its own: nothing
  EXPECT_FALSE(caller.paused());

  key(SDLK_ESCAPE);
  EXPECT_TRUE(shown("callerExitPanel"));
  EXPECT_TRUE(caller.held());
  key(SDLK_SPACE);  // covered by the question: the pause button cannot be reached
  EXPECT_FALSE(caller.paused());
  key(SDLK_ESCAPE);
  EXPECT_FALSE(shown("callerExitPanel"));
  EXPECT_FALSE(caller.held());

  // The check: typing takes the keys, Enter judges.
  caller.OpenCheck();
  e.Frame(0.02);
  const platform::Rect field = scene.Find("checkBoardNumber")->WorldRect();
  input.Press(scene, field.CenterX(), field.CenterY(), e.clock().time());
  input.Release(scene, field.CenterX(), field.CenterY());
  ASSERT_NE(input.focused(), nullptr);
  key(SDLK_SPACE);
  key(SDLK_r);
  EXPECT_FALSE(caller.paused());
  EXPECT_EQ(sounds.size(), 2u);
  input.Type("7", e.clock().time());
  key(SDLK_RETURN);
  EXPECT_EQ(scene.FindComponent<platform::Text>("checkBoardTitle")->text(), "Loteria 7");
  key(SDLK_ESCAPE);  // closes the check
  EXPECT_FALSE(shown("checkPanel"));
  EXPECT_FALSE(caller.held());
}

}  // namespace
