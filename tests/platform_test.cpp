// The engine layer: routines, frame order, faults, animator, preferences, random, widgets.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/event.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/widgets.h"
#include "test_support.h"

using platform::Engine;
using platform::Routine;
using platform::Scene;

namespace {

// A component whose behaviour each test supplies.
class Probe : public platform::Component {
 public:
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
  Probe* probe = nullptr;
  std::unique_ptr<Engine> engine;
  void SetUp() override {
    engine = std::make_unique<Engine>(
        [this](Scene& s) { probe = s.Create("probe", nullptr)->AddComponent<Probe>(); },
        nullptr, std::make_unique<testing_support::ScriptedRandom>());
    engine->LoadScene();
  }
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
  const Case cases[] = {
      {3.0, 0.02, 3.0},   // lands exactly on a frame
      {0.5, 0.3, 0.6},    // the frame after the time has passed
      {0.0, 0.02, 0.02},  // a zero wait still waits for the next frame
      {1.0, 0.25, 1.0},
  };
  for (const Case& c : cases) {
    SetUp();
    double resumed = -1;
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
    steps.push_back("frame " + std::to_string(engine->clock().frameCount()));
    co_await platform::NextFrame();
    steps.push_back("frame " + std::to_string(engine->clock().frameCount()));
  };
  probe->StartCoroutine(routine());
  EXPECT_EQ(steps, std::vector<std::string>{"start"});
  Frames(3);
  EXPECT_EQ(steps, (std::vector<std::string>{"start", "frame 1", "frame 2"}));
}

TEST_F(RoutineTest, StopAllCancelsPendingWaitsOfThatComponentOnly) {
  Probe* other = nullptr;
  engine = std::make_unique<Engine>(
      [&](Scene& s) {
        probe = s.Create("a", nullptr)->AddComponent<Probe>();
        other = s.Create("b", nullptr)->AddComponent<Probe>();
      },
      nullptr, nullptr);
  engine->LoadScene();
  int aDone = 0, bDone = 0;
  auto wait = [&](int& counter) -> Routine {
    co_await platform::WaitSeconds(1);
    ++counter;
  };
  probe->StartCoroutine(wait(aDone));
  probe->StartCoroutine(wait(aDone));
  other->StartCoroutine(wait(bDone));
  probe->StopAllCoroutines();
  EXPECT_EQ(engine->scene().routines().PendingCount(probe), 0u);
  Frames(60);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(bDone, 1);
}

TEST_F(RoutineTest, ARoutineThatStopsItsOwnComponentRunsToItsNextWaitThenEnds) {
  std::vector<std::string> steps;
  auto routine = [&]() -> Routine {
    co_await platform::WaitSeconds(0.1);
    steps.push_back("before stop");
    probe->StopAllCoroutines();
    steps.push_back("after stop");
    co_await platform::NextFrame();
    steps.push_back("never");
  };
  probe->StartCoroutine(routine());
  Frames(20);
  EXPECT_EQ(steps, (std::vector<std::string>{"before stop", "after stop"}));
  EXPECT_EQ(engine->scene().routines().PendingCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayStartItsSuccessorAndEnd) {
  // The card caller's shape: each run starts the next one as its last step.
  int runs = 0;
  std::function<Routine()> chain = [&]() -> Routine {
    ++runs;
    co_await platform::WaitSeconds(0.1);
    if (runs < 5) probe->StartCoroutine(chain());
  };
  probe->StartCoroutine(chain());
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
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("index 3 out of range for cards"), std::string::npos);
}

TEST_F(EngineFixture, FixedStepsRunEveryFiftiethOfASecondWhateverTheFrameRate) {
  int steps = 0;
  float reported = 0;
  probe->onFixed = [&] {
    ++steps;
    reported = engine->clock().deltaTime();
  };
  Frames(100, 1.0 / 60);  // 1.6667 s
  EXPECT_EQ(steps, 83);
  EXPECT_FLOAT_EQ(reported, 0.02f);
}

TEST_F(EngineFixture, ALongFrameStillGetsEveryFixedStep) {
  int steps = 0;
  probe->onFixed = [&] { ++steps; };
  engine->Frame(1.0);
  engine->Frame(0.5);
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
  engine->Frame(0.02);
  EXPECT_EQ(order, (std::vector<std::string>{"fixed", "input", "messages", "update", "routine",
                                             "draw"}));
}

TEST_F(EngineFixture, AFaultInAnUpdateEndsThatUpdateAndTheFrameGoesOn) {
  platform::log::Capture log;
  bool drew = false;
  engine->drawHook = [&] { drew = true; };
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
  probe->onUpdate = [&] { engine->RequestReload(); };
  engine->Frame(0.02);
  EXPECT_EQ(engine->sceneGeneration(), generation + 1);
  EXPECT_EQ(engine->scene().routines().PendingCount(), 0u);
  Frames(50);
  EXPECT_EQ(resumed, 0);
  EXPECT_NEAR(Now(), 1.02, 1e-9);  // the clock goes on across the reload
}

TEST(NotificationTest, SubscribersRunInOrderAndAFaultStopsOnlyItsOwn) {
  platform::log::Capture log;
  platform::Event<int> event;
  std::vector<std::string> calls;
  event.AddListener([&](int v) { calls.push_back("first " + std::to_string(v)); });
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
          animator->AddState("Menu", {menu});
          animator->AddState("Help1", {help});
          animator->AddState("Help2", {help});
          animator->AddTransition("Menu", "Show", "Help1");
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
  engine->Frame(0.02);
  EXPECT_EQ(animator->state(), "Help1");  // the reset trigger did not page on
  EXPECT_EQ(animator->triggerLog(), (std::vector<std::string>{"Next", "reset:Next", "Show"}));
}

TEST(PrefStoreTest, WritesSurviveAReopenAndLeaveNoTemporaryFile) {
  testing_support::TempDir dir;
  const auto path = dir.path() / "sub" / "prefs.json";
  {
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
  std::atomic<int> writersLeft{2};
  auto writer = [&](platform::PrefStore& store, char letter) {
    for (int i = 0; i < 300; ++i) store.SetString("name", std::string(static_cast<std::size_t>(i), letter));
    --writersLeft;
  };
  std::thread a(writer, std::ref(first), 'a'), b(writer, std::ref(second), 'b');
  int torn = 0, reads = 0;
  while (writersLeft > 0 || reads == 0) {
    std::ifstream in(path);
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    ++reads;
    if (doc.is_discarded() || doc.value("volume", 0.0) != 0.5) ++torn;
  }
  a.join();
  b.join();
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  EXPECT_TRUE(first.HasKey("seen"));
  EXPECT_EQ(first.GetString("seen", "none"), "none") << "not a text";
}

TEST(PrefStoreTest, ACorruptOrWrongFileGivesAnEmptyStoreALogLineAndIsKeptAside) {
  const char* contents[] = {"{\"name\": \"Ana\"", "[1, 2, 3]", "\x01\x02garbage", ""};
  for (const char* text : contents) {
    testing_support::TempDir dir;
    const auto path = dir.path() / "prefs.json";
    std::ofstream(path) << text;
    platform::log::Capture log;
    platform::PrefStore prefs(path);
    EXPECT_FALSE(prefs.HasKey("name")) << text;
    EXPECT_TRUE(log.Contains("corrupt")) << text;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.json.corrupt")) << text;
    prefs.SetString("name", "Luz");
    EXPECT_EQ(platform::PrefStore(path).GetString("name"), "Luz");
  }
}

TEST(PrefStoreTest, AnUnwritableLocationIsLoggedAndTheValueKeptForTheRun) {
  testing_support::TempDir dir;
  const auto blocker = dir.path() / "file";
  std::ofstream(blocker) << "x";
  platform::log::Capture log;
  platform::PrefStore prefs(blocker / "prefs.json");  // a directory that cannot exist
  prefs.SetString("name", "Eva");
  EXPECT_EQ(prefs.GetString("name"), "Eva");
  EXPECT_TRUE(log.Contains("preferences: cannot write"));
}

TEST(RandomTest, RangeStaysInItsBoundsAndASeedRepeatsTheSequence) {
  platform::SharedRandom a(42), b(42);
  std::vector<int> seen(5, 0);
  for (int i = 0; i < 2000; ++i) {
    const int x = a.Range(3, 8);
    ASSERT_GE(x, 3);
    ASSERT_LT(x, 8);
    ++seen[static_cast<std::size_t>(x - 3)];
    EXPECT_EQ(x, b.Range(3, 8));
  }
  for (int count : seen) EXPECT_GT(count, 300);
  EXPECT_EQ(a.Range(4, 5), 4);
  EXPECT_EQ(a.Range(4, 4), 4);  // an empty range gives its lower end
}

TEST(WidgetTest, NotificationsFireOnRealChangesOnly) {
  Engine engine(
      [](Scene& s) {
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
  field->SetTextAsTyped("Josémaría");  // a player's edit is cut to four code points, never inside one
  field->SetText("José");
  field->SetText("Guadalupe");  // the game's own text is not cut
  EXPECT_EQ(values, (std::vector<float>{1, 2}));
  EXPECT_EQ(texts, (std::vector<std::string>{"José", "Guadalupe"}));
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
  EXPECT_EQ(s.HitTest(150, 150), s.Find("button"));  // a text does not take presses
  s.Find("sheet")->SetActive(true);
  EXPECT_EQ(s.HitTest(150, 150), s.Find("sheet"));
  EXPECT_THROW(s.Create("button", nullptr), platform::Fault);
}

}  // namespace
