// A loop that sleeps between frames, on a simulated wall clock: it wakes for a routine's wait on
// the frame at the wait's time, for a datagram at once, and never for what cannot be seen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "platform/frame_pacer.h"
#include "platform/osc.h"
#include "platform/osc_transport.h"
#include "platform/widgets.h"
#include "shell/ElementoGiratorio.h"

using platform::Clock;
using platform::Engine;
using platform::FramePacer;
using platform::Routine;
using platform::Scene;

namespace {

class Host : public platform::Component {};

// Shows in its Update what another part changed (as the strip of called cards follows the card
// panel): it sees a change one frame after it.
class Follower : public platform::Component {
 public:
  platform::GameObject* leader = nullptr;
  platform::GameObject* mirror = nullptr;
  void Update() override { mirror->SetActive(leader->activeSelf()); }
};

// A wall clock that moves only when the loop sleeps. `during` runs inside each sleep with the
// time it would last; it may end the sleep early (an event) by returning how long it lasted.
struct SimulatedWall {
  std::int64_t now = 1'000'000;
  std::int64_t oversleep = 0;  // how late the system wakes the loop from a timed sleep
  std::vector<std::int64_t> timeouts;
  std::function<std::optional<std::int64_t>(std::int64_t timeout)> during;

  FramePacer::Sleeper Sleeper() {
    return {[this] { return now; },
            [this](std::int64_t timeout) {
              timeouts.push_back(timeout);
              if (during) {
                if (std::optional<std::int64_t> after = during(timeout)) {
                  now += *after;
                  return true;
                }
              }
              // Nothing came: a sleep without a timeout would never end.
              EXPECT_NE(timeout, Clock::kNever) << "the loop slept for good";
              now += timeout == Clock::kNever ? 3'600'000'000 : timeout + oversleep;
              return false;
            }};
  }
};

TEST(FramePacerTest, ARoutinesWaitEndsOnTheFrameTheLoopSleepsTo) {
  struct Case {
    double wait;
    std::int64_t oversleep;  // the system's lateness in waking the loop
    std::int64_t earlyEvent;  // an event ends the first sleep this far in (0: none)
  };
  const Case cases[] = {{4.0, 0, 0}, {0.5, 0, 0}, {10.0 / 3, 0, 0}, {4.0, 700, 0}, {4.0, 0, 1'500'000}};
  for (const Case& c : cases) {
    Host* host = nullptr;
    Engine engine([&](Scene& s) { host = s.Create("host", nullptr)->AddComponent<Host>(); }, nullptr,
                  nullptr);
    engine.LoadScene();
    SimulatedWall wall;
    wall.oversleep = c.oversleep;
    bool early = c.earlyEvent > 0;
    wall.during = [&](std::int64_t) -> std::optional<std::int64_t> {
      if (!early) return std::nullopt;
      early = false;
      return c.earlyEvent;
    };
    FramePacer pacer(engine, wall.Sleeper());
    pacer.Frame();
    double resumedAt = -1;
    std::uint64_t resumedOnFrame = 0;
    auto routine = [&]() -> Routine {
      co_await platform::WaitSeconds(c.wait);
      resumedAt = engine.clock().time();
      resumedOnFrame = engine.clock().frameCount();
    };
    host->StartCoroutine(routine());
    for (int i = 0; i < 10 && resumedAt < 0; ++i) {
      pacer.Sleep(Clock::kNever);
      pacer.Frame();
    }
    const std::string label = "a wait of " + std::to_string(c.wait) + " s";
    EXPECT_NEAR(resumedAt, c.wait + c.oversleep / 1e6, 1e-6) << label;
    // One sleep to the wait's end, or two when an event broke the first.
    EXPECT_EQ(resumedOnFrame, c.earlyEvent > 0 ? 3u : 2u) << label;
    EXPECT_EQ(wall.timeouts.back(), Clock::ToMicros(c.wait) - c.earlyEvent) << label;
  }
}

// A routine held on a condition (the caller under the exit menu) asks for no frame: the loop
// sleeps until the input that ends the hold, and the routine goes on in that input's frame.
TEST(FramePacerTest, AHeldRoutineSleepsUntilTheInputThatReleasesIt) {
  Host* host = nullptr;
  Engine engine([&](Scene& s) { host = s.Create("host", nullptr)->AddComponent<Host>(); }, nullptr,
                nullptr);
  engine.LoadScene();
  bool paused = true;
  std::uint64_t resumedOnFrame = 0;
  auto routine = [&]() -> Routine {
    co_await platform::WaitWhile([&] { return paused; });
    resumedOnFrame = engine.clock().frameCount();
  };
  host->StartCoroutine(routine());
  SimulatedWall wall;
  wall.during = [&](std::int64_t) -> std::optional<std::int64_t> {
    paused = false;  // the player presses Seguir, 2 s into the sleep
    return 2'000'000;
  };
  FramePacer pacer(engine, wall.Sleeper());
  pacer.Frame();
  EXPECT_EQ(engine.NextDeadlineMicros(), Clock::kNever) << "held: nothing is due";
  EXPECT_TRUE(pacer.Sleep(Clock::kNever));
  EXPECT_EQ(engine.NextDeadlineMicros(), engine.clock().timeMicros()) << "released: due at once";
  pacer.Frame();
  EXPECT_EQ(resumedOnFrame, 2u);
  EXPECT_EQ(wall.timeouts, std::vector<std::int64_t>{Clock::kNever});

  // A routine waiting one frame at a time is served at 60 frames a second, not in a spin.
  auto poll = [&]() -> Routine {
    for (;;) co_await platform::NextFrame();
  };
  host->StartCoroutine(poll());
  wall.during = nullptr;
  pacer.Sleep(Clock::kNever);
  EXPECT_EQ(wall.timeouts.back(), FramePacer::kShortestFrameMicros);
}

// A routine's change at its deadline is followed within a frame by what follows it in Update,
// and then the loop sleeps again (what an Update changes, the Updates after it have seen).
TEST(FramePacerTest, AChangeIsFollowedByAFrameSoUpdatesCatchUp) {
  Host* host = nullptr;
  Follower* follower = nullptr;
  Engine engine(
      [&](Scene& s) {
        host = s.Create("host", nullptr)->AddComponent<Host>();
        follower = s.Create("strip", nullptr)->AddComponent<Follower>();
        follower->leader = s.Create("panel", nullptr);
        follower->mirror = s.Create("picture", nullptr);
      },
      nullptr, nullptr);
  engine.LoadScene();
  SimulatedWall wall;
  FramePacer pacer(engine, wall.Sleeper());
  pacer.Frame();
  auto routine = [&]() -> Routine {
    co_await platform::WaitSeconds(2);
    follower->leader->SetActive(false);  // after the Updates of its frame
  };
  host->StartCoroutine(routine());
  std::vector<double> hiddenAt;
  for (int i = 0; i < 3; ++i) {
    pacer.Sleep(Clock::ToMicros(5));
    pacer.Frame();
    hiddenAt.push_back(follower->mirror->activeSelf() ? -1 : engine.clock().time());
  }
  EXPECT_EQ(hiddenAt[0], -1) << "the routine's frame, at 2 s";
  EXPECT_NEAR(hiddenAt[1], 2 + FramePacer::kShortestFrameMicros / 1e6, 1e-9) << "the next frame";
  EXPECT_NEAR(hiddenAt[2], 5, 1e-9) << "a change made in Update asks for no more: asleep to the end";
}

// A component whose deadline faults (a scene reference missing) is left out of the reckoning,
// with one log line however often the loop asks; the others still wake the loop.
class FaultyTimer : public platform::Component {
 public:
  void Update() override {}
  std::int64_t NextDeadlineMicros() const override { throw platform::Fault("missing reference: x"); }
};

TEST(FramePacerTest, AFaultInADeadlineIsLoggedOnceAndLeftOut) {
  Host* host = nullptr;
  Engine engine(
      [&](Scene& s) {
        s.Create("faulty", nullptr)->AddComponent<FaultyTimer>();
        host = s.Create("host", nullptr)->AddComponent<Host>();
      },
      nullptr, nullptr);
  engine.LoadScene();
  auto routine = [&]() -> Routine { co_await platform::WaitSeconds(1); };
  host->StartCoroutine(routine());
  platform::log::Capture log;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(engine.NextDeadlineMicros(), Clock::ToMicros(1));
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("missing reference: x"));
}

TEST(FramePacerTest, WhatIsDueNextFrameIsNotSleptOver) {
  Host* host = nullptr;
  platform::Animator* animator = nullptr;
  Engine engine(
      [&](Scene& s) {
        host = s.Create("host", nullptr)->AddComponent<Host>();
        animator = s.Create("anim", nullptr)->AddComponent<platform::Animator>();
        animator->AddState("A");
        animator->AddState("B");
        animator->AddTransition("A", "Go", "B");
      },
      nullptr, nullptr);
  engine.LoadScene();
  engine.Frame(0.02);
  EXPECT_EQ(engine.NextDeadlineMicros(), Clock::kNever) << "nothing to wait for";
  animator->SetTrigger("Nowhere");  // no transition takes it: nothing will change
  EXPECT_EQ(engine.NextDeadlineMicros(), Clock::kNever);
  animator->SetTrigger("Go");
  EXPECT_EQ(engine.NextDeadlineMicros(), engine.clock().timeMicros());
  engine.Frame(0.02);
  EXPECT_EQ(animator->state(), "B");
  auto routine = [&]() -> Routine { co_await platform::NextFrame(); };
  host->StartCoroutine(routine());
  EXPECT_EQ(engine.NextDeadlineMicros(), engine.clock().timeMicros());
  engine.RequestReload();
  EXPECT_EQ(engine.NextDeadlineMicros(), engine.clock().timeMicros());
}

TEST(FramePacerTest, ADatagramWakesASleepingLoopAndIsHandledOnTheNextFrame) {
  auto network = std::make_shared<platform::MemoryNetwork>();
  std::vector<double> handledAt;
  Engine* running = nullptr;
  Engine engine(
      [&](Scene& s) {
        auto* receiver = s.Create("receiver", nullptr)->AddComponent<platform::OscReceiver>();
        receiver->Bind("/ping", [&](const platform::osc::Message&) {
          handledAt.push_back(running->clock().time());
        });
      },
      nullptr, nullptr);
  running = &engine;
  engine.SetNetwork(network);
  engine.pinnedAddress = "127.0.0.2";
  engine.messagePumps.push_back([&] { platform::OscReceiver::DeliverAll(engine.scene()); });
  engine.LoadScene();
  bool woken = false;
  engine.wakeUp()->Set([&] { woken = true; });

  SimulatedWall wall;
  // 250 ms into a sleep that waits for nothing else, a datagram comes.
  wall.during = [&](std::int64_t) -> std::optional<std::int64_t> {
    network->Inject("127.0.0.3", "127.0.0.2", 7000, platform::osc::Encode({"/ping", {}, {}}));
    if (!woken) return std::nullopt;
    return 250'000;
  };
  FramePacer pacer(engine, wall.Sleeper());
  pacer.Frame();
  const double before = engine.clock().time();
  EXPECT_TRUE(pacer.Sleep(Clock::kNever)) << "the datagram ended the sleep";
  EXPECT_EQ(wall.timeouts, std::vector<std::int64_t>{Clock::kNever}) << "nothing else to wake for";
  pacer.Frame();
  ASSERT_EQ(handledAt.size(), 1u);
  EXPECT_NEAR(handledAt[0], before + 0.25, 1e-9) << "handled on the frame the datagram woke";

  // With no loop to wake, a datagram still queues for the next frame.
  engine.wakeUp()->Set(nullptr);
  network->Inject("127.0.0.3", "127.0.0.2", 7000, platform::osc::Encode({"/ping", {}, {}}));
  engine.Frame(0.02);
  EXPECT_EQ(handledAt.size(), 2u);
}

// The spinning decorations hold still, and wake nobody, while they cannot be seen: hidden,
// under an opaque panel, or with the window off screen.
TEST(FramePacerTest, NothingUnseenMovesBumpsTheSceneOrWakesTheLoop) {
  ElementoGiratorio* sun = nullptr;
  platform::GameObject* cover = nullptr;
  platform::Image* coverImage = nullptr;
  Engine engine(
      [&](Scene& s) {
        sun = s.Create("sun", nullptr, {390, 180, 300, 300})->AddComponent<ElementoGiratorio>();
        sun->rotationSpeed = 12;
        cover = s.Create("cover", nullptr, {0, 0, Scene::kCanvasWidth, Scene::kCanvasHeight});
        coverImage = cover->AddComponent<platform::Image>();
        coverImage->color = {20, 10, 30, 255};
        cover->SetActive(false);
      },
      nullptr, nullptr);
  engine.LoadScene();
  SimulatedWall wall;
  FramePacer pacer(engine, wall.Sleeper());
  pacer.Frame();

  // Seen: the loop wakes once a step (1.5 degrees at 12 a second: every 0.125 s).
  auto turnsOver = [&](double seconds) {
    const std::uint64_t revision = engine.scene().revision();
    const float shown = sun->gameObject()->localEulerAngles.z;
    const std::size_t sleeps = wall.timeouts.size();
    const double end = engine.clock().time() + seconds;
    while (engine.clock().time() < end - 1e-9) {
      pacer.Sleep(Clock::ToMicros(end));
      pacer.Frame();
    }
    struct {
      std::uint64_t revisions;
      bool turned;
      std::size_t sleeps;
    } out{engine.scene().revision() - revision, sun->gameObject()->localEulerAngles.z != shown,
          wall.timeouts.size() - sleeps};
    return out;
  };
  auto seen = turnsOver(1.0);
  EXPECT_TRUE(seen.turned);
  EXPECT_EQ(seen.revisions, 8u) << "one a step";
  EXPECT_LE(seen.sleeps, 9u) << "a sleep a step, not a wake a frame";
  EXPECT_EQ(wall.timeouts.front(), 140'000) << "to the fixed step that turns it a step";

  struct Unseen {
    const char* why;
    std::function<void()> hide, show;
  };
  const Unseen unseen[] = {
      {"hidden", [&] { sun->gameObject()->SetActive(false); },
       [&] { sun->gameObject()->SetActive(true); }},
      {"under an opaque panel", [&] { cover->SetActive(true); }, [&] { cover->SetActive(false); }},
      {"off screen", [&] { engine.SetOnScreen(false); }, [&] { engine.SetOnScreen(true); }},
  };
  for (const Unseen& u : unseen) {
    u.hide();
    pacer.Frame();
    EXPECT_EQ(engine.NextDeadlineMicros(), Clock::kNever) << u.why;
    const auto held = turnsOver(2.0);
    EXPECT_FALSE(held.turned) << u.why;
    EXPECT_EQ(held.revisions, 0u) << u.why;
    EXPECT_EQ(held.sleeps, 1u) << u.why << ": one sleep to the end of the test's time";
    u.show();
    const auto back = turnsOver(0.5);
    EXPECT_TRUE(back.turned) << u.why << ": it turns again once seen";
  }

  // A panel that lets the sun show through (a see-through shade, a rounded sheet, a picture)
  // does not stop it.
  cover->SetActive(true);
  coverImage->color.a = 200;
  EXPECT_TRUE(turnsOver(0.5).turned) << "under a shade";
  coverImage->color.a = 255;
  coverImage->cornerRadius = 40;
  EXPECT_TRUE(turnsOver(0.5).turned) << "under a rounded panel";
  coverImage->cornerRadius = 0;
  coverImage->SetSprite(platform::Sprite{"ui:sheet"});
  EXPECT_TRUE(turnsOver(0.5).turned) << "under a picture";
}

}  // namespace
