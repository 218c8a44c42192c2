// The game's sound as the scene plays it, heard through a sink that records what it is asked:
// the menu music from the start, stopped by a game and back after a restart, everything ended
// when a scene goes, muting, and the sink's frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/widgets.h"
#include "scene/Game.h"
#include "shell/GameManager.h"
#include "test_support.h"

namespace {

class RecordingSink : public platform::AudioSink {
 public:
  void PlayOneShot(const platform::AudioSource&, const platform::AudioClip& clip, float pitch,
                   float) override {
    calls.push_back("one-shot " + clip.key + " at " + std::to_string(pitch).substr(0, 4));
  }
  void PlayLoop(const platform::AudioSource& source, const platform::AudioClip& clip, float,
                float) override {
    calls.push_back(std::string(source.loop ? "loop " : "play ") + clip.key);
  }
  void Stop(const platform::AudioSource& source) override {
    calls.push_back("stop " + source.gameObject()->name());
  }
  void StopAll() override { calls.push_back("stop all"); }
  void SetMuted(bool muted) override { calls.push_back(muted ? "mute" : "unmute"); }
  void Update() override { ++frames; }

  std::vector<std::string> calls;
  int frames = 0;
};

class SceneSound : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::GameOptions options;
    options.prefsPath = dir.path() / "prefs.json";
    options.seed = 3;
    options.ip = "127.0.0.1";
    options.assetsDir = std::filesystem::path(LOTERIA_SOURCE_DIR) / "assets";
    options.audio = &sink;
    game = scene::MakeGame(options);
  }
  void TearDown() override { game.engine.reset(); }
  void Frame() { game.engine->Frame(1.0 / 60); }
  GameManager& gm() { return *GameManager::instance; }

  testing_support::TempDir dir;
  RecordingSink sink;
  scene::Game game;
};

TEST_F(SceneSound, MenuMusicPlaysFromTheStartStopsForAGameAndReturnsAfterARestart) {
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"loop music:menu"}));
  Frame();
  sink.calls.clear();
  gm().SetDifficulty(2);
  gm().StartSinglePlayerGame();
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"stop bgm"}));
  // The caller's first call, 3 s later, at the difficulty's pitch.
  for (int i = 0; i < 200; ++i) Frame();
  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_EQ(sink.calls[1].rfind("one-shot card:", 0), 0u) << sink.calls[1];
  EXPECT_NE(sink.calls[1].find(" at 1.15"), std::string::npos) << sink.calls[1];
  sink.calls.clear();
  gm().RestartGame();
  Frame();  // the reload happens at the end of the frame
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"stop all", "loop music:menu"}));
}

TEST_F(SceneSound, TheSinkRunsEveryFrameAndMutingReachesIt) {
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(sink.frames, 5);
  game.engine->SetAudioMuted(true);
  EXPECT_TRUE(game.engine->audioMuted());
  game.engine->SetAudioMuted(false);
  EXPECT_EQ(std::vector<std::string>(sink.calls.end() - 2, sink.calls.end()),
            (std::vector<std::string>{"mute", "unmute"}));
}

TEST_F(SceneSound, EverySoundEndsWithTheEngine) {
  sink.calls.clear();
  game.engine.reset();
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"stop all"}));
}

}  // namespace
