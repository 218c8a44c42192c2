// The verses as the caller's voice really says them. With a sound, the caller waits as long as
// the mixer says a call lasts: its answer is the length of the call as spoken and played at the
// pitch. Without one it waits the words' reckoning (SpokenSeconds): every card's verse and
// name, spoken, ends within it, so the next card never cuts it off.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "frontend/sound/Audio.h"
#include "frontend/sound/Speech.h"
#include "scene/CatalogueFile.h"
#include "scene/Game.h"
#include "shell/Verses.h"

namespace {

scene::CatalogueData Catalogue() {
  return scene::LoadCatalogue(std::filesystem::path(LOTERIA_DEFAULT_ASSETS) / "catalogue.json");
}

// In Spanish and in English, each said by its own voice.
TEST(VerseVoice, EveryVerseIsSaidWithinTheTimeTheCallerWaitsForIt) {
  const auto texts = scene::LoadTranslations(LOTERIA_DEFAULT_ASSETS);
  for (const platform::Language language :
       {platform::Language::kSpanish, platform::Language::kEnglish}) {
    const scene::CatalogueData catalogue = scene::InLanguage(Catalogue(), *texts, language);
    const std::string code = platform::LanguageCode(language);
    double longest = 0, tightest = 1e9;
    for (const auto& card : catalogue.cards) {
      const std::string said = card.verse + " " + card.speech;
      const frontend::Pcm pcm = frontend::Speak(said, language);
      ASSERT_GT(pcm.rate, 0) << "no voice for " << code;
      const double seconds = pcm.seconds();
      // At the slowest pitch the game plays the calls at (0.9), the sound lasts longer.
      const double played = seconds / 0.9;
      EXPECT_LE(played, SpokenSeconds(said, 0.9f)) << code << " " << card.name << ": " << said;
      longest = std::max(longest, played);
      tightest = std::min(tightest, SpokenSeconds(said, 0.9f) - played);
    }
    RecordProperty("longest_" + code, std::to_string(longest));
    RecordProperty("tightest_" + code, std::to_string(tightest));
  }
}

// The mixer on SDL's disk driver (no device of the machine's).
class MixerVoice : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    audio = frontend::MixerAudio::Open();
    ASSERT_NE(audio, nullptr);
  }
  std::unique_ptr<frontend::MixerAudio> audio;
};

// The length of what is playing on the mixer's one busy channel, as it plays there.
std::optional<double> PlayingSeconds(const frontend::MixerAudio& audio) {
  std::optional<double> seconds;
  for (int channel = 0; channel < audio.channelCount(); ++channel) {
    const Mix_Chunk* chunk = Mix_Playing(channel) != 0 ? Mix_GetChunk(channel) : nullptr;
    if (chunk == nullptr) continue;
    if (seconds.has_value()) return std::nullopt;  // more than one: no telling
    seconds = static_cast<double>(chunk->alen) / (2 * sizeof(std::int16_t)) / audio.frequency();
  }
  return seconds;
}

TEST_F(MixerVoice, ACallLastsAsLongAsTheSpokenClipThatPlaysAtThePitch) {
  const scene::CatalogueData catalogue = Catalogue();
  ASSERT_EQ(audio->outputChannels(), 2);
  platform::AudioSource voice;
  double widest = 0;
  for (std::size_t i = 0; i < catalogue.cards.size(); i += 9) {
    const auto& card = catalogue.cards[i];
    const platform::AudioClip call{"card:verse", card.verse + " " + card.speech};
    const frontend::Pcm spoken = frontend::Speak(call.speech);
    ASSERT_GT(spoken.rate, 0) << "no voice";
    for (float pitch : {0.9f, 1.0f, 1.15f}) {
      const std::optional<float> seconds = audio->ClipSeconds(call, pitch);
      ASSERT_TRUE(seconds.has_value()) << card.name << " at " << pitch;
      // The very clip that then plays lasts that long, to the frame.
      audio->StopAll();
      audio->PlayOneShot(voice, call, pitch, 1);
      const std::optional<double> playing = PlayingSeconds(*audio);
      ASSERT_TRUE(playing.has_value()) << card.name << " at " << pitch;
      EXPECT_NEAR(*seconds, *playing, 1.0 / audio->frequency()) << card.name << " at " << pitch;
      // The voice says a phrase a little differently each time (a few hundredths of a second),
      // so another saying of it is only about as long.
      EXPECT_NEAR(*seconds, spoken.seconds() / pitch, 0.1) << card.name << " at " << pitch;
      widest = std::max(widest, std::abs(*seconds - spoken.seconds() / pitch));
    }
  }
  audio->StopAll();
  RecordProperty("widest", std::to_string(widest));
}

TEST_F(MixerVoice, AClipWithNoSoundHasNoLengthAndAPitchThatPlaysNothingLastsNothing) {
  const platform::AudioClip call{"card:verse", "El gallo"};
  struct Case {
    platform::AudioClip clip;
    float pitch;
    std::optional<float> seconds;
  };
  const Case cases[] = {
      {platform::AudioClip{"test:nothing", ""}, 1, std::nullopt},  // no sound under the key
      {platform::AudioClip{}, 1, std::nullopt},                   // no clip at all
      {call, 0, 0.0f},
      {call, -1, 0.0f},
      {call, std::numeric_limits<float>::quiet_NaN(), 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(audio->ClipSeconds(c.clip, c.pitch), c.seconds) << c.clip.key << " at " << c.pitch;
  }
  // A pitch past the highest plays at the highest, and lasts as long.
  EXPECT_EQ(audio->ClipSeconds(call, 40), audio->ClipSeconds(call, 3));
}

}  // namespace
