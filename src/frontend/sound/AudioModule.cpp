// The sound as a module of its own: the game loads it (and SDL2_mixer, espeak-ng and the rest of
// their stack) once its first frame is on screen, so that none of them is loaded at its start.
#include "frontend/sound/AudioModule.h"

#include <exception>

#include "frontend/sound/Audio.h"
#include "platform/log.h"

extern "C" __attribute__((visibility("default"))) platform::AudioSink* loteria_open_sound(
    const std::shared_ptr<platform::Engine::WakeUp>& wake, void (*log)(std::string_view line)) {
  // The module has its own copy of the log; its lines go on to the game's.
  if (log != nullptr) platform::log::SetSink([log](std::string_view line) { log(line); });
  // Nothing thrown here may cross into the game: it is logged, and the game stays silent.
  try {
    std::unique_ptr<frontend::MixerAudio> audio = frontend::MixerAudio::Open();
    if (audio != nullptr) audio->SetWakeUp(wake);
    return audio.release();
  } catch (const std::exception& e) {
    platform::log::Line(std::string("audio: no sound (") + e.what() + "); playing silently");
  } catch (...) {
    platform::log::Line("audio: no sound; playing silently");
  }
  return nullptr;
}
