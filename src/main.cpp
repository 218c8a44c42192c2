// Lotería: command line. Opens the window, or with --headless runs the scene from commands on
// standard input.
#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "driver/Headless.h"
#include "frontend/Audio.h"
#include "frontend/Window.h"
#include "frontend/WindowLoop.h"
#include "platform/log.h"
#include "print/BoardPrinter.h"
#include "scene/Game.h"

namespace {

const char* const kUsage =
    "Usage: loteria [options]\n"
    "\n"
    "  --headless          no window and no sound: read commands on standard input\n"
    "                      (press, type, slide, wait, until, state, dump, quit)\n"
    "  --commands          open the window and read the same commands on standard input,\n"
    "                      plus screenshot PATH\n"
    "  --ip ADDR           use this IPv4 address for group play instead of detecting it\n"
    "  --prefs PATH        preference file (default $XDG_CONFIG_HOME/loteria/prefs.json)\n"
    "  --seed N            seed the random generator, for a reproducible deal\n"
    "  --time-scale X      headless: game seconds per wall second, 0.01 to 1000000 (default 1)\n"
    "  --fullscreen        open the window full screen\n"
    "  --frames N          quit after N frames (smoke tests)\n"
    "  --screenshot PATH   save the last frame as a PNG when quitting\n"
    "  --frame-log PATH    write how long each drawn frame took, when quitting\n"
    "  --print-boards PDF  write the 20 boards and the cards to cut out into PDF, and quit\n"
    "  --paper SIZE        the printed boards' paper: a4 (default) or letter\n"
    "  --help              this text\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "loteria: %s\n\n%s", message.c_str(), kUsage);
  return 2;
}

bool ParseNumber(const std::string& text, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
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
  bool headless = false;
  bool commands = false;
  scene::GameOptions options;
  driver::Options driverOptions;
  frontend::WindowOptions windowOptions;
  std::string printTo;
  print::PrintOptions printOptions;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--headless") {
      headless = true;
    } else if (arg == "--commands") {
      commands = true;
    } else if (arg == "--fullscreen") {
      windowOptions.fullscreen = true;
    } else if (arg == "--ip") {
      in_addr addr{};
      if (!value(v) || inet_pton(AF_INET, v.c_str(), &addr) != 1) {
        return Fail("--ip needs an IPv4 address such as 127.0.0.2");
      }
      options.ip = v;
    } else if (arg == "--prefs") {
      if (!value(v) || v.empty()) return Fail("--prefs needs a file path");
      options.prefsPath = v;
    } else if (arg == "--seed") {
      if (!value(v) || v.empty() || v.find_first_not_of("0123456789") != std::string::npos) {
        return Fail("--seed needs a whole number");
      }
      try {
        options.seed = std::stoull(v);
      } catch (...) {
        return Fail("--seed is too large");
      }
    } else if (arg == "--time-scale") {
      double x = 0;
      constexpr double kMin = driver::Options::kMinTimeScale, kMax = driver::Options::kMaxTimeScale;
      if (!value(v) || !ParseNumber(v, x) || !(x >= kMin && x <= kMax)) {
        char range[96];
        std::snprintf(range, sizeof range, "--time-scale needs a number from %g to %.0f", kMin, kMax);
        return Fail(range);
      }
      driverOptions.timeScale = x;
    } else if (arg == "--frames") {
      double n = 0;
      if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 1e9) {
        return Fail("--frames needs a whole number above 0");
      }
      windowOptions.quitAfterFrames = static_cast<int>(n);
    } else if (arg == "--screenshot") {
      if (!value(v) || v.empty()) return Fail("--screenshot needs a file path");
      windowOptions.screenshotPath = v;
    } else if (arg == "--frame-log") {
      if (!value(v) || v.empty()) return Fail("--frame-log needs a file path");
      windowOptions.frameLogPath = v;
    } else if (arg == "--print-boards") {
      if (!value(v) || v.empty()) return Fail("--print-boards needs a file path");
      printTo = v;
    } else if (arg == "--paper") {
      if (!value(v) || (v != "a4" && v != "letter")) return Fail("--paper is a4 or letter");
      printOptions.paper = v == "letter" ? print::Paper::kLetter : print::Paper::kA4;
    } else {
      return Fail("unknown option " + arg);
    }
  }

  if (headless && commands) {
    return Fail("--headless and --commands do not go together");
  }

  if (!printTo.empty()) {
    try {
      const std::string error =
          print::PrintBoards(scene::LoadCatalogue(scene::AssetsDir() / "catalogue.json"), printTo,
                             printOptions);
      if (!error.empty()) throw std::runtime_error(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "loteria: %s\n", e.what());
      return 1;
    }
    return 0;
  }

  // Sound for the window; headless runs are silent. Without a device the game plays silently.
  std::unique_ptr<frontend::MixerAudio> audio;
  if (!headless) {
    audio = frontend::MixerAudio::Open();
    options.audio = audio.get();
  }


  scene::Game game;
  try {
    game = scene::MakeGame(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "loteria: %s\n", e.what());
    return 1;
  }
  // The caller screen's printing, on the paper the command line chose.
  game.engine->printBoards = [catalogue = game.catalogue,
                              printOptions](const std::filesystem::path& to) {
    return print::PrintBoards(catalogue, to, printOptions);
  };

  // Commands come through standard input's own buffer, so that a failed read shows as a failed
  // stream rather than as the end of input.
  if (headless || commands) std::ios::sync_with_stdio(false);
  if (headless) {
    driver::Headless driver(*game.engine, driverOptions);
    return driver.Run(std::cin, std::cout);
  }
  windowOptions.startedAt = started;
  if (!commands) return frontend::RunWindow(*game.engine, game.catalogue, windowOptions);
  return frontend::RunWindow(*game.engine, game.catalogue, windowOptions,
                             [&](frontend::WindowLoop& window) { return RunCommands(window, *game.engine); });
}
