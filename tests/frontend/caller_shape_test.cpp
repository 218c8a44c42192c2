// The caller screen in a landscape window, drawn: the canvas turns and fills the output from
// edge to edge, the record opened over it too; it stands upright again for the check; the
// upright screens keep their bars.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "caller/TableCaller.h"
#include "frontend/paint/Renderer.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "scene/CatalogueFile.h"
#include "scene/Palette.h"
#include "scene/SceneBuilder.h"
#include "platform/widgets.h"
#include "solo/CallRecord.h"

namespace {

using platform::Engine;
using platform::Scene;

struct Pixel {
  int r, g, b;
};

TEST(CallerShape, AWideWindowIsFilledEdgeToEdgeWithTheRecordAndTheCheckStandsUpright) {
  static const scene::CatalogueData catalogue =
      scene::LoadCatalogue(std::filesystem::path(LOTERIA_DEFAULT_ASSETS) / "catalogue.json");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 540, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(sdl, nullptr);
  {
    frontend::Renderer renderer(sdl, &catalogue);
    auto engine = std::make_unique<Engine>(
        [](Scene& s) { scene::BuildLoteriaScene(s, catalogue); }, nullptr, nullptr);
    engine->SetNetwork(std::make_shared<platform::MemoryNetwork>());
    engine->pinnedAddress = "127.0.0.1";
    engine->LoadScene();
    engine->viewAspect = 960.0f / 540;
    Scene& scene = engine->scene();
    auto at = [&](int x, int y) {
      SDL_RenderFlush(sdl);
      const Uint32 v = static_cast<const Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
      return Pixel{static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                   static_cast<int>(v & 0xFF)};
    };
    auto isBar = [&](int x, int y) {
      const Pixel p = at(x, y);
      return p.r == scene::kPlum.r && p.g == scene::kPlum.g && p.b == scene::kPlum.b;
    };
    auto frame = [&] {
      engine->Frame(0.02);
      renderer.Draw(scene, engine->clock().time());
    };

    frame();
    // The menus stand upright, with bars beside them.
    EXPECT_TRUE(isBar(20, 270));
    EXPECT_TRUE(isBar(940, 270));
    scene.FindComponent<TableCaller>("tableCaller")->Open();
    for (int i = 0; i < 200; ++i) frame();
    EXPECT_EQ(scene.canvasWidth(), 1920);
    EXPECT_EQ(scene.canvasHeight(), 1080);
    for (int x : {2, 20, 480, 940, 957}) {
      EXPECT_FALSE(isBar(x, 270)) << x;
      EXPECT_FALSE(isBar(x, 5)) << x;
    }
    // The record turns with the caller: it fills the window as well.
    scene.FindComponent<TableCaller>("tableCaller")->OpenRecord();
    frame();
    frame();
    EXPECT_EQ(scene.canvasWidth(), 1920);
    EXPECT_FALSE(isBar(20, 270));
    EXPECT_EQ(scene.Find("recordOrderView")->WorldRect().w, 1350) << "its cards beside its tabs";
    scene.FindComponent<CallRecord>("recordPanel")->Close();
    // The check keeps its upright layout, with bars; closed, the caller fills the window again.
    scene.FindComponent<TableCaller>("tableCaller")->OpenCheck();
    frame();
    frame();
    EXPECT_EQ(scene.canvasWidth(), Scene::kCanvasWidth);
    EXPECT_TRUE(isBar(20, 270));
    scene.Find("checkCloseButton")->GetComponent<platform::Button>()->Click();
    frame();
    frame();
    EXPECT_EQ(scene.canvasWidth(), 1920);
    EXPECT_FALSE(isBar(20, 270));
  }
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
}

}  // namespace
