#include "frontend/sound/Speech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/log.h"
#include "platform/utf8.h"

namespace frontend {

namespace {

const char* VoiceFor(platform::Language language) {
  return language == platform::Language::kEnglish ? "en-us" : "es-419";
}
constexpr int kWordsPerMinute = 160;  // a touch slower than espeak's 175: a caller is heard
// A call is a few words; a longer text is cut (at a character) rather than read out for minutes.
constexpr std::size_t kLongestText = 120;

struct Voice {
  bool ready = false;
  int rate = 0;
  const char* name = nullptr;  // the voice set now
  bool failed[2] = {false, false};  // a voice that would not load, by language (told once)
};

int Collect(short* wav, int count, espeak_EVENT* events) {
  if (wav == nullptr || count <= 0 || events == nullptr) return 0;
  auto* out = static_cast<Pcm*>(events->user_data);
  if (out != nullptr) out->samples.insert(out->samples.end(), wav, wav + count);
  return 0;
}

// Starts espeak-ng once; a failure is logged once and every phrase is then silent.
Voice& TheVoice() {
  static Voice voice = [] {
    Voice v;
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
      platform::log::Line("speech: espeak-ng could not start; the caller is silent");
      return v;
    }
    espeak_SetSynthCallback(Collect);
    v.ready = true;
    v.rate = rate;
    return v;
  }();
  return voice;
}

// Brings the loudest moment of a phrase to the same level for every call (espeak's own peaks
// sit between -5 and -3 dBFS), leaving room for a call and a win clip that overlap.
void Normalize(Pcm& pcm) {
  constexpr double kPeak = 0.8 * 32767;
  int top = 0;
  for (std::int16_t s : pcm.samples) top = std::max(top, std::abs(static_cast<int>(s)));
  if (top == 0) return;
  const double gain = kPeak / top;
  for (std::int16_t& s : pcm.samples) s = static_cast<std::int16_t>(std::lround(s * gain));
}

// Cuts the silence before and after the words, keeping a breath of it on each side.
void Trim(Pcm& pcm) {
  constexpr int kQuiet = 160;  // about -46 dBFS
  auto& s = pcm.samples;
  std::size_t first = 0, last = s.size();
  while (first < last && std::abs(s[first]) < kQuiet) ++first;
  while (last > first && std::abs(s[last - 1]) < kQuiet) --last;
  const auto before = static_cast<std::size_t>(pcm.rate / 100);  // 10 ms
  const auto after = static_cast<std::size_t>(pcm.rate / 25);    // 40 ms
  first = first > before ? first - before : 0;
  last = std::min(s.size(), last + after);
  s = std::vector<std::int16_t>(s.begin() + static_cast<std::ptrdiff_t>(first),
                                s.begin() + static_cast<std::ptrdiff_t>(last));
}

// The language's voice, set unless it is already; a voice that will not load is logged once
// and its language's phrases are silent.
bool SetVoice(Voice& voice, platform::Language language) {
  const char* name = VoiceFor(language);
  if (voice.name == name) return true;
  bool& failed = voice.failed[language == platform::Language::kEnglish ? 1 : 0];
  if (failed) return false;
  if (espeak_SetVoiceByName(name) != EE_OK) {
    failed = true;
    platform::log::Line(std::string("speech: no voice ") + name + "; the caller is silent in it");
    voice.name = nullptr;
    return false;
  }
  // The rate goes with the voice: every voice speaks the caller's 160 words a minute.
  espeak_SetParameter(espeakRATE, kWordsPerMinute, 0);
  voice.name = name;
  return true;
}

}  // namespace

Pcm Speak(const std::string& text, platform::Language language) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  Voice& voice = TheVoice();
  Pcm pcm;
  if (!voice.ready || !SetVoice(voice, language)) return pcm;
  pcm.rate = voice.rate;
  const std::string words = platform::TruncateCodePoints(text, kLongestText);
  if (words.empty()) return pcm;
  const espeak_ERROR e = espeak_Synth(words.c_str(), words.size() + 1, 0, POS_CHARACTER, 0,
                                      espeakCHARS_UTF8, nullptr, &pcm);
  if (e != EE_OK) {
    platform::log::Line("speech: could not say '" + words + "'");
    pcm.samples.clear();
    return pcm;
  }
  Trim(pcm);
  Normalize(pcm);
  return pcm;
}

}  // namespace frontend
