// The verses as the caller's voice really says them: every card's verse and name, spoken, ends
// within the time the caller waits for it (SpokenSeconds), so the next card never cuts it off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "frontend/sound/Speech.h"
#include "scene/CatalogueFile.h"
#include "shell/Verses.h"

namespace {

TEST(VerseVoice, EveryVerseIsSaidWithinTheTimeTheCallerWaitsForIt) {
  const scene::CatalogueData catalogue =
      scene::LoadCatalogue(std::filesystem::path(LOTERIA_DEFAULT_ASSETS) / "catalogue.json");
  double longest = 0, tightest = 1e9;
  for (const auto& card : catalogue.cards) {
    const std::string said = card.verse + " " + card.speech;
    const frontend::Pcm pcm = frontend::Speak(said);
    ASSERT_GT(pcm.rate, 0) << "no voice";
    const double seconds = pcm.seconds();
    // At the slowest pitch the game plays the calls at (0.9), the sound lasts longer.
    const double played = seconds / 0.9;
    EXPECT_LE(played, SpokenSeconds(said, 0.9f)) << card.name << ": " << said;
    longest = std::max(longest, played);
    tightest = std::min(tightest, SpokenSeconds(said, 0.9f) - played);
  }
  RecordProperty("longest", std::to_string(longest));
  RecordProperty("tightest", std::to_string(tightest));
}

}  // namespace
