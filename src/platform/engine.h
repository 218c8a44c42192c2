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
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/language.h"
#include "platform/network.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/widgets.h"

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

  // The earliest game time (microseconds) at which a frame has work of its own to do: a
  // routine's wait ends, an animator has a transition to take, a shown component's deadline
  // comes (Component::NextDeadlineMicros), a message waits in a receiver, a reload is pending. The clock's time when that is
  // the next frame; Clock::kNever when only input or a message can change anything. A loop that
  // sleeps between frames sleeps to this (or to its own drawing's next frame, if earlier). A
  // component whose deadline faults is left out (one log line for it).
  std::int64_t NextDeadlineMicros() const;

  // The scene's revision as the last frame's Updates left it: a change after them (a routine's,
  // an animator's) is one that an Update following it has not seen yet.
  std::uint64_t revisionAfterUpdates() const { return revisionAfterUpdates_; }

  // Whether the game can be seen at all: the front end clears it while its window is hidden or
  // minimised. Scene::Seen is false for everything meanwhile.
  bool onScreen() const { return onScreen_; }
  void SetOnScreen(bool on);

  // What wakes a loop sleeping between frames when something arrives from outside (a datagram
  // queued by a receiver's thread). Safe to call and to set from any thread; a call while
  // nothing is set does nothing.
  class WakeUp {
   public:
    void Set(std::function<void()> wake);
    void operator()() const;

   private:
    mutable std::mutex mutex_;
    std::function<void()> wake_;
  };
  // Shared, so a receiving thread that outlives the engine's hook still holds a valid one.
  const std::shared_ptr<WakeUp>& wakeUp() const { return wakeUp_; }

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
  // The language every text shows in, and the texts in each (po/*.po). SetLanguage changes it
  // at once: every text the scene shows from a message (Text::SetMessage) is looked up again,
  // then Scene::languageChanged tells the components that put their own texts together.
  Language language() const { return language_; }
  void SetLanguage(Language language);
  // `msgid` in the current language (platform/language.h).
  const std::string& Tr(const std::string& msgid) const {
    return translations->Of(language_, msgid);
  }
  // A clip as the current language says it: its speech translated, in that language's voice.
  AudioClip Spoken(AudioClip clip) const;
  std::shared_ptr<const Translations> translations = std::make_shared<Translations>();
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
  Language language_ = Language::kSpanish;
  bool changingLanguage_ = false;
  std::optional<Language> nextLanguage_;
  bool onScreen_ = true;
  std::uint64_t revisionAfterUpdates_ = 0;
  mutable std::set<const Component*> deadlineFaults_;  // told once each, for this scene
  std::shared_ptr<WakeUp> wakeUp_ = std::make_shared<WakeUp>();
};

}  // namespace platform
