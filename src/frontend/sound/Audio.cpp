#include "frontend/sound/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "frontend/sound/Speech.h"
#include "platform/log.h"
#include "scene/SoundKeys.h"

namespace frontend {

using platform::log::Line;

namespace {

// Pitches outside this range are clamped; at 0 or below (or not a number) nothing plays, as a
// source at pitch 0 stands still.
constexpr float kLowestPitch = 0.1f;
constexpr float kHighestPitch = 3.0f;
// Kept conversions; past this many, those that are not playing are let go, and with them the
// caller's calls they were made from (spoken again if asked again), so memory stays flat over a
// game of 54 calls.
constexpr std::size_t kKeptConversions = 16;
// SDL 2.26's resampler keeps back the last stretch of its input on a flush: this much silence
// after the clip makes what it keeps silence.
constexpr int kFlushPadding = 1024;

// The one audio device open, which the mixer opened (it does not tell its id): SDL numbers the
// devices that SDL_OpenAudioDevice opens from 2 up. None when it cannot be told for sure.
SDL_AudioDeviceID MixerDevice() {
  constexpr SDL_AudioDeviceID kFirst = 2, kLast = 64;
  SDL_AudioDeviceID found = 0;
  for (SDL_AudioDeviceID id = kFirst; id <= kLast; ++id) {
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED) continue;
    if (found != 0) return 0;
    found = id;
  }
  return found;
}

// The mixer open now (one at a time): its sounds' ends wake the loop.
std::atomic<MixerAudio*> openMixer{nullptr};

std::string ClipId(const platform::AudioClip& clip) {
  return clip.key + '\n' + platform::LanguageCode(clip.language) + '\n' + clip.speech;
}

int MixVolume(float volume) {
  if (!(volume > 0)) return 0;
  return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::Open(const Options& options) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Line(std::string("audio: no sound (") + SDL_GetError() + "); playing silently");
    return nullptr;
  }
  if (Mix_OpenAudioDevice(options.frequency, AUDIO_S16SYS, 2, options.bufferFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    Line(std::string("audio: no sound device (") + Mix_GetError() + "); playing silently");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudio> audio(new MixerAudio(options));
  Line("audio: " + std::to_string(audio->frequency_) + " Hz through " +
       (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
  return audio;
}

MixerAudio::MixerAudio(const Options& options) : options_(options) {
  Mix_QuerySpec(&frequency_, &format_, &outputChannels_);
  options_.channels = std::max(1, options_.channels);
  options_.maxChannels = std::max(options_.channels, options_.maxChannels);
  voices_.resize(static_cast<std::size_t>(Mix_AllocateChannels(options_.channels)));
  device_ = MixerDevice();
  openMixer = this;
  Mix_ChannelFinished(&MixerAudio::Finished);
  AddClip(scene::kMenuMusicKey, [rate = frequency_] { return MenuMusic(rate); });
  AddClip(scene::kFanfareKey, [rate = frequency_] { return Fanfare(rate); });
}

MixerAudio::~MixerAudio() {
  Release();  // closing waits for the audio thread
  Mix_ChannelFinished(nullptr);
  openMixer = nullptr;
  Mix_HaltChannel(-1);
  making_.clear();  // waits for what is still being made
  converted_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::SetWakeUp(std::shared_ptr<platform::Engine::WakeUp> wake) {
  if (device_ != 0) SDL_LockAudioDevice(device_);
  wakeUp_ = std::move(wake);
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SDLCALL MixerAudio::Finished(int) {
  // On the audio thread, its device locked.
  MixerAudio* self = openMixer.load();
  if (self != nullptr && self->wakeUp_ != nullptr) (*self->wakeUp_)();
}

void MixerAudio::Resume() {
  if (!paused_) return;
  Release();
  SDL_PauseAudioDevice(device_, 0);
  paused_ = false;
}

// Paused, SDL 2's audio thread still wakes for every buffer (some 43 times a second) to write
// silence. Held on the device's lock, it sleeps until the next sound lets it go.
void MixerAudio::Hold() {
  if (held_ || device_ == 0) return;
  SDL_LockAudioDevice(device_);
  held_ = true;
}

void MixerAudio::Release() {
  if (!held_) return;
  SDL_UnlockAudioDevice(device_);
  held_ = false;
}

void MixerAudio::AddClip(const std::string& key, std::function<Pcm()> make) {
  making_[key] = std::async(std::launch::async, std::move(make));
}

bool MixerAudio::Ready(const platform::AudioClip& clip) const {
  if (!clip.speech.empty()) return true;  // spoken at once, on demand
  const auto it = making_.find(clip.key);
  return it == making_.end() ||
         it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const Pcm* MixerAudio::Source(const platform::AudioClip& clip) {
  const std::string id = ClipId(clip);
  if (auto it = sources_.find(id); it != sources_.end()) return &it->second;
  Pcm pcm;
  if (!clip.speech.empty()) {
    pcm = Speak(clip.speech, clip.language);
  } else if (auto made = making_.find(clip.key); made != making_.end()) {
    pcm = made->second.get();
    making_.erase(made);
  }
  if (pcm.samples.empty() || pcm.rate <= 0) {
    if (missing_.insert(id).second) Line("audio: no sound for '" + clip.key + "'");
    return nullptr;
  }
  return &sources_.emplace(id, std::move(pcm)).first->second;
}

Mix_Chunk* MixerAudio::Chunk(const platform::AudioClip& clip, float pitch) {
  const int centi = static_cast<int>(std::lround(pitch * 100));
  const auto key = std::make_pair(ClipId(clip), centi);
  if (auto it = converted_.find(key); it != converted_.end()) return it->second.chunk.get();
  const Pcm* pcm = Source(clip);
  if (pcm == nullptr) return nullptr;

  // Played at `pitch`, the clip's frames go by that much faster: it is the same samples taken
  // as if recorded at rate × pitch, converted to the device's rate.
  const int fromRate = std::max(1, static_cast<int>(std::lround(pcm->rate * (centi / 100.0))));
  SDL_AudioStream* stream =
      SDL_NewAudioStream(AUDIO_S16SYS, 1, fromRate, format_, outputChannels_, frequency_);
  if (stream == nullptr) {
    Line(std::string("audio: cannot convert '") + clip.key + "': " + SDL_GetError());
    return nullptr;
  }
  const int frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * outputChannels_;
  const auto wanted = static_cast<long long>(
      std::ceil(static_cast<double>(pcm->samples.size()) * frequency_ / fromRate));
  // The clip goes through the stream a piece at a time, each piece's output taken at once, so
  // that neither a copy of the clip nor the stream's own buffers of all of it are ever held:
  // a long clip (the menu's music) would otherwise cost several times its size at its start.
  Converted converted;
  const auto padded = static_cast<long long>(
      std::ceil(static_cast<double>(kFlushPadding) * frequency_ / fromRate));
  converted.bytes.reserve(static_cast<std::size_t>((wanted + padded + 64) * frameBytes));
  const auto drain = [&] {
    for (int available; (available = SDL_AudioStreamAvailable(stream)) > 0;) {
      const std::size_t at = converted.bytes.size();
      converted.bytes.resize(at + static_cast<std::size_t>(available));
      const int got = SDL_AudioStreamGet(stream, converted.bytes.data() + at, available);
      converted.bytes.resize(at + static_cast<std::size_t>(std::max(got, 0)));
      if (got <= 0) break;
    }
  };
  const std::size_t kPiece = 16384;  // samples
  for (std::size_t at = 0; at < pcm->samples.size(); at += kPiece) {
    const std::size_t count = std::min(kPiece, pcm->samples.size() - at);
    SDL_AudioStreamPut(stream, pcm->samples.data() + at,
                       static_cast<int>(count * sizeof(std::int16_t)));
    drain();
  }
  const std::vector<std::int16_t> padding(kFlushPadding, 0);
  SDL_AudioStreamPut(stream, padding.data(), static_cast<int>(padding.size() * sizeof(std::int16_t)));
  SDL_AudioStreamFlush(stream);
  drain();
  SDL_FreeAudioStream(stream);
  const long long frames =
      std::min<long long>(wanted, static_cast<long long>(converted.bytes.size()) / frameBytes);
  converted.bytes.resize(static_cast<std::size_t>(frames * frameBytes));
  if (converted.bytes.empty()) return nullptr;
  converted.chunk.reset(
      Mix_QuickLoad_RAW(converted.bytes.data(), static_cast<Uint32>(converted.bytes.size())));
  if (converted.chunk == nullptr) return nullptr;

  if (converted_.size() >= kKeptConversions) ForgetUnused();
  Mix_Chunk* chunk = converted.chunk.get();
  converted_.emplace(key, std::move(converted));
  return chunk;
}

bool MixerAudio::Playing(int channel) const {
  return Mix_Playing(channel) != 0 &&
         Mix_GetChunk(channel) == voices_[static_cast<std::size_t>(channel)].chunk;
}

int MixerAudio::playingCount() const { return Mix_Playing(-1); }

int MixerAudio::FreeChannel() {
  // Only this side starts sounds, so a channel found free stays free until it is used here.
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    if (Mix_Playing(static_cast<int>(i)) == 0) return static_cast<int>(i);
  }
  const int size = static_cast<int>(voices_.size());
  if (size >= options_.maxChannels) {
    if (!poolFullLogged_) {
      Line("audio: " + std::to_string(size) + " sounds at once; dropping new ones");
      poolFullLogged_ = true;
    }
    return -1;
  }
  // All busy: grow the pool rather than cut a sound short.
  const int grown = Mix_AllocateChannels(std::min(size * 2, options_.maxChannels));
  voices_.resize(static_cast<std::size_t>(std::max(grown, size)));
  return grown > size ? size : -1;
}

void MixerAudio::ForgetUnused() {
  std::set<Mix_Chunk*> inUse;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    if (Mix_Playing(static_cast<int>(i)) != 0) inUse.insert(Mix_GetChunk(static_cast<int>(i)));
  }
  std::erase_if(converted_, [&](const auto& entry) {
    return inUse.count(entry.second.chunk.get()) == 0;
  });
  // Speech can be spoken again; the sounds made once (music, fanfare) stay.
  std::set<std::string> converting;
  for (const auto& [key, c] : converted_) converting.insert(key.first);
  std::erase_if(sources_, [&](const auto& entry) {
    const std::size_t cut = entry.first.find('\n');
    const bool spoken = cut != std::string::npos && cut + 1 < entry.first.size();
    return spoken && converting.count(entry.first) == 0;
  });
}

void MixerAudio::Start(const platform::AudioSource& source, const platform::AudioClip& clip,
                       float pitch, float volume, bool oneShot) {
  if (!(pitch > 0) || clip.empty()) return;
  Mix_Chunk* chunk = Chunk(clip, std::clamp(pitch, kLowestPitch, kHighestPitch));
  if (chunk == nullptr) return;
  const int channel = FreeChannel();
  if (channel < 0) return;
  // The volume is set before the sound starts, so not one buffer plays at another.
  Mix_Volume(channel, MixVolume(volume));
  const int loops = !oneShot && source.loop ? -1 : 0;
  Resume();
  if (Mix_PlayChannel(channel, chunk, loops) != channel) {
    Line(std::string("audio: cannot play '") + clip.key + "': " + Mix_GetError());
    return;
  }
  voices_[static_cast<std::size_t>(channel)] = Voice{&source, chunk, oneShot};
}

std::optional<float> MixerAudio::ClipSeconds(const platform::AudioClip& clip, float pitch) {
  if (!(pitch > 0)) return 0.0f;
  if (clip.empty()) return std::nullopt;
  const Mix_Chunk* chunk = Chunk(clip, std::clamp(pitch, kLowestPitch, kHighestPitch));
  const int frameBytes = SDL_AUDIO_BITSIZE(format_) / 8 * outputChannels_;
  if (chunk == nullptr || frameBytes <= 0 || frequency_ <= 0) return std::nullopt;
  return static_cast<float>(static_cast<double>(chunk->alen) / frameBytes / frequency_);
}

void MixerAudio::PlayOneShot(const platform::AudioSource& source, const platform::AudioClip& clip,
                             float pitch, float volume) {
  Start(source, clip, pitch, volume, true);
}

void MixerAudio::PlayLoop(const platform::AudioSource& source, const platform::AudioClip& clip,
                          float pitch, float volume) {
  // Play on a source that plays its clip already starts it again from the top; its one-shots
  // go on.
  std::erase_if(pending_, [&](const Pending& p) { return p.source == &source; });
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].source != &source || voices_[i].oneShot) continue;
    if (Playing(static_cast<int>(i))) Mix_HaltChannel(static_cast<int>(i));
    voices_[i] = Voice{};
  }
  if (!Ready(clip)) {
    pending_.push_back(Pending{&source, clip, pitch, volume});
    return;
  }
  Start(source, clip, pitch, volume, false);
}

void MixerAudio::Update() {
  for (std::size_t i = 0; i < pending_.size();) {
    if (Ready(pending_[i].clip)) {
      const Pending p = pending_[i];
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      Start(*p.source, p.clip, p.pitch, p.volume, false);
    } else {
      ++i;
    }
  }
  if (!paused_ && device_ != 0 && pending_.empty() && Mix_Playing(-1) == 0) {
    SDL_PauseAudioDevice(device_, 1);
    paused_ = true;
    Hold();
  }
}

void MixerAudio::Stop(const platform::AudioSource& source) {
  std::erase_if(pending_, [&](const Pending& p) { return p.source == &source; });
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    const int channel = static_cast<int>(i);
    if (voices_[i].source == &source && Playing(channel)) Mix_HaltChannel(channel);
    if (voices_[i].source == &source) voices_[i] = Voice{};
  }
}

void MixerAudio::StopAll() {
  pending_.clear();
  Mix_HaltChannel(-1);
  std::fill(voices_.begin(), voices_.end(), Voice{});
}

void MixerAudio::SetMuted(bool muted) { Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME); }

}  // namespace frontend
