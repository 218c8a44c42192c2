// The sound as the game has it: DeferredAudio, silent while its sound loads on a thread, then
// the way to it, with the loops meant to be playing by then started and the mute setting kept;
// and the sound module found, or not, as the game finds it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "frontend/sound/AudioModule.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/widgets.h"

namespace {

using frontend::DeferredAudio;
using platform::AudioClip;
using platform::AudioSource;

// A sink that writes down what it is asked.
struct Recorder final : platform::AudioSink {
  std::vector<std::string>* said;
  explicit Recorder(std::vector<std::string>* s) : said(s) {}
  void PlayOneShot(const AudioSource&, const AudioClip& clip, float, float) override {
    said->push_back("one-shot " + clip.key);
  }
  void PlayLoop(const AudioSource&, const AudioClip& clip, float pitch, float volume) override {
    said->push_back("play " + clip.key + " " + std::to_string(pitch) + " " + std::to_string(volume));
  }
  void Stop(const AudioSource&) override { said->push_back("stop"); }
  void StopAll() override { said->push_back("stop all"); }
  void SetMuted(bool muted) override { said->push_back(muted ? "muted" : "unmuted"); }
  void Update() override { said->push_back("update"); }
  std::optional<float> ClipSeconds(const AudioClip& clip, float pitch) override {
    said->push_back("length " + clip.key + " " + std::to_string(pitch));
    return 2.5f;
  }
};

// The wake-up of an engine's loop, counted; `woken` is ready after the first.
struct Waker {
  std::shared_ptr<platform::Engine::WakeUp> wake = std::make_shared<platform::Engine::WakeUp>();
  std::promise<void> first;
  std::shared_future<void> woken = first.get_future().share();
  std::atomic<int> count{0};
  Waker() {
    wake->Set([this] {
      if (count++ == 0) first.set_value();
    });
  }
};

// Runs frames until the load is over (at most 30 s of them).
void Settle(DeferredAudio& audio, Waker& waker) {
  ASSERT_EQ(waker.woken.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  for (int i = 0; i < 3000 && !audio.settled(); ++i) audio.Update();
  ASSERT_TRUE(audio.settled());
}

// A source that loops its clip (the menu's music) or plays it once.
struct Looping : AudioSource {
  explicit Looping(bool on) { loop = on; }
};

TEST(DeferredAudio, SilentUntilItsSoundIsThereThenPlaysTheLoopsStillMeantToPlay) {
  std::vector<std::string> said;
  Waker waker;
  DeferredAudio audio;
  std::promise<void> go;
  std::shared_future<void> gone = go.get_future().share();
  audio.Load(
      [&, gone]() -> DeferredAudio::Open {
        gone.wait();  // the sound is found only once the test says so
        return [&] { return std::make_unique<Recorder>(&said); };
      },
      waker.wake);

  Looping music(true), other(true), stopped(true), once(false);
  audio.PlayLoop(music, AudioClip{"music:old", ""}, 1, 1);
  audio.PlayLoop(music, AudioClip{"music", ""}, 1.5f, 0.5f);  // the same source plays anew
  audio.PlayLoop(other, AudioClip{"other", ""}, 1, 1);
  audio.PlayLoop(stopped, AudioClip{"stopped", ""}, 1, 1);
  audio.Stop(stopped);
  audio.PlayLoop(once, AudioClip{"once", ""}, 1, 1);  // plays once: not played late
  audio.PlayOneShot(music, AudioClip{"click", ""}, 1, 1);
  audio.SetMuted(true);
  audio.Update();
  EXPECT_EQ(audio.ClipSeconds(AudioClip{"call", "el gallo"}, 1), std::nullopt);  // nothing to ask
  EXPECT_FALSE(audio.open());
  EXPECT_FALSE(audio.settled());

  go.set_value();
  Settle(audio, waker);
  ASSERT_TRUE(audio.open());
  EXPECT_EQ(said, (std::vector<std::string>{"muted", "play music 1.500000 0.500000",
                                            "play other 1.000000 1.000000", "update"}));
  EXPECT_EQ(waker.count.load(), 1);

  said.clear();
  audio.PlayOneShot(music, AudioClip{"click", ""}, 1, 1);
  audio.Stop(music);
  audio.SetMuted(false);
  audio.StopAll();
  audio.Update();
  EXPECT_EQ(said, (std::vector<std::string>{"one-shot click", "stop", "unmuted", "stop all", "update"}));

  // How long a clip lasts is the open sound's answer.
  said.clear();
  EXPECT_EQ(audio.ClipSeconds(AudioClip{"call", "el gallo"}, 0.9f), 2.5f);
  EXPECT_EQ(said, (std::vector<std::string>{"length call 0.900000"}));
}

TEST(DeferredAudio, ALoopStoppedByASceneChangeBeforeTheSoundIsThereIsNotPlayed) {
  std::vector<std::string> said;
  Waker waker;
  DeferredAudio audio;
  Looping music(true);
  audio.PlayLoop(music, AudioClip{"music", ""}, 1, 1);
  audio.StopAll();
  audio.Load([&]() -> DeferredAudio::Open { return [&] { return std::make_unique<Recorder>(&said); }; },
             waker.wake);
  Settle(audio, waker);
  EXPECT_EQ(said, (std::vector<std::string>{"unmuted", "update"}));
}

TEST(DeferredAudio, SoundThatCannotBeHadLeavesTheGameSilentAndSaysWhy) {
  struct Case {
    const char* name;
    DeferredAudio::Find find;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"found nothing", []() -> DeferredAudio::Open { return {}; }, nullptr},
      {"threw", []() -> DeferredAudio::Open { throw std::runtime_error("no luck"); },
       "audio: the sound could not be loaded (no luck); playing silently"},
      {"no device opened", []() -> DeferredAudio::Open { return [] { return nullptr; }; }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::log::Capture log;
    Waker waker;
    DeferredAudio audio;
    Looping music(true);
    audio.PlayLoop(music, AudioClip{"music", ""}, 1, 1);
    audio.Load(c.find, waker.wake);
    Settle(audio, waker);
    EXPECT_FALSE(audio.open());
    // Everything is still asked for, and nothing happens.
    audio.PlayLoop(music, AudioClip{"music", ""}, 1, 1);
    audio.PlayOneShot(music, AudioClip{"click", ""}, 1, 1);
    audio.SetMuted(true);
    audio.Stop(music);
    audio.StopAll();
    audio.Update();
    if (c.logged != nullptr) {
      EXPECT_TRUE(log.Contains(c.logged));
    }
  }
}

TEST(DeferredAudio, LoadsOnceAndWaitsForALoadStillRunningWhenItGoes) {
  std::atomic<int> finds{0};
  Waker waker;
  {
    DeferredAudio audio;
    const auto slow = [&]() -> DeferredAudio::Open {
      ++finds;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return {};
    };
    audio.Load(slow, waker.wake);
    audio.Load(slow, waker.wake);  // a second call does nothing
  }  // gone while the first still runs
  EXPECT_EQ(finds.load(), 1);
  EXPECT_EQ(waker.count.load(), 1);
}

class SoundModuleFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("loteria-sound-module-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path File(const std::string& name, const std::string& bytes) {
    const std::filesystem::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::filesystem::path dir_;
};

// A module that is not there, or is no module, or not the sound's: one line says so, the game
// plays on silently.
TEST_F(SoundModuleFile, NoModuleOrABadOneIsALogLineAndSilence) {
  struct Case {
    std::filesystem::path module;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {dir_ / "nowhere.so", "is no file"},
      {dir_, "is no file"},  // a folder
      {"/dev/null", "is no file"},
      {File("empty.so", ""), "the sound cannot be loaded"},
      {File("text.so", "not a shared object\n"), "the sound cannot be loaded"},
      {File("elf.so", std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(4096, '\xff')),
       "the sound cannot be loaded"},
      {"/lib/x86_64-linux-gnu/libm.so.6", "has no loteria_open_sound"},  // a library, not ours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module.string());
    platform::log::Capture log;
    Waker waker;
    DeferredAudio audio;
    audio.LoadModule(waker.wake, c.module);
    Settle(audio, waker);
    EXPECT_FALSE(audio.open());
    EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "" : log.Lines().back());
    EXPECT_TRUE(log.Contains("playing silently"));
  }
}

// The audio devices open in this process, by SDL's ids (those SDL_OpenAudioDevice gives).
std::vector<SDL_AudioStatus> OpenDevices() {
  std::vector<SDL_AudioStatus> open;
  for (SDL_AudioDeviceID id = 1; id <= 64; ++id) {
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) open.push_back(SDL_GetAudioDeviceStatus(id));
  }
  return open;
}

// The module the game ships opens the device (SDL's dummy driver here), writes its lines to
// the game's log, and pauses the device it opened once nothing plays.
TEST(SoundModule, TheBuiltModuleOpensTheSoundAndLogsThroughTheGame) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::log::Capture log;
  Waker waker;
  DeferredAudio audio;
  Looping music(true);
  audio.PlayLoop(music, AudioClip{"music", ""}, 1, 1);
  audio.LoadModule(waker.wake, LOTERIA_SOUND_MODULE);
  Settle(audio, waker);
  ASSERT_TRUE(audio.open()) << (log.Lines().empty() ? "no log" : log.Lines().back());
  EXPECT_TRUE(log.Contains("audio: 44100 Hz through dummy"));
  audio.Update();
  audio.StopAll();
  audio.Update();
  EXPECT_EQ(OpenDevices(), std::vector<SDL_AudioStatus>{SDL_AUDIO_PAUSED})
      << "the one device open is paused while nothing plays";
}

}  // namespace
