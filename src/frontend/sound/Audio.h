#pragma once
// Sound through SDL2_mixer: the engine's audio sink. Every play takes a mixer channel of its
// own, and when all are busy the pool grows, so a new sound never cuts off one that plays. A
// source's pitch is applied by resampling the clip (faster and higher above 1, slower and lower
// below), once per clip and pitch; the results are kept.
//
// Clips are found by their key: a clip with speech is the caller saying it (frontend/sound/Speech.h);
// the others are the sounds added by key (the game's own music and fanfare are there from the
// start), made on a thread of their own so that start-up does not wait for them. A one-shot of a
// sound still being made waits for it; a Play (the music) starts on the first frame after it is
// ready. A clip that is neither is logged once and plays nothing.
//
// While nothing plays the device is paused, so it mixes no silence: a frame after the last
// sound ended pauses it (the end of each sound wakes a sleeping loop for that frame), and the
// next sound resumes it.
#include <SDL_mixer.h>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frontend/sound/Sounds.h"
#include "platform/engine.h"
#include "platform/widgets.h"

namespace frontend {

class MixerAudio final : public platform::AudioSink {
 public:
  struct Options {
    int frequency = 44100;
    int bufferFrames = 1024;
    int channels = 16;      // the pool to start with
    int maxChannels = 256;  // sounds at once; beyond that a new one is dropped (and logged)
  };

  // Opens the default audio device. Where none opens, returns null and logs one line: the game
  // then plays silently.
  static std::unique_ptr<MixerAudio> Open(const Options& options);
  static std::unique_ptr<MixerAudio> Open() { return Open(Options{}); }
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void PlayOneShot(const platform::AudioSource& source, const platform::AudioClip& clip,
                   float pitch, float volume) override;
  void PlayLoop(const platform::AudioSource& source, const platform::AudioClip& clip, float pitch,
                float volume) override;
  void Stop(const platform::AudioSource& source) override;
  void StopAll() override;
  void SetMuted(bool muted) override;
  void Update() override;
  // The length of the clip as it plays at `pitch`: the clip rendered (a call spoken) and
  // converted at that pitch, as a play would, and kept for the play. 0 at a pitch that plays
  // nothing; empty for a clip with no sound.
  std::optional<float> ClipSeconds(const platform::AudioClip& clip, float pitch) override;

  // Adds a sound under `key`, made at once on a thread of its own.
  void AddClip(const std::string& key, std::function<Pcm()> make);

  // The device as it opened, and the mixer's pool now.
  int frequency() const { return frequency_; }
  int outputChannels() const { return outputChannels_; }
  int channelCount() const { return static_cast<int>(voices_.size()); }
  // How many sounds play right now.
  int playingCount() const;
  // Whether the device is paused (nothing plays, or no device of the mixer's was found).
  bool paused() const { return paused_; }
  // Whether the paused device's audio thread is held asleep (see Hold).
  bool held() const { return held_; }
  // What to call, on the audio thread, as each sound ends (a sleeping loop's wake-up).
  void SetWakeUp(std::shared_ptr<platform::Engine::WakeUp> wake);

 private:
  explicit MixerAudio(const Options& options);

  // A clip converted to the device's format at one pitch.
  struct Converted {
    std::vector<Uint8> bytes;
    std::unique_ptr<Mix_Chunk, void (*)(Mix_Chunk*)> chunk{nullptr, Mix_FreeChunk};
  };
  // What a channel plays and for whom, as this side started it.
  struct Voice {
    const platform::AudioSource* source = nullptr;
    Mix_Chunk* chunk = nullptr;
    bool oneShot = false;
  };

  // A Play that waits for its sound to be made.
  struct Pending {
    const platform::AudioSource* source;
    platform::AudioClip clip;
    float pitch, volume;
  };

  void Start(const platform::AudioSource& source, const platform::AudioClip& clip, float pitch,
             float volume, bool oneShot);
  bool Ready(const platform::AudioClip& clip) const;
  const Pcm* Source(const platform::AudioClip& clip);
  Mix_Chunk* Chunk(const platform::AudioClip& clip, float pitch);
  bool Playing(int channel) const;
  int FreeChannel();
  void ForgetUnused();
  void Resume();
  void Hold();
  void Release();
  static void SDLCALL Finished(int channel);

  Options options_;
  int frequency_ = 0;
  Uint16 format_ = 0;
  int outputChannels_ = 0;
  std::vector<Voice> voices_;  // one per mixer channel
  std::map<std::string, std::future<Pcm>> making_;  // added sounds not yet used, by key
  std::vector<Pending> pending_;
  std::map<std::string, Pcm> sources_;  // by clip (key and speech)
  std::map<std::pair<std::string, int>, Converted> converted_;  // by clip and pitch in 1/100
  std::set<std::string> missing_;  // clips already logged as having no sound
  bool poolFullLogged_ = false;
  SDL_AudioDeviceID device_ = 0;  // the device the mixer opened, 0 if it could not be told
  bool paused_ = false;
  bool held_ = false;  // the device's lock is held: its thread sleeps
  std::shared_ptr<platform::Engine::WakeUp> wakeUp_;  // set and read under the device's lock
};

}  // namespace frontend
