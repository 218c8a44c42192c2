// The headless driver's commands, a line each, on a fresh game (on the in-memory network) for
// every input: each line is answered with one line, "ok..." or "error: ...", and nothing
// crashes. Waits are cut to a few seconds of game time here, so that an input runs in
// milliseconds; what a long wait does is the same frames, more of them.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "driver/Headless.h"
#include "fuzz_support.h"
#include "scene/Game.h"

namespace {

constexpr int kMaxLines = 24;
constexpr double kMaxWaitSeconds = 3;

// A wait or until of more than kMaxWaitSeconds, which the harness skips.
bool TooLong(const std::string& line) {
  std::istringstream in(line);
  std::string word, state;
  double seconds = 0;
  in >> word;
  if (word == "until") in >> state;
  if (word != "wait" && word != "until") return false;
  if (!(in >> seconds)) return false;  // the driver refuses it
  return !(seconds <= kMaxWaitSeconds);  // NaN too
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  scene::GameOptions options;
  options.seed = 7;
  options.ip = "127.0.0.2";
  options.network = std::make_shared<platform::MemoryNetwork>();
  options.prefsPath = fuzzing::ScratchDir() / "prefs.json";
  options.assetsDir = std::filesystem::path(LOTERIA_SOURCE_DIR) / "assets";
  scene::Game game = scene::MakeGame(options);
  driver::Options driverOptions;
  driverOptions.paced = false;
  driver::Headless headless(*game.engine, driverOptions);

  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  for (int n = 0; n < kMaxLines && std::getline(lines, line) && !headless.quitRequested(); ++n) {
    if (TooLong(line)) continue;
    const std::string answer = headless.Execute(line);
    if (answer.rfind("ok", 0) != 0 && answer.rfind("error: ", 0) != 0) fuzzing::Broken();
    if (answer.find('\n') != std::string::npos) fuzzing::Broken();
  }
  return 0;
}
