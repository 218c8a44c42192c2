/*
 * Assembles a game from its options: paths are settled first, the engine is created around a
 * callback that builds the scene, and network, address, message pump and audio are set before the
 * scene loads.
 */
#include "scene/Game.h"

#include "platform/osc_transport.h"
#include "scene/SceneBuilder.h"

namespace scene {

Game MakeGame(const GameOptions& options) {
  Game game;
  const std::filesystem::path assets = options.assetsDir.empty() ? AssetsDir() : options.assetsDir;
  game.catalogue = LoadCatalogue(assets / "catalogue.json");
  auto prefs = std::make_unique<platform::PrefStore>(
      options.prefsPath.empty() ? platform::PrefStore::DefaultPath() : options.prefsPath);
  auto random = std::make_unique<platform::SharedRandom>(options.seed);
  // The builder keeps its own copy: it reads it again on every scene load.
  auto holder = std::make_shared<CatalogueData>(game.catalogue);
  game.engine = std::make_unique<platform::Engine>(
      [holder](platform::Scene& s) { BuildLoteriaScene(s, *holder); }, std::move(prefs),
      std::move(random));
  game.engine->pinnedAddress = options.ip;
  game.engine->SetNetwork(options.network);
  // The pump holds the engine's plain address, which stays valid when game is moved; it asks for
  // scene() at each run.
  platform::Engine* engine = game.engine.get();
  game.engine->messagePumps.push_back(
      [engine] { platform::OscReceiver::DeliverAll(engine->scene()); });
  game.engine->audio = options.audio;
  game.engine->LoadScene();
  return game;
}

}  // namespace scene
