// Lotería: command line. Opens the window, or with --headless runs the scene from commands on
// standard input.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "driver/Headless.h"
#include "frontend/sound/AudioModule.h"
#include "frontend/window/Window.h"
#include "frontend/window/WindowLoop.h"
#include "platform/log.h"
#include "platform/parse.h"
#include "print/PrinterModule.h"
#include "scene/Game.h"
#include "web/Server.h"

namespace {

const char* const kUsage =
    "Usage: loteria [options]\n"
    "\n"
    "  --headless          no window and no sound: read commands on standard input\n"
    "                      (press, type, slide, wait, until, state, dump, quit)\n"
    "  --commands          open the window and read the same commands on standard input,\n"
    "                      plus screenshot PATH\n"
    "  --ip ADDR           use this IPv4 address for group play instead of detecting it\n"
    "  --web-port N        the TCP port of a hosted room's page for phones (default 7000)\n"
    "  --prefs PATH        preference file (default $XDG_CONFIG_HOME/loteria/prefs.json)\n"
    "  --seed N            seed the random generator, for a reproducible deal\n"
    "  --time-scale X      headless: game seconds per wall second, 0.01 to 1000000 (default 1)\n"
    "  --fullscreen        open the window full screen\n"
    "  --frames N          quit after N frames (smoke tests)\n"
    "  --screenshot PATH   save the last frame as a PNG when quitting\n"
    "  --frame-log PATH    write how long each drawn frame took, when quitting\n"
    "  --print-boards PDF  write the 20 boards and the cards to cut out into PDF, and quit\n"
    "  --paper SIZE        the printed boards' paper: a4 (default) or letter\n"
    "  --lang es|en        play (or print) in Spanish or English this time, whatever the\n"
    "                      menu's choice or the system's locale says\n"
    "  --help              this text\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "loteria: %s\n\n%s", message.c_str(), kUsage);
  return 2;
}

// What the command line asks for.
struct CommandLine {
  bool help = false;
  bool headless = false;
  bool commands = false;
  scene::GameOptions game;
  driver::Options driver;
  frontend::WindowOptions window;
  std::string printTo;  // --print-boards: print to this file and quit
  print::PrintOptions print;
};

// Reads one option (with its value, if it takes one, from argv[++i]); returns the complaint
// about a malformed one, empty when it was read.
std::string ReadOption(int argc, char** argv, int& i, CommandLine& line) {
  const std::string arg = argv[i];
  std::string v;
  const bool hasValue = i + 1 < argc;
  if (hasValue) v = argv[i + 1];
  auto taken = [&] {
    if (hasValue) ++i;
    return hasValue;
  };
  if (arg == "--help" || arg == "-h") {
    line.help = true;
  } else if (arg == "--headless") {
    line.headless = true;
  } else if (arg == "--commands") {
    line.commands = true;
  } else if (arg == "--fullscreen") {
    line.window.fullscreen = true;
  } else if (arg == "--ip") {
    if (!taken() || !platform::ParseIpv4(v)) return "--ip needs an IPv4 address such as 127.0.0.2";
    line.game.ip = v;
  } else if (arg == "--web-port") {
    const std::optional<double> port = taken() ? platform::ParseNumber(v) : std::nullopt;
    // A NaN fails the range, so the cast that follows it is defined.
    if (!port || !(*port >= 1 && *port <= 65535) ||
        *port != static_cast<double>(static_cast<int>(*port))) {
      return "--web-port needs a port number from 1 to 65535";
    }
    line.game.webPort = static_cast<std::uint16_t>(*port);
  } else if (arg == "--prefs") {
    if (!taken() || v.empty()) return "--prefs needs a file path";
    line.game.prefsPath = v;
  } else if (arg == "--seed") {
    if (!taken() || v.empty() || v.find_first_not_of("0123456789") != std::string::npos) {
      return "--seed needs a whole number";
    }
    try {
      line.game.seed = std::stoull(v);
    } catch (...) {
      return "--seed is too large";
    }
  } else if (arg == "--time-scale") {
    constexpr double kMin = driver::Options::kMinTimeScale, kMax = driver::Options::kMaxTimeScale;
    const std::optional<double> x = taken() ? platform::ParseNumber(v) : std::nullopt;
    if (!x || *x < kMin || *x > kMax) {
      char range[96];
      std::snprintf(range, sizeof range, "--time-scale needs a number from %g to %.0f", kMin, kMax);
      return range;
    }
    line.driver.timeScale = *x;
  } else if (arg == "--frames") {
    const std::optional<double> n = taken() ? platform::ParseNumber(v) : std::nullopt;
    if (!n || *n < 1 || *n > 1e9) return "--frames needs a whole number above 0";
    line.window.quitAfterFrames = static_cast<int>(*n);
  } else if (arg == "--screenshot") {
    if (!taken() || v.empty()) return "--screenshot needs a file path";
    line.window.screenshotPath = v;
  } else if (arg == "--frame-log") {
    if (!taken() || v.empty()) return "--frame-log needs a file path";
    line.window.frameLogPath = v;
  } else if (arg == "--print-boards") {
    if (!taken() || v.empty()) return "--print-boards needs a file path";
    line.printTo = v;
  } else if (arg == "--lang") {
    const auto language = taken() ? platform::LanguageFromCode(v) : std::nullopt;
    if (!language) return "--lang is es or en";
    line.game.language = language;
  } else if (arg == "--paper") {
    if (!taken() || (v != "a4" && v != "letter")) return "--paper is a4 or letter";
    line.print.paper = v == "letter" ? print::Paper::kLetter : print::Paper::kA4;
  } else {
    return "unknown option " + arg;
  }
  return {};
}

// --commands: the headless driver's commands on standard input play the real window, one
// window turn a frame, plus "screenshot PATH"; the window closing ends them.
int RunCommands(frontend::WindowLoop& window, platform::Engine& engine) {
  driver::Headless commands(engine, driver::Options{});
  commands.SetFrame([&] {
    window.Step(commands.frameDueMicros());
    if (!window.running()) commands.RequestQuit();
  });
  commands.AddCommand("screenshot", [&](const std::string& path) {
    if (path.empty()) return std::string("error: usage: screenshot PATH");
    return window.SaveScreenshot(path) ? std::string("ok")
                                       : "error: could not write " + path + "; see the log";
  });
  return commands.Run(std::cin, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    if (std::string complaint = ReadOption(argc, argv, i, line); !complaint.empty()) {
      return Fail(complaint);
    }
    if (line.help) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (line.headless && line.commands) return Fail("--headless and --commands do not go together");

  if (!line.printTo.empty()) {
    try {
      // In the language asked for, else the locale's.
      const platform::Language language = line.game.language.value_or(
          platform::LanguageFromLocale([](const char* name) { return std::getenv(name); }));
      const auto texts = scene::LoadTranslations(scene::AssetsDir());
      const std::string error = print::PrintBoardsWithModule(
          scene::InLanguage(scene::LoadCatalogue(scene::AssetsDir() / "catalogue.json"), *texts,
                            language),
          line.printTo, print::InLanguage(line.print, *texts, language));
      if (!error.empty()) throw std::runtime_error(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "loteria: %s\n", e.what());
      return 1;
    }
    return 0;
  }

  // The window opens first and shows its backdrop at once; the game is built behind it, and then
  // its sound loads on a thread. Headless runs are silent; without the sound module or a device
  // the game plays silently.
  line.window.startedAt = started;
  std::optional<frontend::OpenWindow> window;
  std::unique_ptr<frontend::DeferredAudio> audio;
  if (!line.headless) {
    window.emplace(line.window);
    if (!window->ok()) return 1;
    audio = std::make_unique<frontend::DeferredAudio>();
    line.game.audio = audio.get();
  }

  // A room this game hosts serves its page for phones on the room's address.
  line.game.webListen = web::Listen;
  scene::Game game;
  try {
    game = scene::MakeGame(line.game);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "loteria: %s\n", e.what());
    return 1;
  }
  if (audio != nullptr) audio->LoadModule(game.engine->wakeUp());
  // The caller screen's printing, on the paper the command line chose and in the game's language
  // at the time.
  game.engine->printBoards = [catalogue = game.catalogue, printOptions = line.print,
                              engine = game.engine.get()](const std::filesystem::path& to) {
    const platform::Translations& texts = *engine->translations;
    return print::PrintBoardsWithModule(scene::InLanguage(catalogue, texts, engine->language()), to,
                                        print::InLanguage(printOptions, texts, engine->language()));
  };

  // Commands come through standard input's own buffer, so that a failed read shows as a failed
  // stream rather than as the end of input.
  if (line.headless || line.commands) std::ios::sync_with_stdio(false);
  if (line.headless) {
    driver::Headless driver(*game.engine, line.driver);
    return driver.Run(std::cin, std::cout);
  }
  if (!line.commands) return frontend::RunWindow(*window, *game.engine, game.catalogue, line.window);
  return frontend::RunWindow(*window, *game.engine, game.catalogue, line.window,
                             [&](frontend::WindowLoop& loop) { return RunCommands(loop, *game.engine); });
}
