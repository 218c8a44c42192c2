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
#include "web/WebTable.h"

namespace scene {

struct GameOptions {
  std::filesystem::path prefsPath;  // empty: the default under $XDG_CONFIG_HOME
  std::optional<std::uint64_t> seed;
  std::string ip;  // pinned IPv4 address, or empty
  std::filesystem::path assetsDir;  // empty: AssetsDir()
  std::shared_ptr<platform::Network> network;  // empty: real UDP
  platform::AudioSink* audio = nullptr;  // where sound goes (it must outlive the game); null: none
  // The language to start in (--lang); none: the one stored by the main menu's choice, else the
  // system's locale (platform::LanguageFromLocale).
  std::optional<platform::Language> language;
  // The web table's server (web::Listen in the game; a fake one in tests; none: no web table)
  // and the port it listens on, on the room's address.
  web::Listener webListen;
  std::uint16_t webPort = web::WebTable::kDefaultPort;
};

struct Game {
  CatalogueData catalogue;
  std::unique_ptr<platform::Engine> engine;
};

// Reads the catalogue (CatalogueError when it is missing or broken) and the texts in each
// language, and loads the scene.
Game MakeGame(const GameOptions& options);

// The texts of po/es.po and po/en.po under `assets`: a file missing or refused is logged and its
// language shows the texts as the code writes them.
std::shared_ptr<const platform::Translations> LoadTranslations(const std::filesystem::path& assets);

// The catalogue as `language` words it: every card's name, speech and verse translated.
CatalogueData InLanguage(const CatalogueData& catalogue, const platform::Translations& texts,
                         platform::Language language);

}  // namespace scene
