#pragma once
// The engine: it owns what lives across scene loads (clock, preferences, random generator,
// screen setting, audio sink) and the current scene, which it builds from the scene builder and
// rebuilds on request at the end of a frame.
//
// One frame, in this order:
//   1. the clock advances by the frame's length;
//   2. fixed steps: FixedUpdate on every shown component, once per 0.02 s of game time;
//   3. input (the front end's pump);
//   4. received messages (the network pumps: each receiver's queue, in arrival order);
//   5. Update on every shown component, in creation order;
//   6. routines whose waits have ended;
//   7. animators;
//   8. the audio sink's frame;
//   9. draw (the front end's hook);
//  10. a scene reload requested during the frame.
// Each call into game code is guarded: a fault is logged and ends only that operation.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/network.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace platform {

class AudioSink;

struct ScreenSettings {
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;
  int sleepTimeout = kSystemSetting;
};

class Engine {
 public:
  using SceneBuilder = std::function<void(Scene&)>;
  using Hook = std::function<void()>;

  Engine(SceneBuilder builder, std::unique_ptr<PrefStore> prefs,
         std::unique_ptr<RandomSource> random);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Builds the scene, runs every Awake then every Start. Call once before the first frame.
  void LoadScene();
  // Asks for the scene to be destroyed and built again at the end of the current frame.
  void RequestReload() { reloadRequested_ = true; }
  bool reloadPending() const { return reloadRequested_; }

  // Runs one frame of the given length in seconds.
  void Frame(double deltaSeconds);
  void FrameMicros(std::int64_t deltaMicros);

  Scene& scene() const { return *scene_; }
  bool hasScene() const { return scene_ != nullptr; }
  // The loaded scene's generation (Scene::generation), 0 before the first load: it grows with
  // every (re)load, and caches keyed on scene objects go stale with it.
  std::uint64_t sceneGeneration() const { return scene_ ? scene_->generation() : 0; }

  const Clock& clock() const { return clock_; }
  PrefStore& prefs() { return *prefs_; }
  RandomSource& random() { return *random_; }
  void SetRandom(std::unique_ptr<RandomSource> random) { random_ = std::move(random); }
  ScreenSettings& screen() { return screen_; }
  // The datagram network the OSC transport uses: real UDP unless a test swaps it.
  Network& network() { return *network_; }
  void SetNetwork(std::shared_ptr<Network> network) {
    network_ = network ? std::move(network) : std::make_shared<UdpNetwork>();
  }

  // Where sound goes: set by the front end before the scene loads; null plays nothing.
  AudioSink* audio = nullptr;
  // The window's width over its height, as the front end last saw it; 0 with no window. A
  // screen with a landscape layout reads it.
  float viewAspect = 0;
  // Writes the printable boards into a PDF file; returns empty, or what went wrong. Absent
  // where the game cannot print.
  std::function<std::string(const std::filesystem::path&)> printBoards;
  // Silences the sink, now and for later scenes (the mute toggle).
  void SetAudioMuted(bool muted);
  bool audioMuted() const { return audioMuted_; }
  // The IPv4 address this phone uses, when pinned by the command line; empty to detect it.
  std::string pinnedAddress;
  Hook inputPump;
  Hook drawHook;
  std::vector<Hook> messagePumps;
  // Called after each scene build, before Awake (the scene's own extra set-up, if any).
  std::vector<std::function<void(Scene&)>> onSceneLoaded;

 private:
  void BuildScene();
  void DropScene();

  SceneBuilder builder_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<RandomSource> random_;
  std::shared_ptr<Network> network_ = std::make_shared<UdpNetwork>();
  std::unique_ptr<Scene> scene_;
  Clock clock_;
  ScreenSettings screen_;
  std::int64_t fixedAccumulator_ = 0;
  bool reloadRequested_ = false;
  bool audioMuted_ = false;
};

}  // namespace platform
