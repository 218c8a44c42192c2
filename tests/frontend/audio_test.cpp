// Sound, heard where it comes out: the mixer's output is captured after the mix (SDL's disk
// driver, running a little faster than real time and writing nowhere) and examined for the
// tones that went in. Also the caller's voice for every card, and a game without a device.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/sound/Audio.h"
#include "frontend/sound/Sounds.h"
#include "frontend/sound/Speech.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "scene/CatalogueFile.h"
#include "scene/SceneBuilder.h"

namespace {

using frontend::MixerAudio;
using frontend::Pcm;
using platform::AudioClip;
using platform::AudioSource;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kToneLevel = 0.3;  // of full scale
// Frames: a play is heard from the next buffer the mixer fills (1024 frames), or the one after
// when it was filling one as the play came; this leaves a buffer more to spare.
constexpr long kSlack = 3072;

Pcm Tone(double hz, double seconds) {
  Pcm pcm;
  pcm.rate = kRate;
  const auto n = static_cast<std::size_t>(seconds * kRate);
  for (std::size_t i = 0; i < n; ++i) {
    pcm.samples.push_back(static_cast<std::int16_t>(
        std::lround(kToneLevel * 32767 * std::sin(2 * kPi * hz * static_cast<double>(i) / kRate))));
  }
  return pcm;
}

// What the mixer put out, as the mix leaves it: left channel, as fractions of full scale.
class Capture {
 public:
  static void SDLCALL Take(void* self, Uint8* stream, int len) {
    auto* c = static_cast<Capture*>(self);
    const auto* s = reinterpret_cast<const std::int16_t*>(stream);
    std::lock_guard<std::mutex> lock(c->mutex_);
    for (int i = 0; i + 1 < len / 2; i += 2) c->left_.push_back(s[i] / 32768.0f);
    c->frames_ = static_cast<long>(c->left_.size());
  }
  long frames() const { return frames_.load(); }
  // Waits (polling) until `count` frames have come out; false after 30 s of wall time.
  bool WaitFor(long count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (frames_.load() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::vector<float> Range(long from, long to) const {
    std::lock_guard<std::mutex> lock(mutex_);
    from = std::max(0L, from);
    to = std::min(to, static_cast<long>(left_.size()));
    if (to <= from) return {};
    return std::vector<float>(left_.begin() + from, left_.begin() + to);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<float> left_;
  std::atomic<long> frames_{0};
};

// The amplitude of the `hz` component of `x` (Goertzel), as a fraction of full scale.
double AmplitudeAt(const std::vector<float>& x, double hz) {
  if (x.empty()) return 0;
  const double w = 2 * kPi * hz / kRate;
  const double k = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float v : x) {
    const double s0 = v + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
  return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(x.size());
}

double Peak(const std::vector<float>& x) {
  double p = 0;
  for (float v : x) p = std::max(p, static_cast<double>(std::abs(v)));
  return p;
}

long Frames(double seconds) { return static_cast<long>(seconds * kRate); }

// Opens the mixer on SDL's disk driver, about ten times faster than real time, and captures
// its output.
class MixerFixture : public ::testing::Test {
 protected:
  void SetUp() override { Open(16); }
  void TearDown() override { Close(); }

  void Open(int channels) {
    Close();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);  // ms a buffer of 1024 frames (23 ms of sound)
    MixerAudio::Options options;
    options.channels = channels;
    audio = MixerAudio::Open(options);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->frequency(), kRate);
    ASSERT_EQ(audio->outputChannels(), 2);
    capture = std::make_unique<Capture>();
    Mix_SetPostMix(&Capture::Take, capture.get());
    audio->AddClip("test:440", [] { return Tone(440, 1.2); });
    audio->AddClip("test:660", [] { return Tone(660, 0.4); });
    audio->AddClip("test:880", [] { return Tone(880, 0.4); });
    audio->AddClip("test:short", [] { return Tone(660, 0.25); });
    audio->AddClip("test:long", [] { return Tone(440, 4); });
    audio->AddClip("test:pitch", [] { return Tone(440, 0.6); });
  }
  void Close() {
    if (audio != nullptr) Mix_SetPostMix(nullptr, nullptr);
    audio.reset();
    capture.reset();
  }

  // Plays `clip` on `source` (looped if the source loops) once its sound is made, as the
  // engine's frames would.
  void Play(AudioSource& source, const AudioClip& clip) {
    const int before = audio->playingCount();
    audio->PlayLoop(source, clip, 1, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (audio->playingCount() == before && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      audio->Update();
    }
  }

  long Now() const { return capture->frames(); }

  // Makes and converts the clips at `pitch` beforehand (played unheard and stopped), so that
  // playing them later takes no time at all.
  void Prepare(std::initializer_list<const char*> keys, float pitch = 1) {
    AudioSource quiet;
    for (const char* key : keys) {
      audio->PlayOneShot(quiet, AudioClip{key, ""}, pitch, 0);
      audio->Stop(quiet);
    }
  }

  // When something was asked of the mixer, in frames of output: a sound asked for is heard no
  // earlier than `before` (what was mixed already) and no later than a buffer or two after
  // `after`, however long the asking took on a busy machine.
  struct Asked {
    long before, after;
    // Where a sound of `seconds` asked for then certainly sounds...
    long SureFrom() const { return after + kSlack; }
    long SureTo(double seconds) const { return before + Frames(seconds) - 256; }
    // ... and from where it has certainly ended (or a change has certainly been heard).
    long Past(double seconds = 0) const { return after + Frames(seconds) + kSlack; }
  };
  template <class F>
  Asked Ask(F&& f) {
    const long before = Now();
    f();
    return Asked{before, Now()};
  }

  // The amplitude of `hz` in every tenth of a second from `from` to `to` (frames), smallest.
  double LeastAmplitude(long from, long to, double hz) const {
    EXPECT_TRUE(capture->WaitFor(to));
    if (to - from < Frames(0.1)) {
      ADD_FAILURE() << "no tenth of a second to listen to: the machine stalled";
      return 0;
    }
    double least = 1;
    for (long at = from; at + Frames(0.1) <= to; at += Frames(0.1)) {
      least = std::min(least, AmplitudeAt(capture->Range(at, at + Frames(0.1)), hz));
    }
    return least;
  }
  double AmplitudeBetween(long from, long to, double hz) const {
    EXPECT_TRUE(capture->WaitFor(to));
    return AmplitudeAt(capture->Range(from, to), hz);
  }

  std::unique_ptr<MixerAudio> audio;
  std::unique_ptr<Capture> capture;
  AudioSource sfx, bgm;
};

TEST_F(MixerFixture, OneShotsOverlapAndNoneIsCutOffWhenThePoolIsFull) {
  Open(1);  // one channel to start with: the second and third sound find it busy
  Prepare({"test:440", "test:660", "test:880"});
  ASSERT_EQ(audio->channelCount(), 1) << "preparing grew the pool";
  const Asked a = Ask([&] { audio->PlayOneShot(sfx, AudioClip{"test:440", ""}, 1, 1); });
  const Asked b = Ask([&] { audio->PlayOneShot(sfx, AudioClip{"test:660", ""}, 1, 1); });
  const Asked c = Ask([&] { audio->PlayOneShot(sfx, AudioClip{"test:880", ""}, 1, 1); });
  ASSERT_LT(c.SureFrom(), a.SureTo(1.2) - Frames(0.3))
      << "the machine stalled between the plays; the test needs them close";
  EXPECT_GE(audio->channelCount(), 3);
  EXPECT_EQ(audio->playingCount(), 3);

  // The first tone sounds its whole 1.2 s, through the others and after them.
  EXPECT_GT(LeastAmplitude(a.SureFrom(), a.SureTo(1.2), 440), 0.8 * kToneLevel);
  // The other two sound their whole 0.4 s, all three at once while they overlap.
  EXPECT_GT(LeastAmplitude(b.SureFrom(), b.SureTo(0.4), 660), 0.8 * kToneLevel);
  EXPECT_GT(LeastAmplitude(c.SureFrom(), c.SureTo(0.4), 880), 0.8 * kToneLevel);
  // A one-shot ends: after the first tone, nothing.
  EXPECT_TRUE(capture->WaitFor(a.Past(1.4)));
  EXPECT_LT(Peak(capture->Range(a.Past(1.2), a.Past(1.4))), 0.01);
}

TEST_F(MixerFixture, ThePitchResamplesTheClipHigherAndShorterOrLowerAndLonger) {
  for (const double pitch : {0.5, 0.9, 1.15, 1.5, 2.0}) {
    SCOPED_TRACE("pitch " + std::to_string(pitch));
    const double seconds = 0.6 / pitch;
    Prepare({"test:pitch"}, static_cast<float>(pitch));
    const Asked played = Ask([&] {
      audio->PlayOneShot(sfx, AudioClip{"test:pitch", ""}, static_cast<float>(pitch), 1);
    });
    ASSERT_TRUE(capture->WaitFor(played.Past(seconds)));
    // The tone moves by the pitch: 440 Hz becomes 440 × pitch, and 440 itself is gone.
    const auto heard = capture->Range(played.SureFrom(), played.SureTo(seconds));
    ASSERT_GT(heard.size(), static_cast<std::size_t>(Frames(0.1))) << "the machine stalled";
    EXPECT_GT(AmplitudeAt(heard, 440 * pitch), 0.8 * kToneLevel);
    EXPECT_LT(AmplitudeAt(heard, 440), 0.05 * kToneLevel);
    // The clip lasts its length over the pitch.
    const auto all = capture->Range(played.before, played.Past(seconds));
    long first = -1, last = -1;
    for (long i = 0; i < static_cast<long>(all.size()); ++i) {
      if (std::abs(all[static_cast<std::size_t>(i)]) > 0.05f) {
        if (first < 0) first = i;
        last = i;
      }
    }
    ASSERT_GE(first, 0) << "nothing was heard";
    EXPECT_NEAR(static_cast<double>(last - first) / kRate, seconds, 0.005);
  }
}

TEST_F(MixerFixture, APitchOfZeroOrNotANumberPlaysNothingAndAHugeOneIsHeldToThree) {
  audio->PlayOneShot(sfx, AudioClip{"test:pitch", ""}, 0, 1);
  audio->PlayOneShot(sfx, AudioClip{"test:pitch", ""}, -1, 1);
  audio->PlayOneShot(sfx, AudioClip{"test:pitch", ""}, std::nanf(""), 1);
  EXPECT_EQ(audio->playingCount(), 0);
  Prepare({"test:440"}, 3);
  const Asked huge =
      Ask([&] { audio->PlayOneShot(sfx, AudioClip{"test:440", ""}, 1e30f, 1); });  // 0.4 s at 3
  EXPECT_GT(AmplitudeBetween(huge.SureFrom(), huge.SureTo(0.4), 1320), 0.8 * kToneLevel);
}

TEST_F(MixerFixture, MusicLoopsUntilItsSourceStopsAndOtherSoundsGoOn) {
  bgm.loop = true;
  Prepare({"test:long"});
  Play(bgm, AudioClip{"test:short", ""});  // 0.25 s, looped
  const Asked other = Ask([&] { audio->PlayOneShot(sfx, AudioClip{"test:long", ""}, 1, 1); });
  // Four times round and still there.
  EXPECT_GT(LeastAmplitude(other.SureFrom(), other.before + Frames(1.0), 660), 0.7 * kToneLevel);
  const Asked stopped = Ask([&] { audio->Stop(bgm); });
  EXPECT_LT(AmplitudeBetween(stopped.Past(), stopped.Past(0.1), 660), 0.01);
  // The other source's sound was not stopped with it.
  ASSERT_LT(stopped.Past(0.1), other.SureTo(4)) << "the machine stalled";
  EXPECT_GT(AmplitudeBetween(stopped.Past(), stopped.Past(0.1), 440), 0.8 * kToneLevel);
  audio->StopAll();
  EXPECT_EQ(audio->playingCount(), 0);
  // Played twice, music is not doubled: the second Play starts it again.
  Play(bgm, AudioClip{"test:short", ""});
  audio->PlayLoop(bgm, AudioClip{"test:short", ""}, 1, 1);
  EXPECT_EQ(audio->playingCount(), 1);
}

TEST_F(MixerFixture, MutingSilencesWhatPlaysAndUnmutingBringsItBack) {
  bgm.loop = true;
  Play(bgm, AudioClip{"test:short", ""});
  const Asked muted = Ask([&] { audio->SetMuted(true); });
  ASSERT_TRUE(capture->WaitFor(muted.Past(0.5)));
  EXPECT_LT(Peak(capture->Range(muted.Past(), muted.Past(0.5))), 0.001);
  const Asked unmuted = Ask([&] { audio->SetMuted(false); });
  EXPECT_GT(LeastAmplitude(unmuted.Past(), unmuted.Past(0.5), 660), 0.7 * kToneLevel);
}

// While nothing plays the device mixes nothing: the frame after the last sound ends (each end
// wakes the loop for it) pauses it, and the next sound is heard from its start all the same.
TEST_F(MixerFixture, TheDeviceIsPausedWhileNothingPlaysAndTheNextSoundResumesIt) {
  auto wake = std::make_shared<platform::Engine::WakeUp>();
  std::promise<void> ended;
  std::atomic<bool> once{false};
  wake->Set([&] {
    if (!once.exchange(true)) ended.set_value();
  });
  audio->SetWakeUp(wake);
  Prepare({"test:short", "test:660"});
  once = false;
  ended = std::promise<void>();
  std::future<void> endedNow = ended.get_future();
  audio->Update();
  EXPECT_TRUE(audio->paused()) << "nothing plays";
  EXPECT_TRUE(audio->held()) << "and its thread sleeps";

  const Asked first = Ask([&] { audio->PlayOneShot(sfx, AudioClip{"test:short", ""}, 1, 1); });
  EXPECT_FALSE(audio->paused());
  EXPECT_FALSE(audio->held());
  audio->Update();
  EXPECT_FALSE(audio->paused()) << "a sound plays";
  EXPECT_GT(LeastAmplitude(first.SureFrom(), first.SureTo(0.25), 660), 0.8 * kToneLevel);
  ASSERT_EQ(endedNow.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "the sound's end woke the loop";
  audio->Update();
  EXPECT_TRUE(audio->paused());
  EXPECT_TRUE(audio->held());
  const long stoppedAt = Now();

  const Asked again = Ask([&] { audio->PlayOneShot(sfx, AudioClip{"test:660", ""}, 1, 1); });
  EXPECT_GE(again.before, stoppedAt);
  EXPECT_GT(LeastAmplitude(again.SureFrom(), again.SureTo(0.4), 660), 0.8 * kToneLevel);
  audio->SetWakeUp(nullptr);
}

TEST_F(MixerFixture, MusicStillBeingMadeStartsOnTheFrameAfterItIsReady) {
  std::promise<void> go;
  std::shared_future<void> ready = go.get_future().share();
  audio->AddClip("test:slow", [ready] {
    ready.wait();
    return Tone(660, 0.5);
  });
  bgm.loop = true;
  audio->PlayLoop(bgm, AudioClip{"test:slow", ""}, 1, 1);
  audio->Update();
  EXPECT_EQ(audio->playingCount(), 0) << "start-up does not wait for the music";
  go.set_value();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (audio->playingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    audio->Update();
  }
  EXPECT_EQ(audio->playingCount(), 1);

  // Stopped before it was ready, it never starts.
  std::promise<void> go2;
  std::shared_future<void> ready2 = go2.get_future().share();
  audio->AddClip("test:slow2", [ready2] {
    ready2.wait();
    return Tone(440, 0.5);
  });
  audio->StopAll();
  AudioSource other;
  other.loop = true;
  audio->PlayLoop(other, AudioClip{"test:slow2", ""}, 1, 1);
  audio->Stop(other);
  go2.set_value();
  for (int i = 0; i < 50; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    audio->Update();
  }
  EXPECT_EQ(audio->playingCount(), 0);
}

TEST_F(MixerFixture, TheGamesOwnSoundsAndACardCallAreHeard) {
  struct Case {
    AudioClip clip;
    double seconds;
  };
  const Case cases[] = {
      {AudioClip{scene::kFanfareKey, ""}, 1.0},
      {AudioClip{"win:loteria", "¡Lotería!"}, 0.4},
      {AudioClip{"card:0", "El gallo"}, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip.key);
    const Asked played = Ask([&] { audio->PlayOneShot(sfx, c.clip, 1, 1); });
    ASSERT_TRUE(capture->WaitFor(played.Past(c.seconds)));
    EXPECT_GT(Peak(capture->Range(played.before, played.Past(c.seconds))), 0.2);
    audio->StopAll();
  }
  bgm.loop = true;
  Play(bgm, AudioClip{scene::kMenuMusicKey, ""});
  const long at = Now();
  ASSERT_TRUE(capture->WaitFor(at + Frames(2)));
  EXPECT_GT(Peak(capture->Range(at, at + Frames(2))), 0.2);
}

TEST_F(MixerFixture, AClipWithNoSoundIsLoggedOnceAndPlaysNothing) {
  platform::log::Capture log;
  audio->PlayOneShot(sfx, AudioClip{"nothing:here", ""}, 1, 1);
  audio->PlayOneShot(sfx, AudioClip{"nothing:here", ""}, 1, 1);
  audio->PlayOneShot(sfx, AudioClip{}, 1, 1);
  EXPECT_EQ(audio->playingCount(), 0);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"audio: no sound for 'nothing:here'"}));
}

TEST(MixerWithoutDevice, OpeningFailsWithOneLogLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  platform::log::Capture log;
  EXPECT_EQ(MixerAudio::Open(), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("playing silently"), std::string::npos) << log.Lines()[0];
}

// ---------------------------------------------------------------------------------------------
// The caller's voice.

struct Loudness {
  double seconds, rms, peak;
};

Loudness Measure(const Pcm& pcm) {
  double sum = 0, peak = 0;
  for (std::int16_t s : pcm.samples) {
    const double v = s / 32768.0;
    sum += v * v;
    peak = std::max(peak, std::abs(v));
  }
  const double n = static_cast<double>(std::max<std::size_t>(pcm.samples.size(), 1));
  return Loudness{pcm.seconds(), std::sqrt(sum / n), peak};
}

TEST(Speech, EveryCardIsSpokenInUnderASecondAndAHalfAndIsNotSilent) {
  const auto catalogue =
      scene::LoadCatalogue(std::filesystem::path(LOTERIA_DEFAULT_ASSETS) / "catalogue.json");
  ASSERT_EQ(catalogue.cards.size(), 54u);
  // The slowest pitch of the difficulty table plays a call this much longer.
  constexpr double kSlowestPitch = 0.9;
  for (const auto& card : catalogue.cards) {
    SCOPED_TRACE(card.speech);
    const Loudness l = Measure(frontend::Speak(card.speech));
    EXPECT_GT(l.seconds, 0.25);
    EXPECT_LT(l.seconds / kSlowestPitch, 1.5);
    EXPECT_GT(l.rms, 0.05);
    EXPECT_GT(l.peak, 0.3);
  }
}

TEST(Speech, HostileTextsSayLittleOrNothingAndNeverCrash) {
  EXPECT_TRUE(frontend::Speak("").samples.empty());
  // Invalid UTF-8, control characters, markup-like text: spoken or not, but safely.
  for (const std::string& text : {std::string("\xff\xfe\xc3"), std::string("\x01\x02\x1b[0m"),
                                 std::string("<speak>hola</speak>"), std::string(1, '\0')}) {
    const Pcm pcm = frontend::Speak(text);
    EXPECT_LT(pcm.seconds(), 5) << text;
  }
  // A huge text is cut to a phrase's length before it is spoken.
  const Pcm huge = frontend::Speak(std::string(100000, 'a') + " la rana");
  EXPECT_LT(huge.seconds(), 30);
}

}  // namespace
