#pragma once
// The game's sound lives in a module of its own, `loteria-sound.so` (frontend/sound/AudioModule.cpp is
// its entry): SDL2_mixer, espeak-ng and the many libraries they bring in are loaded only by it.
// `main` has DeferredAudio load it on a thread once the window's first frame is on screen, so that
// none of them costs that frame anything. Until the sound is there, and for good if the module
// is missing or no device opens, the game is silent and plays on as it would.
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "platform/widgets.h"

namespace frontend {

// The module's file name, and its entry point's: it opens the audio device and returns the sink
// that plays through it (MixerAudio), or null when no device opens (the module says why in
// the log). Its log lines go to `log`; the end of each of its sounds calls `wake`.
inline constexpr const char* kSoundModuleName = "loteria-sound.so";
inline constexpr const char* kSoundEntryName = "loteria_open_sound";
using SoundEntry = platform::AudioSink* (*)(const std::shared_ptr<platform::Engine::WakeUp>& wake,
                                           void (*log)(std::string_view line));

// The engine's audio sink from the start: silent until the sound it was given to load is there,
// and then the way to it. A loop started before and not stopped by then (the menu's music)
// starts at that moment, at the mute setting of that moment; the sounds that play once, asked
// for before, are not played late.
class DeferredAudio final : public platform::AudioSink {
 public:
  // What opens the sound on the main loop, once the load has found it; empty when none can be.
  using Open = std::function<std::unique_ptr<platform::AudioSink>()>;
  // What finds it: runs on a thread of its own, and logs why it found none.
  using Find = std::function<Open()>;

  DeferredAudio() = default;
  ~DeferredAudio() override;
  DeferredAudio(const DeferredAudio&) = delete;
  DeferredAudio& operator=(const DeferredAudio&) = delete;

  // Starts finding the sound on a thread; `wake` is called when it is done, so that a loop
  // sleeping between frames runs the frame that opens it. Once: a later call does nothing.
  void Load(Find find, std::shared_ptr<platform::Engine::WakeUp> wake);
  // Load with the game's sound module (the file `module`, or when empty the one the running
  // game has beside it or in its lib/loteria).
  void LoadModule(std::shared_ptr<platform::Engine::WakeUp> wake,
                  const std::filesystem::path& module = {});

  // Whether the sound is open; false while it loads, and for good if it could not be had.
  bool open() const { return sink_ != nullptr; }
  // Whether the load is over (the sound open or not to be had).
  bool settled() const { return settled_; }

  void PlayOneShot(const platform::AudioSource& source, const platform::AudioClip& clip,
                   float pitch, float volume) override;
  void PlayLoop(const platform::AudioSource& source, const platform::AudioClip& clip, float pitch,
                float volume) override;
  void Stop(const platform::AudioSource& source) override;
  void StopAll() override;
  void SetMuted(bool muted) override;
  // Opens the sound once it has been found, then runs its frame.
  void Update() override;
  // The open sound's answer; empty while there is none.
  std::optional<float> ClipSeconds(const platform::AudioClip& clip, float pitch) override;

 private:
  struct Loop {
    const platform::AudioSource* source;
    platform::AudioClip clip;
    float pitch, volume;
  };

  std::future<Open> finding_;
  std::thread finder_;
  bool settled_ = false;
  std::unique_ptr<platform::AudioSink> sink_;
  std::vector<Loop> loops_;  // started before the sound was there, and not stopped
  bool muted_ = false;
};

}  // namespace frontend
