#pragma once
// Puts the game together: the catalogue, the preference store, the random generator and the
// engine that builds the scene. The window and the headless driver both start from here.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "scene/CatalogueFile.h"

namespace scene {

struct GameOptions {
  std::filesystem::path prefsPath;  // empty: the default under $XDG_CONFIG_HOME
  std::optional<std::uint64_t> seed;
  std::string ip;  // pinned IPv4 address, or empty
  std::filesystem::path assetsDir;  // empty: AssetsDir()
  std::shared_ptr<platform::Network> network;  // empty: real UDP
  platform::AudioSink* audio = nullptr;  // where sound goes (it must outlive the game); null: none
};

struct Game {
  CatalogueData catalogue;
  std::unique_ptr<platform::Engine> engine;
};

// Reads the catalogue (CatalogueError when it is missing or broken) and loads the scene.
Game MakeGame(const GameOptions& options);

}  // namespace scene
