/*
 * Turns a GameOptions into a running engine. MakeGame reads the catalogue first, gives the engine
 * a callback that builds the scene, then adds the message pumps, the texts and the language, and
 * loads the scene last so that all of these are in place when it is built. The callback and the
 * web file functions share one heap copy of the catalogue, apart from the one returned in Game.
 */
#include "scene/Game.h"

#include <cstdlib>

#include "platform/log.h"
#include "platform/osc_transport.h"
#include "caller/CallerPhones.h"
#include "group/Lobby.h"
#include "scene/SceneBuilder.h"
#include "scene/WebFiles.h"
#include "shell/LanguageSetting.h"

namespace scene {

std::shared_ptr<const platform::Translations> LoadTranslations(const std::filesystem::path& assets) {
  auto texts = std::make_shared<platform::Translations>();
  for (platform::Language language : {platform::Language::kSpanish, platform::Language::kEnglish}) {
    const std::filesystem::path file =
        assets / "po" / (std::string(platform::LanguageCode(language)) + ".po");
    platform::PoResult read = platform::LoadPo(file);
    // A file that fails costs only its own language: the loop goes on to the next one.
    if (!read.messages) {
      platform::log::Line("texts: " + file.string() + ": " + read.error +
                          "; its texts show as the game writes them");
      continue;
    }
    texts->Set(language, std::move(*read.messages));
  }
  return texts;
}

CatalogueData InLanguage(const CatalogueData& catalogue, const platform::Translations& texts,
                         platform::Language language) {
  // The lookups use the catalogue's own wording as the key, so pass the original catalogue here,
  // not the result of an earlier call.
  CatalogueData out = catalogue;
  for (CatalogueData::CardInfo& card : out.cards) {
    card.name = texts.Of(language, card.name);
    card.speech = texts.Of(language, card.speech);
    // In a PO file the empty msgid belongs to the header entry, so a card without a verse is
    // skipped and stays empty.
    if (!card.verse.empty()) card.verse = texts.Of(language, card.verse);
  }
  return out;
}

namespace {

// The language to start in: the command line's, else the one the player chose last, else the
// system's.
platform::Language StartLanguage(const GameOptions& options, platform::PrefStore& prefs) {
  if (options.language) return *options.language;
  // A stored code that names no language gives an empty result, and the choice falls through to
  // the locale.
  if (auto stored = platform::LanguageFromCode(prefs.GetString(LanguageSetting::kPrefKey))) {
    return *stored;
  }
  return platform::LanguageFromLocale([](const char* name) { return std::getenv(name); });
}

}  // namespace

Game MakeGame(const GameOptions& options) {
  Game game;
  const std::filesystem::path assets = options.assetsDir.empty() ? AssetsDir() : options.assetsDir;
  game.catalogue = LoadCatalogue(assets / "catalogue.json");
  auto prefs = std::make_unique<platform::PrefStore>(
      options.prefsPath.empty() ? platform::PrefStore::DefaultPath() : options.prefsPath);
  auto random = std::make_unique<platform::SharedRandom>(options.seed);
  // The builder keeps its own copy: it reads it again on every scene load.
  auto holder = std::make_shared<CatalogueData>(game.catalogue);
  // Copied out of `options` because the callback below runs on later scene loads too, when the
  // caller's options may be gone.
  const web::Listener listen = options.webListen;
  const std::uint16_t port = options.webPort;
  game.engine = std::make_unique<platform::Engine>(
      [holder, listen, port, assets](platform::Scene& s) {
        // Each load builds new components, so the web settings below have to be set again every
        // time.
        BuildLoteriaScene(s, *holder);
        // The web table, for a room this phone hosts: its server and files.
        if (Lobby* lobby = s.FindComponent<Lobby>("gameManager"); lobby != nullptr && listen) {
          lobby->webListen = listen;
          lobby->webPort = port;
          lobby->webFiles = [holder, assets] { return WebFiles(assets, *holder); };
        }
        // The same for the phones at the table's caller.
        if (CallerPhones* phones = s.FindComponent<CallerPhones>("tableCaller"); phones != nullptr && listen) {
          phones->webListen = listen;
          phones->webPort = port;
          phones->webFiles = [holder, assets] { return WebFiles(assets, *holder); };
        }
      },
      std::move(prefs), std::move(random));
  game.engine->pinnedAddress = options.ip;
  game.engine->SetNetwork(options.network);
  // The pumps hold the engine's heap address, which stays the same when Game is moved out of this
  // function; a reference to the local `game` would not. They ask for the scene on each run, since
  // a reload can replace it.
  platform::Engine* engine = game.engine.get();
  game.engine->messagePumps.push_back(
      [engine] { platform::OscReceiver::DeliverAll(engine->scene()); });
  // What the phones at the web table said, after the datagrams.
  game.engine->messagePumps.push_back([engine] {
    if (Lobby* lobby = engine->scene().FindComponent<Lobby>("gameManager")) lobby->PollWebTable();
  });
  game.engine->audio = options.audio;
  game.engine->translations = LoadTranslations(assets);
  game.engine->SetLanguage(StartLanguage(options, game.engine->prefs()));
  game.engine->LoadScene();
  return game;
}

}  // namespace scene
