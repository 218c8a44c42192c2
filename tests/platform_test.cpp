// The engine layer: routines, frame order, faults, animator, preferences, random, widgets.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <thread>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/fault.h"
#include "platform/json_nesting.h"
#include "platform/log.h"
#include "platform/parse.h"
#include "platform/names.h"
#include "platform/prefs.h"
#include "platform/utf8.h"
#include "platform/widgets.h"
#include "test_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Engine;
using platform::Routine;
using platform::Scene;

namespace {

// A component whose behaviour each test supplies.
class Probe : public platform::Component {
 public:
  // Both hooks start empty, and an empty hook is skipped, so a test sets just the phase it cares
  // about. A scene reload builds a new Probe, whose hooks are empty again.
  std::function<void()> onUpdate;
  std::function<void()> onFixed;
  void Update() override {
    if (onUpdate) onUpdate();
  }
  void FixedUpdate() override {
    if (onFixed) onFixed();
  }
};

// An engine with one object carrying a Probe, stepped by a simulated clock.
struct EngineFixture : ::testing::Test {
  // Owned by the scene, not by the fixture. The scene builder below assigns it, so it points into
  // the current scene and changes when the builder runs again, whether through another SetUp or
  // through a reload.
  Probe* probe = nullptr;
  std::unique_ptr<Engine> engine;
  void SetUp() override {
    // The builder runs when a scene is loaded, not here, so probe is set only once LoadScene has
    // been called. It captures this, which lets a later reload refresh the same pointer.
    engine = std::make_unique<Engine>(
        [this](Scene& s) { probe = s.Create("probe", nullptr)->AddComponent<Probe>(); },
        nullptr, std::make_unique<testing_support::ScriptedRandom>());
    engine->LoadScene();
  }
  // The default step of 0.02 s equals one fixed step, so n default frames move the clock by n *
  // 0.02 s: 50 frames are one second.
  void Frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
  }
  double Now() const { return engine->clock().time(); }
};

using RoutineTest = EngineFixture;

TEST_F(RoutineTest, WaitEndsOnTheFirstFrameAtOrAfterItsTime) {
  struct Case {
    double wait;
    double frame;
    double resumedAt;
  };
  // With a wait of 0.5 and frames of 0.3 the clock reads 0.3, then 0.6. The first frame is too
  // early and the second is the first at or past 0.5, so the routine resumes at 0.6.
  const Case cases[] = {
      {3.0, 0.02, 3.0},   // lands exactly on a frame
      {0.5, 0.3, 0.6},    // the frame after the time has passed
      {0.0, 0.02, 0.02},  // a zero wait still waits for the next frame
      {1.0, 0.25, 1.0},
  };
  for (const Case& c : cases) {
    // A new engine for each case, so that every wait is measured from a clock at zero. The old
    // engine, its scene and its Probe go away here, and probe is pointed at the new one.
    SetUp();
    // Minus one means not resumed yet. The loop below ends when this changes, and its bound of
    // 1000 frames turns a wait that never ends into a failed check instead of a hang.
    double resumed = -1;
    // The captures live in the lambda object and not in the coroutine frame, so the lambda has to
    // stay alive for as long as its routine can still resume. The tests keep it in a local
    // variable for that reason.
    auto routine = [&]() -> Routine {
      co_await platform::WaitSeconds(c.wait);
      resumed = Now();
    };
    probe->StartCoroutine(routine());
    for (int i = 0; i < 1000 && resumed < 0; ++i) engine->Frame(c.frame);
    EXPECT_NEAR(resumed, c.resumedAt, 1e-9) << "wait " << c.wait << " with frames of " << c.frame;
  }
}

TEST_F(RoutineTest, StartRunsToTheFirstWaitAtOnceAndNextFrameWaitsOneFrame) {
  std::vector<std::string> steps;
  auto routine = [&]() -> Routine {
    steps.push_back("start");
    co_await platform::NextFrame();
    // The frame number is read on resumption, so the recorded text shows on which frame the
    // routine went on, not merely that it did.
    steps.push_back("frame " + std::to_string(engine->clock().frameCount()));
    co_await platform::NextFrame();
    steps.push_back("frame " + std::to_string(engine->clock().frameCount()));
  };
  probe->StartCoroutine(routine());
  EXPECT_EQ(steps, std::vector<std::string>{"start"});
  // Three frames for two waits: the third shows that a finished routine adds nothing more.
  Frames(3);
  EXPECT_EQ(steps, (std::vector<std::string>{"start", "frame 1", "frame 2"}));
}

TEST_F(RoutineTest, StopAllCancelsPendingWaitsOfThatComponentOnly) {
  Probe* other = nullptr;
  // Replaces the engine that the fixture's SetUp made, because this test needs two components in
  // one scene. Here probe is assigned again by the new builder.
  engine = std::make_unique<Engine>(
      [&](Scene& s) {
        probe = s.Create("a", nullptr)->AddComponent<Probe>();
        other = s.Create("b", nullptr)->AddComponent<Probe>();
      },
      nullptr, nullptr);
  engine->LoadScene();
  int aDone = 0, bDone = 0;
  // The counter is taken by reference, so the coroutine frame refers to aDone or bDone directly.
  // Both variables must outlive the frames run below.
  auto wait = [&](int& counter) -> Routine {
    co_await platform::WaitSeconds(1);
    ++counter;
  };
  probe->StartCoroutine(wait(aDone));
  probe->StartCoroutine(wait(aDone));
  other->StartCoroutine(wait(bDone));
  probe->StopAllCoroutines();
  // The pending count drops as soon as the stop is called, before another frame runs. Counting by
  // component shows that the waits are tied to the component that started them.
  EXPECT_EQ(engine->scene().routines().PendingCount(probe), 0u);
  // Sixty frames are 1.2 s, past the one-second waits, so a routine that had survived the stop
  // would have raised aDone by now.
  Frames(60);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(bDone, 1);
}

TEST_F(RoutineTest, ARoutineThatStopsItsOwnComponentRunsToItsNextWaitThenEnds) {
  std::vector<std::string> steps;
  auto routine = [&]() -> Routine {
    co_await platform::WaitSeconds(0.1);
    steps.push_back("before stop");
    // The routine being stopped is the one now running. Its frame cannot be destroyed while its
    // code is still on the stack, so the stop takes effect at the next co_await, and the line
    // after this one still runs.
    probe->StopAllCoroutines();
    steps.push_back("after stop");
    co_await platform::NextFrame();
    steps.push_back("never");
  };
  probe->StartCoroutine(routine());
  // Twenty frames are 0.4 s, well past the 0.1 s wait, which leaves many frames in which a wrongly
  // kept routine could reach the last step.
  Frames(20);
  EXPECT_EQ(steps, (std::vector<std::string>{"before stop", "after stop"}));
  EXPECT_EQ(engine->scene().routines().PendingCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayStartItsSuccessorAndEnd) {
  // The card caller's shape: each run starts the next one as its last step.
  int runs = 0;
  // A std::function and not auto, because the lambda has to name itself to start its successor.
  // Each frame refers to this object through the capture, so it must outlive the whole chain.
  std::function<Routine()> chain = [&]() -> Routine {
    ++runs;
    co_await platform::WaitSeconds(0.1);
    // The successor runs to its own first wait inside this call, while the current routine is
    // still unfinished, so the scheduler has to accept a new entry in the middle of resuming an
    // old one. Runs 1 to 4 start another and run 5 does not.
    if (runs < 5) probe->StartCoroutine(chain());
  };
  probe->StartCoroutine(chain());
  // Five runs of 0.1 s each need a little over half a second, and 100 frames give two seconds, so
  // the chain has time to end and to show a sixth run if there were one.
  Frames(100);
  EXPECT_EQ(runs, 5);
  EXPECT_EQ(engine->scene().routines().PendingCount(), 0u);
}

TEST_F(RoutineTest, AFaultEndsOnlyThatRoutineAndIsLoggedOnce) {
  platform::log::Capture log;
  bool otherRan = false;
  auto faulty = [&]() -> Routine {
    co_await platform::NextFrame();
    std::vector<int> empty;
    // The checked access throws on an index outside the vector. The throw happens after a wait, so
    // it leaves the routine during a frame and not inside StartCoroutine, and the scheduler has to
    // contain it there.
    platform::At(empty, 3, "cards");
  };
  auto fine = [&]() -> Routine {
    co_await platform::WaitSeconds(0.1);
    otherRan = true;
  };
  probe->StartCoroutine(faulty(), "faulty");
  probe->StartCoroutine(fine());
  Frames(10);
  EXPECT_TRUE(otherRan);
  // ASSERT and not EXPECT, because the next line reads the first log line and would index an empty
  // list if nothing had been logged.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("index 3 out of range for cards"), std::string::npos);
}

TEST(ClockTest, ToMicrosRoundsAndSaturatesInsteadOfWrapping) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double seconds;
    std::int64_t micros;
  };
  // The product 9.2e12 s * 1e6 is 9.2e18 and still fits under the largest 64-bit value, about
  // 9.223e18, while 1e13 s would need 1e19 and is held at the limit. 2.5 microseconds round up to
  // 3. A NaN of either sign gives the maximum, so it acts as a time that is never reached.
  const Case cases[] = {
      {3, 3000000},          {0.02, 20000},   {-0.5, -500000},     {2.5e-6, 3},
      {9.2e12, 9200000000000000000},          {1e13, kMax},        {-1e13, kMin},
      {inf, kMax},           {-inf, kMin},    {nan, kMax},         {-nan, kMax},
      {std::numeric_limits<double>::max(), kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Clock::ToMicros(c.seconds), c.micros) << c.seconds;
  }
}

TEST_F(RoutineTest, AWaitOfAnEndlessOrNonNumberTimeNeverEnds) {
  // Infinity, NaN and the two huge numbers all saturate to the largest microsecond count, as the
  // ToMicros cases show. Without the saturation a wrapped value could lie in the past and end the
  // wait at once.
  const double waits[] = {std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), 1e13, 1e300};
  for (double wait : waits) {
    SetUp();
    bool resumed = false;
    auto routine = [&]() -> Routine {
      co_await platform::WaitSeconds(wait);
      resumed = true;
    };
    probe->StartCoroutine(routine());
    // A hundred frames of ten seconds move the clock by 1000 s. The pending count of 1 then tells
    // a routine that is still waiting from one that was dropped, since neither would have set
    // resumed.
    for (int i = 0; i < 100; ++i) engine->Frame(10);
    EXPECT_FALSE(resumed) << wait;
    EXPECT_EQ(engine->scene().routines().PendingCount(), 1u) << wait;
  }
}

// Calls back into the scheduler from its destructor, as a scope guard held by a routine might.
// `live` counts the copies in existence, so a frame destroyed twice or never shows in it.
class Reenter {
 public:
  // Every constructor adds one to the shared counter and the destructor takes one away. A frame
  // never destroyed leaves it above zero and one destroyed twice takes it below, so a check for
  // zero catches both.
  Reenter(std::function<void()> act, int& live) : act_(std::move(act)), live_(&live) { ++live; }
  // Passing a Reenter by value to a coroutine moves it from the caller's parameter into the frame.
  // Both objects exist for a moment, so both are counted, and each is destroyed in its own time.
  Reenter(Reenter&& other) noexcept : act_(std::move(other.act_)), live_(other.live_) {
    // A moved-from std::function is valid but its content is unspecified, so it is emptied by
    // hand. Otherwise the caller's copy might act as soon as the call expression ends, long before
    // the frame is destroyed.
    other.act_ = nullptr;  // only the copy in the frame acts
    ++*live_;
  }
  // Assignment would have to settle which action still runs and how the counter changes. Declaring
  // it deleted leaves construction and destruction as the only events that touch live.
  Reenter& operator=(Reenter&&) = delete;
  ~Reenter() {
    // The counter goes down before the action runs, because the action may destroy or create other
    // counted objects.
    --*live_;
    if (act_) act_();
  }

 private:
  std::function<void()> act_;
  int* live_;
};

// Two components; routines on the first hold a Reenter as a local or as a by-value parameter.
struct ReentryTest : ::testing::Test {
  // OnDestroy is what the guard's destructor does to the scheduler, and Ending is how the routine
  // holding the guard comes to its end. The test below crosses the two, since trouble would come
  // from a destructor that changes the scheduler while the scheduler is in the middle of removing
  // that same frame.
  enum class OnDestroy { kNothing, kStopOwn, kStopOther, kStart, kClear };
  enum class Ending { kRunsOut, kStoppedFromOutside, kStopsItself, kClearedFromOutside,
                      kClearsItself, kStartsAndItsChildClears, kSceneReload, kEngineGone };

  Probe* probe = nullptr;
  Probe* other = nullptr;
  std::unique_ptr<Engine> engine;
  // The guards hold a pointer to this counter and Plain appends to steps, so both must still exist
  // when the engine destroys its frames. The tests below empty the scheduler or reset the engine
  // before the fixture itself goes away.
  int live = 0;
  std::vector<std::string> steps;

  void SetUp() override {
    engine = std::make_unique<Engine>(
        [this](Scene& s) {
          probe = s.Create("a", nullptr)->AddComponent<Probe>();
          other = s.Create("b", nullptr)->AddComponent<Probe>();
        },
        nullptr, nullptr);
    engine->LoadScene();
  }

  // What a destructor does, bound to the scene that is current now: a destructor may run while
  // that scene is being torn down.
  std::function<void()> Action(OnDestroy what) {
    // Pointers are taken now and not looked up when the action runs. During engine.reset() the
    // unique_ptr is already null while the old engine is being destroyed, so engine->scene()
    // inside a destructor would go through a null pointer.
    platform::RoutineScheduler* routines = &engine->scene().routines();
    Probe* own = probe;
    Probe* second = other;
    switch (what) {
      case OnDestroy::kNothing: return [] {};
      case OnDestroy::kStopOwn: return [own] { own->StopAllCoroutines(); };
      case OnDestroy::kStopOther: return [second] { second->StopAllCoroutines(); };
      case OnDestroy::kStart:
        return [this, own] { own->StartCoroutine(Plain("successor"), "successor"); };
      case OnDestroy::kClear: return [routines] { routines->Clear(); };
    }
    // Reached only for a value outside the enum. It converts to an empty function, which the
    // Reenter destructor tests for before calling.
    return nullptr;
  }

  Routine Plain(std::string name) {
    // A guard that does nothing but be counted, so frames of ordinary routines show in live as
    // well. It is made when the body first runs: a routine dropped before that never counts.
    Reenter counted([] {}, live);
    co_await platform::WaitSeconds(0.1);
    steps.push_back(name + " ran");
  }

  // Called from a routine between two of its waits. The other endings do nothing here, because the
  // test brings them about from outside.
  void EndFromInside(Ending ending) {
    if (ending == Ending::kStopsItself) probe->StopAllCoroutines();
    if (ending == Ending::kClearsItself) engine->scene().routines().Clear();
    if (ending == Ending::kStartsAndItsChildClears) {
      // The child runs up to its first wait inside StartCoroutine, so its Clear happens with two
      // routines on the stack, the child and the one that started it. Neither may be destroyed on
      // the spot, and both have to end at their next wait.
      auto child = [this]() -> Routine {
        engine->scene().routines().Clear();
        co_await platform::NextFrame();
        steps.push_back("child resumed");
      };
      probe->StartCoroutine(child());
    }
  }

  Routine HoldsALocal(OnDestroy what, Ending ending) {
    // A local is destroyed when control leaves the body, so if the routine runs to its end the
    // action fires while the coroutine is still executing. If the frame is destroyed at a wait, it
    // fires as part of that destruction.
    Reenter guard(Action(what), live);
    co_await platform::WaitSeconds(0.1);
    EndFromInside(ending);
    steps.push_back("went on");
    co_await platform::NextFrame();
    steps.push_back("resumed");
  }

  // A parameter lives in the frame and not in the body's scope, so it outlasts the locals and is
  // destroyed only with the frame itself. That makes the action fire at a later point than in
  // HoldsALocal when the routine runs out.
  Routine TakesAParameter(Reenter /*guard*/, Ending ending) {
    co_await platform::WaitSeconds(0.1);
    EndFromInside(ending);
    steps.push_back("went on");
    co_await platform::NextFrame();
    steps.push_back("resumed");
  }
};

TEST_F(ReentryTest, EveryFrameIsDestroyedOnceWhateverItsDestructorsCall) {
  const OnDestroy actions[] = {OnDestroy::kNothing, OnDestroy::kStopOwn, OnDestroy::kStopOther,
                               OnDestroy::kStart, OnDestroy::kClear};
  const Ending endings[] = {Ending::kRunsOut, Ending::kStoppedFromOutside, Ending::kStopsItself,
                            Ending::kClearedFromOutside, Ending::kClearsItself,
                            Ending::kStartsAndItsChildClears, Ending::kSceneReload,
                            Ending::kEngineGone};
  // Two places for the guard, five actions and eight endings make 80 combinations. The label
  // carries the enum positions as numbers, so a failure can be traced to its combination.
  for (bool asParameter : {false, true}) {
    for (OnDestroy what : actions) {
      for (Ending ending : endings) {
        SetUp();
        // The counter and the steps belong to the fixture, not to the engine, so SetUp leaves them
        // alone and each combination has to clear them.
        live = 0;
        steps.clear();
        platform::log::Capture log;
        const std::string label = std::string(asParameter ? "parameter" : "local") + " action " +
                                  std::to_string(static_cast<int>(what)) + " ending " +
                                  std::to_string(static_cast<int>(ending));
        other->StartCoroutine(Plain("other"));
        if (asParameter) {
          probe->StartCoroutine(TakesAParameter(Reenter(Action(what), live), ending));
        } else {
          probe->StartCoroutine(HoldsALocal(what, ending));
        }
        engine->Frame(0.1);
        engine->Frame(0.1);  // the waits end: "other" has run, the routine under test went on
        if (ending == Ending::kStoppedFromOutside) probe->StopAllCoroutines();
        if (ending == Ending::kClearedFromOutside) engine->scene().routines().Clear();
        // The request only marks the reload, which happens at the end of a later frame, so this
        // ending depends on the frames that follow.
        if (ending == Ending::kSceneReload) engine->RequestReload();
        // Twenty frames of 0.1 s leave time for a successor started by a destructor to wait its
        // 0.1 s and finish. When the engine itself is to go, these frames are skipped and the
        // reset below takes whatever is left.
        for (int i = 0; i < 20 && ending != Ending::kEngineGone; ++i) engine->Frame(0.1);
        // In these three endings the routine is ended from within its own run: it must go on to
        // its next wait, hence one "went on", and must not come back from it, hence no "resumed".
        const bool endedAtItsWait = ending == Ending::kStopsItself ||
                                    ending == Ending::kClearsItself ||
                                    ending == Ending::kStartsAndItsChildClears;
        if (endedAtItsWait) {
          EXPECT_EQ(std::count(steps.begin(), steps.end(), "went on"), 1) << label;
          EXPECT_EQ(std::count(steps.begin(), steps.end(), "resumed"), 0) << label;
          EXPECT_EQ(std::count(steps.begin(), steps.end(), "child resumed"), 0) << label;
        }
        if (ending != Ending::kEngineGone) {
          EXPECT_EQ(engine->scene().routines().PendingCount(), 0u) << label;
        }
        // Destroying the engine destroys every frame it still holds, so from here on a correct
        // count is exactly zero whatever the ending was.
        engine.reset();
        EXPECT_EQ(live, 0) << label << ": a frame was leaked or destroyed twice";
      }
    }
  }
}

TEST_F(ReentryTest, ClearFromInsideARoutineDestroysTheOthersAtOnceAndItselfAtItsWait) {
  int others = 0;
  auto waiting = [&]() -> Routine {
    // The action counts frames destroyed and runs from the guard's destructor, so others rises at
    // the moment a waiting frame goes away.
    Reenter counted([&] { ++others; }, live);
    co_await platform::WaitSeconds(10);
  };
  auto clearing = [&]() -> Routine {
    co_await platform::NextFrame();
    engine->scene().routines().Clear();
    // Recorded straight after Clear returns, with no frame in between. The expected "2 gone"
    // therefore proves that both waiting frames were destroyed during the call and not put off.
    steps.push_back("after clear: " + std::to_string(others) + " gone");
    // Started after the clear but before the clearing routine has reached its wait. It must
    // survive, so the mark that ends the clearing routine must not spill over to routines started
    // later.
    probe->StartCoroutine(Plain("started after the clear"));
    co_await platform::NextFrame();
    steps.push_back("never");
  };
  other->StartCoroutine(waiting());
  probe->StartCoroutine(waiting());
  probe->StartCoroutine(clearing());
  engine->Frame(0.02);
  EXPECT_EQ(engine->scene().routines().PendingCount(), 1u) << "what it started after the clear";
  // Ten more frames of 0.02 s bring the clock past the 0.1 s wait of the routine started after the
  // clear, which then finishes and brings live back to zero.
  for (int i = 0; i < 10; ++i) engine->Frame(0.02);
  EXPECT_EQ(steps, (std::vector<std::string>{"after clear: 2 gone", "started after the clear ran"}));
  EXPECT_EQ(live, 0);
}

TEST_F(ReentryTest, ARoutineStartedWhileClearingIsDroppedUnrunWithALogLine) {
  platform::log::Capture log;
  probe->StartCoroutine(TakesAParameter(Reenter(Action(OnDestroy::kStart), live), Ending::kRunsOut));
  // The routine is still waiting when the engine goes. Its frame is destroyed, the guard's
  // destructor asks for a new routine, and the scheduler, already clearing, must refuse it, or the
  // new frame would be left with nobody to destroy it.
  engine.reset();
  EXPECT_EQ(live, 0);
  EXPECT_TRUE(steps.empty());
  // The text after << is evaluated only when the check fails, and it tests for an empty log first,
  // since an empty log is one of the ways to fail.
  EXPECT_TRUE(log.Contains("routine successor not started")) << (log.Lines().empty() ? "" : log.Lines()[0]);
}

TEST_F(EngineFixture, FixedStepsRunEveryFiftiethOfASecondWhateverTheFrameRate) {
  int steps = 0;
  float reported = 0;
  probe->onFixed = [&] {
    ++steps;
    reported = engine->clock().deltaTime();
  };
  // 100 / 60 s is 1.6667 s, and 1.6667 / 0.02 is 83.3, so 83 whole steps are due and the rest
  // stays for later frames. Inside a fixed step deltaTime reads 0.02 and not the frame's 0.0167.
  Frames(100, 1.0 / 60);  // 1.6667 s
  EXPECT_EQ(steps, 83);
  EXPECT_FLOAT_EQ(reported, 0.02f);
}

TEST_F(EngineFixture, ALongFrameStillGetsEveryFixedStep) {
  int steps = 0;
  probe->onFixed = [&] { ++steps; };
  engine->Frame(1.0);
  engine->Frame(0.5);
  // 1.0 s gives 50 steps and 0.5 s gives 25. No cap on steps per frame cuts the backlog of a slow
  // frame.
  EXPECT_EQ(steps, 75);
}

TEST_F(EngineFixture, OneFrameRunsItsPhasesInTheDocumentedOrder) {
  std::vector<std::string> order;
  engine->inputPump = [&] { order.push_back("input"); };
  engine->messagePumps.push_back([&] { order.push_back("messages"); });
  engine->drawHook = [&] { order.push_back("draw"); };
  probe->onFixed = [&] { order.push_back("fixed"); };
  probe->onUpdate = [&] { order.push_back("update"); };
  auto routine = [&]() -> Routine {
    co_await platform::NextFrame();
    order.push_back("routine");
  };
  probe->StartCoroutine(routine());
  // A frame of exactly one fixed step, so "fixed" appears once. The order matters to callers:
  // input and messages arrive before Update sees them, routines resume after Update, and drawing
  // shows the result of all of them.
  engine->Frame(0.02);
  EXPECT_EQ(order, (std::vector<std::string>{"fixed", "input", "messages", "update", "routine",
                                             "draw"}));
}

TEST_F(EngineFixture, AFaultInAnUpdateEndsThatUpdateAndTheFrameGoesOn) {
  platform::log::Capture log;
  bool drew = false;
  engine->drawHook = [&] { drew = true; };
  // Thrown out of Update itself, so the engine has to catch it around the component's call. If it
  // caught it around the whole frame, the draw hook below would not run.
  probe->onUpdate = [] { throw platform::NullFault("missing reference: playButton"); };
  engine->Frame(0.02);
  EXPECT_TRUE(drew);
  EXPECT_TRUE(log.Contains("fault in Update: missing reference: playButton"));
}

TEST_F(EngineFixture, AReloadAtTheEndOfTheFrameRebuildsEveryObjectAndDropsRoutines) {
  int resumed = 0;
  auto routine = [&]() -> Routine {
    co_await platform::WaitSeconds(0.5);
    ++resumed;
  };
  probe->StartCoroutine(routine());
  const auto generation = engine->sceneGeneration();
  // Set on the Probe of the first scene only. The reload replaces that Probe with one that has no
  // hook, so the request is made once and the generation rises by one, not by one per frame.
  probe->onUpdate = [&] { engine->RequestReload(); };
  engine->Frame(0.02);
  EXPECT_EQ(engine->sceneGeneration(), generation + 1);
  EXPECT_EQ(engine->scene().routines().PendingCount(), 0u);
  Frames(50);
  EXPECT_EQ(resumed, 0);
  // One frame before the reload and 50 after it make 51 * 0.02 = 1.02 s. That is also well past
  // the 0.5 s wait, so a routine that had survived would have resumed.
  EXPECT_NEAR(Now(), 1.02, 1e-9);  // the clock goes on across the reload
}

TEST(NotificationTest, SubscribersRunInOrderAndAFaultStopsOnlyItsOwn) {
  platform::log::Capture log;
  platform::Event<int> event;
  std::vector<std::string> calls;
  event.AddListener([&](int v) { calls.push_back("first " + std::to_string(v)); });
  // The faulty listener stands between two good ones, so the test sees both that the earlier call
  // is kept and that the later one still happens.
  event.AddListener([&](int) { throw platform::IndexFault("boom"); });
  event.AddListener([&](int v) { calls.push_back("third " + std::to_string(v)); });
  event.Invoke(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "third 7"}));
  EXPECT_TRUE(log.Contains("boom"));
}

struct AnimatorFixture : ::testing::Test {
  platform::Animator* animator = nullptr;
  platform::GameObject* menu = nullptr;
  platform::GameObject* help = nullptr;
  std::unique_ptr<Engine> engine;
  void SetUp() override {
    engine = std::make_unique<Engine>(
        [this](Scene& s) {
          menu = s.Create("menu", nullptr);
          help = s.Create("help", nullptr);
          animator = s.Create("anim", nullptr)->AddComponent<platform::Animator>();
          // The first state added is the one the animator starts in. Help1 and Help2 share one
          // object, so moving between them changes the state without hiding anything.
          animator->AddState("Menu", {menu});
          animator->AddState("Help1", {help});
          animator->AddState("Help2", {help});
          // The one transition declared with a motion. The others leave it out, which the tests
          // read back as Tween::kNone.
          animator->AddTransition("Menu", "Show", "Help1",
                                  {.enter = platform::Tween::kRise, .seconds = 0.4});
          animator->AddTransition("Help1", "Next", "Help2");
          animator->AddTransition("Help1", "Hide", "Menu");
          animator->AddTransition("Help2", "Hide", "Menu");
        },
        nullptr, nullptr);
    engine->LoadScene();
  }
};

TEST_F(AnimatorFixture, StatesShowTheirObjectsAndTakeOneTransitionAFrame) {
  EXPECT_EQ(animator->state(), "Menu");
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_FALSE(help->activeSelf());
  animator->SetTrigger("Show");
  // Both triggers are set in the same frame, although Next has no transition from Menu. It stays
  // pending while Show is taken, and the second frame takes it from Help1. If a frame followed
  // more than one transition, the state would already be Help2 after the first.
  animator->SetTrigger("Next");
  engine->Frame(0.02);
  EXPECT_EQ(animator->state(), "Help1");
  EXPECT_FALSE(menu->activeSelf());
  EXPECT_TRUE(help->activeSelf());
  engine->Frame(0.02);
  EXPECT_EQ(animator->state(), "Help2");
}

TEST_F(AnimatorFixture, APendingTriggerWaitsForItsStateUnlessReset) {
  animator->SetTrigger("Next");  // no transition from Menu: stays pending
  engine->Frame(0.02);
  EXPECT_EQ(animator->state(), "Menu");
  EXPECT_TRUE(animator->IsPending("Next"));
  animator->ResetTrigger("Next");
  animator->SetTrigger("Show");
  engine->Frame(0.02);
  // The second frame gives a leftover Next its chance. Without the reset it would be taken here
  // and the state would be Help2.
  engine->Frame(0.02);
  EXPECT_EQ(animator->state(), "Help1");  // the reset trigger did not page on
  EXPECT_EQ(animator->triggerLog(), (std::vector<std::string>{"Next", "reset:Next", "Show"}));
}

TEST_F(AnimatorFixture, EachStateTellsHowItWasEnteredAndWhen) {
  // Entering the first state counts as an entry, so the counter starts at one and not at zero.
  EXPECT_EQ(animator->entries(), 1u);
  EXPECT_EQ(animator->motion().enter, platform::Tween::kNone) << "the first state is just there";
  engine->Frame(0.02);
  animator->SetTrigger("Show");
  engine->Frame(0.02);
  EXPECT_EQ(animator->entries(), 2u);
  EXPECT_EQ(animator->previousState(), "Menu");
  EXPECT_EQ(animator->motion().enter, platform::Tween::kRise);
  EXPECT_DOUBLE_EQ(animator->motion().seconds, 0.4);
  // The idle frame above puts the clock at 0.02 and the frame that takes Show puts it at 0.04, so
  // the entry time is that of the frame and not of the SetTrigger call.
  EXPECT_NEAR(animator->enteredAt(), 0.04, 1e-9);
  animator->SetTrigger("Next");
  engine->Frame(0.02);
  EXPECT_EQ(animator->motion().enter, platform::Tween::kNone) << "declared without a motion";
}

TEST_F(AnimatorFixture, BackOnScreenItStartsAgainFromItsFirstStateKeepingPendingTriggers) {
  animator->SetTrigger("Show");
  engine->Frame(0.02);
  ASSERT_EQ(animator->state(), "Help1");
  animator->gameObject()->SetActive(false);
  engine->Frame(0.02);
  EXPECT_EQ(animator->state(), "Help1") << "hidden, it keeps its state";
  animator->gameObject()->SetActive(true);
  animator->SetTrigger("Show");
  engine->Frame(0.02);
  // The same frame: back to Menu, then the pending trigger is taken from there.
  EXPECT_EQ(animator->state(), "Help1");
  EXPECT_EQ(animator->previousState(), "Menu");
  // Four entries: Menu at the start, Help1, Menu again on coming back, and Help1 once more. The
  // restart is counted as an entry although no trigger caused it.
  EXPECT_EQ(animator->entries(), 4u);
  EXPECT_EQ(animator->triggerLog(), (std::vector<std::string>{"Show", "Show"}))
      << "starting again fires nothing";
}

TEST(JsonNestingTest, NestingIsMeasuredWithoutParsing) {
  EXPECT_EQ(platform::JsonNesting("{}"), 1);
  // Counted from the outside in: object, array, object, array, which makes 4. The deepest point is
  // what matters, not the number of brackets.
  EXPECT_EQ(platform::JsonNesting(R"({"elements":[{"playedCards":[]}]})"), 4);
  // The escaped quote does not end the text, so the brackets after it are still inside. A scan
  // that missed the backslash would count them and give more than 1.
  EXPECT_EQ(platform::JsonNesting(R"({"a":"[[[[{{{{\"[[["})"), 1);  // brackets inside texts
  // The text is never closed and far deeper than a recursive parser could follow, so the count has
  // to come from a plain scan.
  EXPECT_EQ(platform::JsonNesting(std::string(1'000'000, '{')), 1'000'000);
  // Past its limit the count stops: one level over is all a caller needs to refuse the text.
  EXPECT_EQ(platform::JsonNesting(std::string(1'000'000, '['), 8), 9);
  EXPECT_EQ(platform::JsonNesting("[[[]]]", 8), 3);
}

TEST(PrefStoreTest, WritesSurviveAReopenAndLeaveNoTemporaryFile) {
  testing_support::TempDir dir;
  // The directory sub does not exist yet, so the first write also has to create it.
  const auto path = dir.path() / "sub" / "prefs.json";
  {
    // The inner block destroys the first store before the file is opened again, so the value read
    // back must come from the disk. The two trailing spaces show that the text is not trimmed.
    platform::PrefStore prefs(path);
    EXPECT_FALSE(prefs.HasKey("name"));
    prefs.SetString("name", "José  ");
  }
  platform::PrefStore again(path);
  EXPECT_EQ(again.GetString("name"), "José  ");
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "sub")) {
    files.push_back(e.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{"prefs.json"}) << "no temporary file is left";
}

TEST(PrefStoreTest, TwoWritersOnOneFileNeverLeaveItHalfWrittenAndOtherEntriesSurvive) {
  // Two players on one machine share the default file: each write must replace it whole.
  testing_support::TempDir dir;
  const auto path = dir.path() / "prefs.json";
  std::ofstream(path) << R"({"name": "Ana", "volume": 0.5, "seen": [1, 2]})";
  platform::PrefStore first(path), second(path);
  platform::log::Capture log;
  // Tells the reading loop when to stop. It is atomic because both writer threads lower it while
  // the main thread reads it.
  std::atomic<int> writersLeft{2};
  auto writer = [&](platform::PrefStore& store, char letter) {
    // The text grows from 0 to 299 characters, so the file changes its length all the time.
    // Writing in place would leave a reader with a cut-off or mixed document at some point.
    for (int i = 0; i < 300; ++i) store.SetString("name", std::string(static_cast<std::size_t>(i), letter));
    --writersLeft;
  };
  std::thread a(writer, std::ref(first), 'a'), b(writer, std::ref(second), 'b');
  int torn = 0, reads = 0;
  // The second condition makes sure of at least one read, even if both writers finish before this
  // loop starts.
  while (writersLeft > 0 || reads == 0) {
    std::ifstream in(path);
    // With exceptions turned off, bad JSON gives a discarded value, which can be counted. A
    // missing volume falls back to 0.0 and so counts as torn too.
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    ++reads;
    if (doc.is_discarded() || doc.value("volume", 0.0) != 0.5) ++torn;
  }
  a.join();
  b.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  // front() on an empty list would be invalid, but the message is built only when the check fails,
  // and then there is at least one line.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  EXPECT_TRUE(first.HasKey("seen"));
  // The entry exists, as HasKey shows, but it holds an array. Asking for it as text gives the
  // caller's fallback and not a converted value.
  EXPECT_EQ(first.GetString("seen", "none"), "none") << "not a text";
}

// Binary mode keeps the bytes as they are, which the comparisons with kept copies rely on. A file
// that cannot be opened gives an empty string.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    files.push_back(e.path().filename().string());
  }
  // Directory iteration comes in no set order, so the names are sorted by byte value to be
  // compared with a fixed list. Capitals therefore come before small letters.
  std::sort(files.begin(), files.end());
  return files;
}

// Builds a valid document whose depth is levels + 1, because the object around the arrays is a
// level too. Nested(1) is an object holding name and one empty array, two levels deep.
std::string Nested(int levels) {
  return R"({"name":"Ana","x":)" + std::string(static_cast<std::size_t>(levels), '[') +
         std::string(static_cast<std::size_t>(levels), ']') + "}";
}

TEST(PrefStoreTest, ACorruptOrWrongFileGivesAnEmptyStoreALogLineAndIsKeptAside) {
  const std::string contents[] = {
      "{\"name\": \"Ana\"", "[1, 2, 3]", "\x01\x02garbage", "",
      "{\"name\": \"Ana\", \"bad\": \"\xff\"}",                 // invalid UTF-8 in a string
      Nested(200000),                                                // would overflow the writer
      Nested(platform::PrefStore::kMaxNesting),                      // one level past the limit
      R"({"name":"Ana","x":")" + std::string(platform::PrefStore::kMaxFileBytes, 'a') + "\"}",
  };
  for (const std::string& text : contents) {
    // Only the start of the text names the case in a message, since some of these texts are
    // hundreds of kilobytes long or more.
    const std::string label = text.substr(0, 40);
    testing_support::TempDir dir;
    const auto path = dir.path() / "prefs.json";
    std::ofstream(path, std::ios::binary) << text;
    platform::log::Capture log;
    platform::PrefStore prefs(path);
    EXPECT_FALSE(prefs.HasKey("name")) << label;
    EXPECT_TRUE(log.Contains("corrupt")) << label;
    EXPECT_EQ(Slurp(dir.path() / "prefs.json.corrupt"), text) << label << ": kept as it was";
    // A store that starts from a corrupt file must still work: the write makes a good file under
    // the original name, and opening it afresh reads the value back.
    prefs.SetString("name", "Luz");
    EXPECT_EQ(platform::PrefStore(path).GetString("name"), "Luz") << label;
  }
}

TEST(PrefStoreTest, AFileNestedUpToTheLimitIsKeptWholeThroughAWrite) {
  testing_support::TempDir dir;
  const auto path = dir.path() / "prefs.json";
  // The object itself is one level, the array the rest.
  std::ofstream(path) << Nested(platform::PrefStore::kMaxNesting - 1);
  platform::PrefStore prefs(path);
  EXPECT_EQ(prefs.GetString("name"), "Ana");
  prefs.SetString("name", "Luz");
  const auto doc = nlohmann::json::parse(Slurp(path));
  // The text before the arrays is 18 characters long, and 126 is 63 opening and 63 closing
  // brackets. The comparison therefore fits a kMaxNesting of 64 and has to change together with
  // it.
  EXPECT_EQ(doc["x"].dump(), Nested(platform::PrefStore::kMaxNesting - 1).substr(18, 126));
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"prefs.json"});
}

TEST(PrefStoreTest, EachCorruptFileIsKeptAsACopyOfItsOwn) {
  testing_support::TempDir dir;
  const auto path = dir.path() / "prefs.json";
  // Each round overwrites the good file from the round before with another broken text, so the
  // store meets a new corrupt file while the older copies are still there. The first copy has no
  // number and the next ones count from 2.
  for (const char* text : {"first {", "second [", "third \x01"}) {
    std::ofstream(path) << text;
    platform::log::Capture log;
    platform::PrefStore(path).SetString("name", "Luz");
  }
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"prefs.json", "prefs.json.corrupt",
                                                            "prefs.json.corrupt.2",
                                                            "prefs.json.corrupt.3"}));
  EXPECT_EQ(Slurp(dir.path() / "prefs.json.corrupt"), "first {");
  EXPECT_EQ(Slurp(dir.path() / "prefs.json.corrupt.2"), "second [");
  EXPECT_EQ(Slurp(dir.path() / "prefs.json.corrupt.3"), "third \x01");
}

TEST(PrefStoreTest, AFileThatCannotBeReadIsMovedAsideBeforeTheFirstWriteReplacesIt) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    // Set where the case depends on file permissions. Root reads such a file anyway, so the store
    // would not see a failure and the case is skipped.
    bool needsAnOrdinaryUser;
  };
  const Case cases[] = {
      {"a link to itself",
       [](const std::filesystem::path& p) { std::filesystem::create_symlink(p.filename(), p); },
       false},
      {"a file whose reads fail",  // a regular file whose reads end in an I/O error
       [](const std::filesystem::path& p) { std::filesystem::create_symlink("/proc/self/mem", p); },
       false},
      {"a file without read permission",
       [](const std::filesystem::path& p) {
         std::ofstream(p) << R"({"name": "Ana", "volume": 0.5})";
         std::filesystem::permissions(p, std::filesystem::perms::none);
       },
       true},
  };
  for (const Case& c : cases) {
    if (c.needsAnOrdinaryUser && ::geteuid() == 0) continue;  // permissions do not stop root
    testing_support::TempDir dir;
    const auto path = dir.path() / "prefs.json";
    c.make(path);
    platform::log::Capture log;
    platform::PrefStore prefs(path);
    EXPECT_FALSE(prefs.HasKey("name")) << c.what;
    EXPECT_TRUE(log.Contains("cannot read")) << c.what;
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"prefs.json"})
        << c.what << ": nothing is moved until something is written";
    prefs.SetString("name", "Luz");
    // The second write finds the good file made by the first. The list below holds a single
    // .unreadable entry, so the file is moved aside once and not again on each write.
    prefs.SetString("name", "Eva");
    EXPECT_EQ(FilesIn(dir.path()),
              (std::vector<std::string>{"prefs.json", "prefs.json.unreadable"}))
        << c.what;
    EXPECT_EQ(platform::PrefStore(path).GetString("name"), "Eva") << c.what;
  }
}

TEST(PrefStoreTest, AnUnreadableFileThatCannotBeMovedAsideIsNeverReplaced) {
  testing_support::TempDir dir;
  const auto path = dir.path() / "prefs.json";
  std::filesystem::create_symlink(path.filename(), path);  // cannot be read
  platform::log::Capture log;
  platform::PrefStore prefs(path);
  // Every name a copy could take is taken.
  std::ofstream(dir.path() / "prefs.json.unreadable") << "copy 1";
  // The copy without a number counts as the first, so the numbers run from 2 to 1000 and 1000
  // names are taken. The files are made after the store was opened, so the search for a free name
  // has to look at the directory when the write comes.
  for (int n = 2; n <= 1000; ++n) {
    std::ofstream(dir.path() / ("prefs.json.unreadable." + std::to_string(n))) << "copy";
  }
  prefs.SetString("name", "Luz");
  EXPECT_EQ(prefs.GetString("name"), "Luz") << "kept for the run";
  // With nowhere to move the old file, replacing it would lose it for good. The store gives up the
  // write instead, and the value lives in memory only.
  EXPECT_TRUE(std::filesystem::is_symlink(path)) << "not replaced";
  EXPECT_EQ(Slurp(dir.path() / "prefs.json.unreadable"), "copy 1");
  EXPECT_TRUE(log.Contains("is not replaced"));
}

TEST(PrefStoreTest, APathThatIsNotARegularFileIsNeitherReadNorWritten) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  // An ASSERT leaves only the function it stands in, here the lambda, which must return void for
  // that. The loop itself would go on.
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    const auto path = dir.path() / "prefs.json";
    c.make(path);
    // symlink_status does not follow links, so this is the type of the entry itself. It is
    // compared after the write to show that the FIFO or directory was not replaced by a file.
    const auto type = std::filesystem::symlink_status(path).type();
    platform::log::Capture log;
    platform::PrefStore prefs(path);  // a FIFO with no writer must not block
    EXPECT_TRUE(log.Contains("not a regular file")) << c.what;
    prefs.SetString("name", "Luz");
    EXPECT_EQ(prefs.GetString("name"), "Luz") << c.what << ": kept for the run";
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), type) << c.what;
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"prefs.json"}) << c.what;
  }
}

TEST(PrefStoreTest, TemporaryFilesOfKilledWritesAreRemovedAtTheStartAndNothingElse) {
  testing_support::TempDir dir;
  const auto path = dir.path() / "prefs.json";
  std::ofstream(path) << R"({"name":"Ana"})";
  // Makes a file of junk and, if asked, sets its time back by an hour. Age is one of the
  // conditions for removal, so a fresh file with a fitting name has to stay.
  auto make = [&](const std::string& name, bool old) {
    std::ofstream(dir.path() / name) << std::string(1000, 'x');
    if (old) {
      std::filesystem::last_write_time(dir.path() / name, std::filesystem::file_time_type::clock::now() -
                                                               std::chrono::hours(1));
    }
  };
  make("prefs.json.Ab3xY9", true);     // a killed write's
  make("prefs.json.QQQQQQ", true);     // another
  make("prefs.json.Zz0000", false);    // just made: may be a live writer's that has no lock yet
  make("prefs.json.locked", true);     // held by a live writer, below
  make("prefs.json.bak", true);        // not a temporary file's name
  make("prefs.json.ab_cd!", true);
  make("other.json.Ab3xY9", true);
  // The directory and the link both have a fitting six-character ending. They test that the kind
  // of entry is checked too, and that a link is not judged by the old file it points to.
  std::filesystem::create_directory(dir.path() / "prefs.json.dir999");
  std::filesystem::create_symlink(dir.path() / "other.json.Ab3xY9", dir.path() / "prefs.json.link00");
  // flock ties a lock to the open file description and not to the process. The store's own attempt
  // to lock the same file therefore fails even though it runs in this process, just as it would
  // against another program.
  const int held = ::open((dir.path() / "prefs.json.locked").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  platform::log::Capture log;
  platform::PrefStore prefs(path);
  ::close(held);
  EXPECT_EQ(prefs.GetString("name"), "Ana");
  // Gone are the two old, unlocked regular files whose endings are six letters or digits.
  // Everything else fails one of the conditions: name, age, lock or kind.
  EXPECT_EQ(FilesIn(dir.path()),
            (std::vector<std::string>{"other.json.Ab3xY9", "prefs.json", "prefs.json.Zz0000",
                                      "prefs.json.ab_cd!", "prefs.json.bak", "prefs.json.dir999",
                                      "prefs.json.link00", "prefs.json.locked"}));
  // One line for each file removed, and none for those left in place.
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_TRUE(log.Contains("prefs.json.Ab3xY9, left by a write that never finished"));
}

TEST(PrefStoreTest, AWriteThroughASymbolicLinkReplacesItsTargetKeepingTheTargetsMode) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  const auto target = dir.path() / "real" / "loteria.json";
  std::ofstream(target) << R"({"name":"Ana","mute":"1"})";
  // Set with chmod because the mode given at creation is cut by the umask. A replaced file would
  // otherwise get the mode of the new temporary file, so the store has to carry this one over.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  struct Case {
    const char* what;
    std::filesystem::path link;
    std::filesystem::path to;
  };
  const Case cases[] = {
      {"an absolute link", dir.path() / "prefs.json", target},
      {"a relative link", dir.path() / "rel.json", "real/loteria.json"},
      {"a link to a link", dir.path() / "twice.json", "prefs.json"},
  };
  // The links are all made before the loop, since the third leads through the first. The relative
  // one is resolved from the directory that holds the link, not from the current one.
  for (const Case& c : cases) std::filesystem::create_symlink(c.to, c.link);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Luz" + std::to_string(++n);
    platform::PrefStore prefs(c.link);
    // The expected path is made canonical as well, because the temporary directory may itself be
    // reached through a link.
    EXPECT_EQ(prefs.file(), std::filesystem::weakly_canonical(target));
    EXPECT_EQ(prefs.GetString("mute"), "1");
    prefs.SetString("name", name);
    EXPECT_TRUE(std::filesystem::is_symlink(c.link));
    EXPECT_EQ(platform::PrefStore(target).GetString("name"), name);
    EXPECT_EQ(platform::PrefStore(c.link).GetString("name"), name);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask keeps the permission bits and the set-id and sticky bits and drops the file type,
    // which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
  }
  EXPECT_EQ(FilesIn(dir.path() / "real"), std::vector<std::string>{"loteria.json"});

  // A link to nothing yet: the file is made where it points. A loop: nothing goes round.
  std::filesystem::create_symlink("real/new.json", dir.path() / "dangling.json");
  platform::PrefStore(dir.path() / "dangling.json").SetString("name", "Eva");
  EXPECT_EQ(platform::PrefStore(dir.path() / "real" / "new.json").GetString("name"), "Eva");
  // A link that another user planted is not followed (only root can make one here).
  if (::geteuid() == 0) {
    std::filesystem::create_symlink(target, dir.path() / "planted.json");
    // lchown changes the owner of the link itself, where chown would follow it and change the
    // target.
    ASSERT_EQ(::lchown((dir.path() / "planted.json").c_str(), 12345, 12345), 0);
    platform::log::Capture log;
    platform::PrefStore planted(dir.path() / "planted.json");
    EXPECT_FALSE(planted.HasKey("name"));
    planted.SetString("name", "Mallory");
    // Luz3 is the name the third case above wrote. Finding it unchanged shows that the write
    // through the planted link did not reach the target.
    EXPECT_EQ(platform::PrefStore(target).GetString("name"), "Luz3");
    EXPECT_TRUE(log.Contains("is a symbolic link of another user's"));
  }

  // A link to a FIFO is left alone as the FIFO would be.
  ASSERT_EQ(::mkfifo((dir.path() / "real" / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("real/fifo", dir.path() / "fifo.json");
  platform::PrefStore(dir.path() / "fifo.json").SetString("name", "Eva");
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "real" / "fifo"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "fifo.json"));
  std::filesystem::create_symlink("loop2.json", dir.path() / "loop1.json");
  std::filesystem::create_symlink("loop1.json", dir.path() / "loop2.json");
  platform::log::Capture log;
  platform::PrefStore loop(dir.path() / "loop1.json");
  loop.SetString("name", "Eva");
  // The links point at each other, so the path never reaches a file. Opening and writing must both
  // come back, with the value kept in memory.
  EXPECT_EQ(loop.GetString("name"), "Eva");
}

TEST(PrefStoreTest, AnUnwritableLocationIsLoggedAndTheValueKeptForTheRun) {
  testing_support::TempDir dir;
  const auto blocker = dir.path() / "file";
  std::ofstream(blocker) << "x";
  platform::log::Capture log;
  // The parent of this path is a regular file, so no directory can be made there. Unlike a
  // permission bit, this stops root too, and the test needs no special user.
  platform::PrefStore prefs(blocker / "prefs.json");  // a directory that cannot exist
  prefs.SetString("name", "Eva");
  EXPECT_EQ(prefs.GetString("name"), "Eva");
  EXPECT_TRUE(log.Contains("preferences: cannot write"));
}

TEST(RandomTest, RangeStaysInItsBoundsAndASeedRepeatsTheSequence) {
  platform::SharedRandom a(42), b(42);
  std::vector<int> seen(5, 0);
  for (int i = 0; i < 2000; ++i) {
    // The upper bound is excluded, so the draw gives 3 to 7, which are the five slots of seen.
    const int x = a.Range(3, 8);
    ASSERT_GE(x, 3);
    ASSERT_LT(x, 8);
    ++seen[static_cast<std::size_t>(x - 3)];
    EXPECT_EQ(x, b.Range(3, 8));
  }
  // 2000 draws over five values average 400 each, and 300 is more than five standard deviations
  // below that. The seed is fixed, so the outcome is the same on every run.
  for (int count : seen) EXPECT_GT(count, 300);
  EXPECT_EQ(a.Range(4, 5), 4);
  EXPECT_EQ(a.Range(4, 4), 4);  // an empty range gives its lower end
}

TEST(WidgetTest, NotificationsFireOnRealChangesOnly) {
  Engine engine(
      [](Scene& s) {
        // The last argument makes the slider hold whole numbers only, so values are rounded as
        // well as clamped to 0 to 2.
        s.Create("slider", nullptr)->AddComponent<platform::Slider>()->SetRange(0, 2, true);
        s.Create("field", nullptr)->AddComponent<platform::InputField>()->characterLimit = 4;
      },
      nullptr, nullptr);
  engine.LoadScene();
  auto* slider = engine.scene().FindComponent<platform::Slider>("slider");
  auto* field = engine.scene().FindComponent<platform::InputField>("field");
  std::vector<float> values;
  std::vector<std::string> texts;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  field->onValueChanged.AddListener([&](const std::string& t) { texts.push_back(t); });
  slider->SetValue(1.4f);  // rounds to 1
  slider->SetValue(1.2f);  // still 1: no notification
  slider->SetValue(7);     // clamps to 2
  // The limit counts characters and not bytes: the first four characters take five bytes, as é
  // needs two. A cut after four bytes would split it.
  field->SetText("Josémaría");  // cut to four characters, never inside one
  field->SetText("José");       // the same text: no notification
  field->SetText("Guadalupe");
  EXPECT_EQ(values, (std::vector<float>{1, 2}));
  EXPECT_EQ(texts, (std::vector<std::string>{"José", "Guad"}));
}

TEST(ParseTest, NumbersAreFiniteAndTheWholeText) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  // Leading space is accepted and trailing space is not. 1e400 and the row of nines are well
  // formed but overflow a double, so they are refused as not finite. The literal with the NUL is
  // split in two, because \0 followed by the digit 2 would be read as one octal escape.
  const Case cases[] = {
      {"0.25", 0.25},  {"1e3", 1000},    {"-2", -2},         {" 7", 7},
      {"", {}},        {"1x", {}},       {"x1", {}},         {"nan", {}},
      {"inf", {}},     {"-inf", {}},     {"1e400", {}},      {"0.5 ", {}},
      {std::string("1\0" "2", 3), {}},  {std::string(100000, '9'), {}},
      {"\xff\xfe", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(platform::ParseNumber(c.text), c.value);
  }
}

TEST(ParseTest, Ipv4AddressesAreFourDecimalParts) {
  // The result is in network byte order, so the expected value goes through htonl. All zeros and
  // all ones read the same in either order and need no conversion.
  EXPECT_EQ(platform::ParseIpv4("127.0.0.2"), htonl(0x7F000002u));
  EXPECT_EQ(platform::ParseIpv4("0.0.0.0"), 0u);
  // A valid address whose value is the one inet_addr uses to report an error. The result here is
  // an optional, so failure stays distinct from every address.
  EXPECT_EQ(platform::ParseIpv4("255.255.255.255"), 0xFFFFFFFFu);
  for (const std::string& text :
       {std::string(""), std::string("127.0.0"), std::string("127.0.0.1.5"), std::string("256.0.0.1"),
        std::string("127.0.0.1 "), std::string(" 127.0.0.1"), std::string("127.0.0.1x"),
        std::string("::1"), std::string("localhost"), std::string("127.0.0.1\0" "9", 11),
        std::string(70000, '1'), std::string("\xc3\xa9.0.0.1")}) {
    SCOPED_TRACE(text.substr(0, 20));
    // The text with a NUL holds a good address before it, so a parser that stopped at the NUL
    // would accept it. The length of 11 passes the bytes after it along.
    EXPECT_FALSE(platform::ParseIpv4(text).has_value());
  }
}

TEST(Utf8Test, EveryByteOutsideAWellFormedSequenceIsOneCharacterAndIsReplaced) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string text;
    std::size_t characters;
    std::string valid;
  };
  // The rule works per byte: a sequence that is overlong, a surrogate, out of range or cut short
  // does not become one bad character but as many as it has bytes. \xE0\x80\xAF is three
  // characters and turns into three replacement marks.
  const Case cases[] = {
      {"Ana", 3, "Ana"},
      {"José 🎉", 6, "José 🎉"},
      {"A\x80\x80\x80", 4, "A" + r + r + r},            // stray continuation bytes
      {"\xC0\xAF", 2, r + r},                           // an overlong "/"
      {"\xE0\x80\xAF", 3, r + r + r},                    // an overlong "/" in three bytes
      {"\xED\xA0\x80", 3, r + r + r},                    // a surrogate
      {"\xF4\x90\x80\x80", 4, r + r + r + r},             // past U+10FFFF
      {"\xF5\xFF", 2, r + r},                           // bytes that start nothing
      {"Jos\xC3", 4, "Jos" + r},                         // cut at the end
      {"\xE2\x82x", 3, r + r + "x"},                     // cut before a plain letter
      {"\xF0\x9F\x8E", 3, r + r + r},
      {std::string("a\0b", 3), 3, std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::CodePointCount(c.text), c.characters) << c.text;
    EXPECT_EQ(platform::ValidUtf8(c.text), c.valid) << c.text;
    // Replacing bad bytes must not change the count. Otherwise a text could meet a limit before it
    // is made valid and exceed it afterwards.
    EXPECT_EQ(platform::CodePointCount(platform::ValidUtf8(c.text)), c.characters) << c.text;
  }
  // Truncation counts by the same rule but does not repair: the stray byte is kept as it is, and
  // making the text valid is a separate step.
  EXPECT_EQ(platform::TruncateCodePoints("A\x80\x80\x80", 2), "A\x80");
  EXPECT_EQ(platform::TruncateCodePoints("Jo🎉é", 3), "Jo🎉");
  EXPECT_EQ(platform::TruncateCodePoints("Jo", 5), "Jo");
}

TEST(WidgetTest, AFieldHoldsAtMostItsLimitInValidUtf8WhateverSetsIt) {
  Engine engine(
      [](Scene& s) {
        auto* go = s.Create("field", nullptr);
        auto* field = go->AddComponent<platform::InputField>();
        field->characterLimit = 16;
        field->textComponent = s.Create("field.text", go);
        field->textComponent->AddComponent<platform::Text>();
      },
      nullptr, nullptr);
  engine.LoadScene();
  auto* field = engine.scene().FindComponent<platform::InputField>("field");
  std::string fifteenReplacements;
  for (int i = 0; i < 15; ++i) fifteenReplacements += "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string held;
  };
  // In the first case the A and 15 marks fill the 16 characters, although each mark takes three
  // bytes and the field holds 46. María, a space, Guadalupe and another space are 5 + 1 + 9 + 1 =
  // 16, so that cut falls just after the space.
  const Case cases[] = {
      {"A" + std::string(1'000'000, '\x80'), "A" + fifteenReplacements},
      {std::string(1'000'000, 'x'), std::string(16, 'x')},
      {"María Guadalupe de la Luz", "María Guadalupe "},
      {"Ana\xFF", "Ana\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const Case& c : cases) {
    field->SetText(c.text);
    EXPECT_EQ(field->text(), c.held) << c.text.substr(0, 30);
    // The label shown on screen is a separate object, so it is checked on its own: it has to get
    // the text as held, not the text as passed in.
    EXPECT_EQ(field->textComponent->GetComponent<platform::Text>()->text(), c.held);
  }
}

TEST(NameTest, ControlCharactersAreIgnoredWhenTypedAndReplacedWhenLoadedOrReceived) {
  struct Case {
    std::string text;
    std::string typed;
    std::string cleaned;
  };
  // Typed drops a control character and Cleaned puts one question mark in its place. U+0085 is two
  // bytes in UTF-8 and still gives a single mark, so the work is done on characters and not on
  // bytes.
  const Case cases[] = {
      {"Ana", "Ana", "Ana"},
      {std::string("A\0na", 4), "Ana", "A?na"},
      {"Jo\tsé\r\n", "José", "Jo?sé??"},
      {"\x1b[31mRojo", "[31mRojo", "?[31mRojo"},
      {"del\x7f", "del", "del?"},
      {"c1\xc2\x85\xc2\x9f", "c1", "c1??"},               // U+0085, U+009F
      {"\xc2\xa0 ñ 🎉", "\xc2\xa0 ñ 🎉", "\xc2\xa0 ñ 🎉"},  // U+00A0 and up are letters' kin
      {"stray \x80 byte", "stray \x80 byte", "stray \x80 byte"},  // left to ValidUtf8
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::names::Typed(c.text), c.typed) << c.text;
    EXPECT_EQ(platform::names::Cleaned(c.text), c.cleaned) << c.text;
  }
}

TEST(WidgetTest, ANameFieldIgnoresTypedControlCharactersBeforeItsLimit) {
  Engine engine(
      [](Scene& s) {
        auto* field = s.Create("field", nullptr)->AddComponent<platform::InputField>();
        field->characterLimit = 4;
        field->holdsName = true;
      },
      nullptr, nullptr);
  engine.LoadScene();
  auto* field = engine.scene().FindComponent<platform::InputField>("field");
  // Six control characters come before the name. Applying the limit of 4 first would keep only
  // four of them and leave nothing once they were dropped, so they have to go before the cut. The
  // length is given because the literal starts with a NUL.
  field->SetText(std::string("\0\0\0\0\n\tAnabel", 12));
  EXPECT_EQ(field->text(), "Anab");
  field->SetText(std::string(1'000'000, '\0'));
  EXPECT_EQ(field->text(), "");
}

TEST(SceneTest, HitTestFindsTheTopmostShownReceiver) {
  Engine engine(
      [](Scene& s) {
        s.Create("button", nullptr, {100, 100, 200, 100})->AddComponent<platform::Button>();
        s.Create("label", nullptr, {100, 100, 200, 100})->AddComponent<platform::Text>();
        auto* sheet = s.Create("sheet", nullptr, {0, 0, 1080, 1920});
        sheet->AddComponent<platform::Image>();
        sheet->SetActive(false);
      },
      nullptr, nullptr);
  engine.LoadScene();
  Scene& s = engine.scene();
  // The point lies in all three rectangles. The label was created after the button and lies over
  // it, and the sheet is inactive, so the press goes through to the button.
  EXPECT_EQ(s.HitTest(150, 150), s.Find("button"));  // a text does not take presses
  s.Find("sheet")->SetActive(true);
  // Once active, the sheet wins over the button, because it was created later and an image does
  // take presses.
  EXPECT_EQ(s.HitTest(150, 150), s.Find("sheet"));
  // Names are unique within a scene, since Find and FindComponent look objects up by name. A
  // second object with a used name is refused with a Fault.
  EXPECT_THROW(s.Create("button", nullptr), platform::Fault);
}

}  // namespace
