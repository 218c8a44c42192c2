// What sound costs on the main thread: the caller's phrase (espeak-ng), the first play of a call
// (spoken, resampled at the hard pitch, started on a channel), and the music and fanfare made in
// the background at start-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/sound/Audio.h"
#include "frontend/sound/Sounds.h"
#include "frontend/sound/Speech.h"
#include "scene/CatalogueFile.h"

namespace {

const scene::CatalogueData& Catalogue() {
  static const scene::CatalogueData data =
      scene::LoadCatalogue(std::filesystem::path(LOTERIA_DEFAULT_ASSETS) / "catalogue.json");
  return data;
}

void BM_SpeakCardCall(benchmark::State& state) {
  const auto& cards = Catalogue().cards;
  std::size_t i = 0;
  frontend::Speak(cards[0].speech);  // the voice loads on the first phrase
  for (auto _ : state) {
    benchmark::DoNotOptimize(frontend::Speak(cards[i++ % cards.size()].speech));
  }
}
BENCHMARK(BM_SpeakCardCall)->Unit(benchmark::kMillisecond);

// Each play is of a call not heard before: spoken, converted at pitch 1.15, and started.
void BM_FirstPlayOfACall(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto audio = frontend::MixerAudio::Open();
  if (audio == nullptr) {
    state.SkipWithError("no audio device");
    return;
  }
  const auto& cards = Catalogue().cards;
  platform::AudioSource sfx;
  long n = 0;
  for (auto _ : state) {
    const std::string& words = cards[static_cast<std::size_t>(n) % cards.size()].speech;
    audio->PlayOneShot(sfx, platform::AudioClip{"bench:" + std::to_string(n++), words}, 1.15f, 1);
    state.PauseTiming();
    audio->StopAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPlayOfACall)->Unit(benchmark::kMillisecond);

void BM_MenuMusic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(frontend::MenuMusic());
}
BENCHMARK(BM_MenuMusic)->Unit(benchmark::kMillisecond);

void BM_Fanfare(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(frontend::Fanfare());
}
BENCHMARK(BM_Fanfare)->Unit(benchmark::kMillisecond);

}  // namespace
