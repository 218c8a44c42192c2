/*
 * Stands in as the game's audio sink until the real one can be opened. Load starts a thread that
 * only finds the way to open the sound and passes it back through a future. Update polls that
 * future without blocking, opens the sink on its own caller's thread, then hands over the mute
 * setting and the remembered loops. The thread's own code never touches sink_, loops_ or muted_,
 * so these carry no lock.
 */
#include <algorithm>
#include <exception>

#include "frontend/sound/AudioModule.h"
#include "platform/log.h"
#include "platform/module.h"

namespace frontend {

using platform::log::Line;

namespace {

void GameLog(std::string_view line) { Line(line); }

}  // namespace

DeferredAudio::~DeferredAudio() {
  // A load still running is waited for before the sink goes.
  if (finder_.joinable()) finder_.join();
}

void DeferredAudio::Load(Find find, std::shared_ptr<platform::Engine::WakeUp> wake) {
  // Both tests are needed: the future is valid while a load is pending, but get() in Update leaves
  // it invalid, and from then on settled_ refuses a second load.
  if (finding_.valid() || settled_) return;
  std::promise<Open> found;
  finding_ = found.get_future();
  finder_ = std::thread([find = std::move(find), wake = std::move(wake),
                         found = std::move(found)]() mutable {
    // Stays empty if find throws, so the promise is still fulfilled and Update can settle into
    // silence instead of waiting for good.
    Open open;
    try {
      open = find();
    } catch (const std::exception& e) {
      Line(std::string("audio: the sound could not be loaded (") + e.what() + "); playing silently");
    } catch (...) {
      Line("audio: the sound could not be loaded; playing silently");
    }
    // Found first, then the wake-up: the frame it brings finds the sound there.
    found.set_value(std::move(open));
    if (wake != nullptr) (*wake)();
  });
}

void DeferredAudio::LoadModule(std::shared_ptr<platform::Engine::WakeUp> wake,
                               const std::filesystem::path& module) {
  Load(
      [module, wake]() -> Open {
        const platform::ModuleEntry found =
            module.empty()
                ? platform::LoadModuleEntry("the sound", kSoundModuleName, kSoundEntryName)
                : platform::LoadModuleEntryAt("the sound", module, kSoundEntryName);
        if (found.entry == nullptr) {
          Line("audio: " + found.error + "; playing silently");
          return {};
        }
        const auto entry = reinterpret_cast<SoundEntry>(found.entry);
        // Nothing is opened here on the finder thread: the entry point runs when Update calls this
        // function.
        return [entry, wake] { return std::unique_ptr<platform::AudioSink>(entry(wake, GameLog)); };
      },
      wake);
}

void DeferredAudio::Update() {
  if (!settled_ && finding_.valid() &&
      finding_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    settled_ = true;
    const Open open = finding_.get();
    // The result is already set, so the thread has at most its wake-up call left and this wait is
    // short.
    finder_.join();
    if (open) sink_ = open();
    if (sink_ != nullptr) {
      sink_->SetMuted(muted_);
      for (const Loop& loop : loops_) sink_->PlayLoop(*loop.source, loop.clip, loop.pitch, loop.volume);
    }
    loops_.clear();
  }
  if (sink_ != nullptr) sink_->Update();
}

void DeferredAudio::PlayOneShot(const platform::AudioSource& source,
                                const platform::AudioClip& clip, float pitch, float volume) {
  if (sink_ != nullptr) sink_->PlayOneShot(source, clip, pitch, volume);
}

void DeferredAudio::PlayLoop(const platform::AudioSource& source, const platform::AudioClip& clip,
                             float pitch, float volume) {
  if (sink_ != nullptr) {
    sink_->PlayLoop(source, clip, pitch, volume);
    return;
  }
  // A source plays one clip at a time: a new Play replaces what it was to play. Only a loop is
  // still meant to play once the sound is there; a Play that plays once is not played late.
  Stop(source);
  // The entry keeps the source's address, not a copy, so the source must still exist when Update
  // replays it, or be passed to Stop first.
  if (!settled_ && source.loop) loops_.push_back(Loop{&source, clip, pitch, volume});
}

void DeferredAudio::Stop(const platform::AudioSource& source) {
  if (sink_ != nullptr) {
    sink_->Stop(source);
    return;
  }
  std::erase_if(loops_, [&](const Loop& loop) { return loop.source == &source; });
}

void DeferredAudio::StopAll() {
  if (sink_ != nullptr) sink_->StopAll();
  loops_.clear();
}

std::optional<float> DeferredAudio::ClipSeconds(const platform::AudioClip& clip, float pitch) {
  return sink_ != nullptr ? sink_->ClipSeconds(clip, pitch) : std::nullopt;
}

void DeferredAudio::SetMuted(bool muted) {
  muted_ = muted;
  if (sink_ != nullptr) sink_->SetMuted(muted);
}

}  // namespace frontend
