// The solo game on the real scene with a simulated clock: the board in play, the caller's
// timing, the exit menu's hold, the bean counter and the Loteria button, the claim, the shared
// sound source, and faults that end only their own operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <ostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "platform/network.h"
#include "scene/CatalogueFile.h"
#include "scene/SceneBuilder.h"
#include "shell/GameManager.h"
#include "solo/GamePlayAlone.h"
#include "test_support.h"

// Drives a solo game one simulated frame at a time and checks what the player would see, hear and
// be told. The fixture builds a scene with an engine, network and preferences of its own; tests
// set the deck, start a game, advance the clock to a chosen moment, act, and compare panels,
// triggers, sounds and the record of calls. The peer struct reads controller state that the scene
// does not show. The recorder turns each frame's changes into timestamped events, so timing is
// compared exactly in whole microseconds. Deck changes have to come before the start, and
// references into a scene must not outlive it.
struct GamePlayAlonePeer {
  static const std::vector<std::int32_t>& called(const GamePlayAlone& g) {
    return g.calls;
  }
  static std::int32_t calledCount(const GamePlayAlone& g) { return g.callCount; }
  static bool paused(const GamePlayAlone& g) { return g.paused; }
  static bool gameStarted(const GamePlayAlone& g) { return g.gameStarted; }
  static std::int32_t boardDealt(const GamePlayAlone& g) { return g.boardDealt; }
  static const CardIds* boardCards(const GamePlayAlone& g) { return g.boardCards.get(); }
};

namespace {

using platform::Engine;
using platform::Scene;
using Peer = GamePlayAlonePeer;

// Microseconds in one second. Times are compared as integers, so no rounding error builds up over
// thousands of frames.
constexpr std::int64_t kMicros = 1000000;

// Uses the clock's own conversion, so a time written in a test rounds the same way as the time it
// is compared with.
std::int64_t Micros(double seconds) { return platform::Clock::ToMicros(seconds); }

// The real scene, stepped frame by frame on a simulated clock.
struct SoloFixture : ::testing::Test {
  // Kept for the whole test, so a second SetUp within one test opens the same prefs.json again.
  testing_support::TempDir dir;
  scene::CatalogueData catalogue = scene::LoadCatalogue(scene::AssetsDir() / "catalogue.json");
  // Declared after dir and catalogue and therefore destroyed before them. The scene builder it
  // holds reads catalogue through the fixture, also when a restart builds the scene anew.
  std::unique_ptr<Engine> engine;
  // Frame length in seconds. At 0.02 a half second is exactly 25 frames, which lets many tests
  // expect events on the exact half second.
  double dt = 0.02;

  // Some tests call this again for each case to get an unspoilt scene. The new engine is
  // constructed before the assignment destroys the old one. The random seed is fixed, so repeated
  // runs draw the same numbers, and the last frame is run so that tests begin with a scene that
  // has already been stepped.
  void SetUp() override {
    engine = std::make_unique<Engine>(
        [this](Scene& s) { scene::BuildLoteriaScene(s, catalogue); },
        std::make_unique<platform::PrefStore>(dir.path() / "prefs.json"),
        std::make_unique<platform::SharedRandom>(5));
    engine->SetNetwork(std::make_shared<platform::MemoryNetwork>());
    engine->pinnedAddress = "127.0.0.1";
    engine->LoadScene();
    Frame();
  }

  Scene& scene() { return engine->scene(); }
  // Looked up on each call because a restart or a new SetUp replaces the scene; a reference kept
  // across either would dangle. The same holds for solo().
  GameManager& gm() { return *GameManager::instance; }
  GamePlayAlone& solo() { return *scene().FindComponent<GamePlayAlone>("gameManager"); }
  platform::GameObject* Object(const std::string& name) { return scene().Find(name); }
  bool Shown(const std::string& name) { return Object(name)->activeSelf(); }
  // Places are found by their scene names, such as beansToggles[3], with indices 0 to 15 used
  // here.
  platform::Toggle& Bean(int i) {
    return *scene().FindComponent<platform::Toggle>("beansToggles[" + std::to_string(i) + "]");
  }
  bool CounterDrawn(int i) {
    return scene().FindComponent<platform::Image>("beansCounter[" + std::to_string(i) + "]")
        ->enabled();
  }
  const std::vector<std::string>& CardTriggers() {
    return scene().FindComponent<platform::Animator>("cardPanel")->triggerLog();
  }
  const std::vector<platform::AudioSource::Played>& Sounds() {
    return scene().FindComponent<platform::AudioSource>("gameManager")->history();
  }
  // This is the controller's live record, not a snapshot. Starting a new game empties it, so copy
  // it if the values are needed later.
  const std::vector<std::int32_t>& Called() { return Peer::called(solo()); }
  // Counts the routines the controller still has waiting. Zero means that no countdown, call,
  // closing or deck-end run is left to act later.
  std::size_t Pending() { return scene().routines().PendingCount(&solo()); }

  void Frame() { engine->Frame(dt); }
  std::int64_t NowMicros() const { return engine->clock().timeMicros(); }
  double Now() const { return engine->clock().time(); }
  // Runs frames until `done` holds after one of them; fails after `limit` seconds.
  void RunUntil(const std::function<bool()>& done, double limit = 400) {
    // The limit is game time, not real time, so a condition that never comes true ends after 400
    // simulated seconds instead of hanging.
    const std::int64_t end = NowMicros() + Micros(limit);
    while (!done()) {
      // A fatal assertion returns only from this helper. The test is marked failed but its next
      // statements still run.
      ASSERT_LT(NowMicros(), end) << "gave up waiting";
      Frame();
    }
  }
  void RunFor(double seconds) {
    // The end is fixed from the current time, so the run covers the first frame that reaches it.
    // 5.5 s at 0.02 s a frame is 275 frames.
    const std::int64_t end = NowMicros() + Micros(seconds);
    while (NowMicros() < end) Frame();
  }
  // Runs frames up to the first one at or after `t` seconds of game time.
  void RunTo(double t) {
    while (NowMicros() < Micros(t)) Frame();
  }

  // The deck becomes these catalogue cards, in this order.
  void UseDeck(const std::vector<std::int32_t>& ids) {
    // Replaces the deck in place. Ids are used as positions in sortedCards, and at() throws on one
    // outside the catalogue.
    gm().cards.clear();
    for (std::int32_t id : ids) gm().cards.push_back(gm().sortedCards.at(static_cast<std::size_t>(id)));
  }
  const Board& BoardInPlay() { return *gm().boards.at(0); }
  // The board's own cards, then `others` more that are not on it.
  std::vector<std::int32_t> BoardThenOthers(int others) {
    // The sixteen board cards come first, so a claim is complete at the sixteenth call and not at
    // the fifteenth.
    std::vector<std::int32_t> ids(BoardInPlay().ids->begin(), BoardInPlay().ids->end());
    for (std::int32_t id = 0; others > 0 && id < static_cast<std::int32_t>(gm().sortedCards.size());
         ++id) {
      // Only the first 16 entries, the board's own, are searched. Ids are tried in rising order,
      // so an appended card cannot come up twice. The iterators are taken afresh on each pass
      // because push_back may move the storage.
      if (std::find(ids.begin(), ids.begin() + 16, id) == ids.begin() + 16) {
        ids.push_back(id);
        --others;
      }
    }
    return ids;
  }
  // A game whose exit menu was opened at 4 s and began closing at once, 0.5 s ago.
  void HalfWayThroughTheExitMenusClosing() {
    StartGame(4);
    RunTo(4);
    solo().ExitGame();
    solo().HidePanel();
    // The closing takes 1 s, so here the panel is still up, the pause still holds and about half a
    // second remains.
    RunTo(4.5);
  }
  // Starts the controller directly, without the shell, so the gameplay UI is not switched on and
  // no difficulty is applied. The time is set first and the board chosen before the start, because
  // the game is played on the board last dealt.
  void StartGame(float t) {
    solo().timeBetweenCards = t;
    solo().SetBoard(0);
    solo().StartGame();
  }
};

// What the caller does, frame by frame: each call, each trigger, the panel, the loss.
struct Event {
  std::string what;
  // Simulated time in microseconds; an integer, so that events can be compared for exact equality.
  std::int64_t at;
  friend bool operator==(const Event&, const Event&) = default;
};
// Lets a failed comparison print the event with its time in seconds.
std::ostream& operator<<(std::ostream& o, const Event& e) {
  return o << e.what << " @" << static_cast<double>(e.at) / kMicros;
}

// Compares the scene after each frame with what it saw before and logs the differences. Only
// frames run through its own Frame are observed: a change made while the fixture steps the clock
// is logged at the next recorded frame, with that later time. One recorder serves one game, since
// its count of calls is not reset when the record is emptied.
struct Recorder {
  explicit Recorder(SoloFixture& fixture) : f(fixture) {}
  SoloFixture& f;
  std::vector<Event> events;
  // How many entries of the growing call record and trigger log have already been turned into
  // events.
  std::size_t calls = 0, triggers = 0;
  bool panel = false, lost = false;

  void Frame() {
    f.Frame();
    const std::int64_t now = f.NowMicros();
    // The order of these checks fixes the order of events that share a frame: call, trigger,
    // panel, loss. The expected lists in the tests follow it.
    for (; calls < f.Called().size(); ++calls) events.push_back({"call", now});
    for (; triggers < f.CardTriggers().size(); ++triggers) {
      events.push_back({f.CardTriggers()[triggers], now});
    }
    // Compares states between frames, so a panel that went and came back within one frame would
    // leave no event.
    if (f.Shown("cardPanel") != panel) {
      panel = !panel;
      events.push_back({panel ? "panel on" : "panel off", now});
    }
    // Logged once per recorder, because lost is never reset.
    if (f.Shown("losePanel") && !lost) {
      lost = true;
      events.push_back({"lose", now});
    }
  }
  void RunFor(double seconds) {
    const std::int64_t end = f.NowMicros() + Micros(seconds);
    while (f.NowMicros() < end) Frame();
  }
};

// The first frame at or after `due`, on frames of `frame` microseconds from `origin`.
std::int64_t FirstFrameAtOrAfter(std::int64_t due, std::int64_t frame, std::int64_t origin = 0) {
  // Rounds up to a whole number of frames. With 70000 microsecond frames from origin 0, a due time
  // of 3000000 gives (3000000 + 69999) / 70000 = 43 frames, that is 3010000. It needs due to be no
  // earlier than origin, since integer division truncates toward zero.
  return origin + (due - origin + frame - 1) / frame * frame;
}

// SetBoard ---------------------------------------------------------------------------------

TEST_F(SoloFixture, SetBoardShowsTheBoardTitlesItFromOneAndSharesItsIds) {
  for (std::int32_t id : {0, 6, 19}) {
    // The board is picked by its index, always 0 here, while the title comes from its id. With id
    // 6 the title must read Loteria 7 although boardDealt stays 0.
    gm().boards.at(0)->id = id;
    solo().SetBoard(0);
    const Board& b = BoardInPlay();
    EXPECT_EQ(scene().FindComponent<platform::Text>("boardTitle")->text(),
              "Loteria " + std::to_string(id + 1));
    EXPECT_EQ(Peer::boardCards(solo()), b.ids.get()) << "the board's own array, not a copy";
    EXPECT_EQ(Peer::boardDealt(solo()), 0);
    EXPECT_EQ(scene().FindComponent<platform::Image>("board")->sprite(), b.boardSprite);
    EXPECT_EQ(scene().FindComponent<platform::Image>("backgroundBoard")->sprite(),
              b.boardBackground);
  }
  // rfind with position 0 tests for a prefix: the result is 0 only when the key begins with this
  // text.
  EXPECT_EQ(scene().FindComponent<platform::Image>("board")->sprite().key.rfind("board:", 0), 0u);
}

// The caller's timing ------------------------------------------------------------------------

TEST_F(SoloFixture, TheCallerKeepsItsTimesAndEndsWithTheLoseShownAfterTheDeck) {
  UseDeck({10, 20, 30});
  Recorder r(*this);
  const std::int64_t start = NowMicros();
  StartGame(4);
  // The loss is due at 23.5 s: the last panel goes at 17.5 s, then 2 s of the closing half and 4 s
  // more pass. Running on to 40 s would expose any event after it.
  r.RunFor(40);
  const std::int64_t s = kMicros;
  // t = 4: first call 3 s after the start, then every t + 1.5 s; each panel is up
  // t * 0.5 + 1.5 s; the loss comes t * 1.5 s after the last panel goes.
  const std::vector<Event> expected = {
      {"call", start + 3 * s},           {"ShowCard", start + 3 * s},
      {"panel on", start + 3 * s},       {"HideCard", start + 5 * s},
      {"panel off", start + 6 * s + s / 2}, {"call", start + 8 * s + s / 2},
      {"ShowCard", start + 8 * s + s / 2},  {"panel on", start + 8 * s + s / 2},
      {"HideCard", start + 10 * s + s / 2}, {"panel off", start + 12 * s},
      {"call", start + 14 * s},          {"ShowCard", start + 14 * s},
      {"panel on", start + 14 * s},      {"HideCard", start + 16 * s},
      {"panel off", start + 17 * s + s / 2}, {"lose", start + 23 * s + s / 2},
  };
  EXPECT_EQ(r.events, expected);
  EXPECT_EQ(Called(), (std::vector<std::int32_t>{10, 20, 30})) << "every card once, in deck order";
  EXPECT_EQ(gm().currentState, GameState::ENDGAME);
  EXPECT_EQ(Pending(), 0u);
  EXPECT_TRUE(Peer::gameStarted(solo())) << "stays true after the end";
}

TEST_F(SoloFixture, EveryWaitEndsOnTheFirstFrameAfterItsTime) {
  // Frames that never land on the waits' times: each event comes on the first frame at or
  // after the time the one before it set.
  struct Case {
    double frame;
    float t;
  };
  // The frame lengths do not divide the waits evenly, so each wait ends a little late, and the
  // test checks that the lateness is carried on and not made up.
  for (const Case c : {Case{0.07, 4}, Case{0.045, 2.5f}, Case{1.0 / 60, 6}}) {
    SetUp();
    // Set after SetUp, which has already run a frame at the previous length. Frames therefore do
    // not lie on multiples of the new length from zero, and start is passed as the origin.
    dt = c.frame;
    const std::int64_t frame = Micros(c.frame);
    UseDeck({1, 2});
    Recorder r(*this);
    const std::int64_t start = NowMicros();
    StartGame(c.t);
    r.RunFor(60);
    const std::int64_t half = Micros(c.t * 0.5), hide = Micros(1.5), whole = Micros(c.t);
    // Gaps from the event before, per the caller's steps; 0 is the same frame.
    const std::vector<std::pair<std::string, std::int64_t>> steps = {
        {"call", 3 * kMicros}, {"ShowCard", 0}, {"panel on", 0}, {"HideCard", half},
        {"panel off", hide},   {"call", half},  {"ShowCard", 0}, {"panel on", 0},
        {"HideCard", half},    {"panel off", hide}};
    // One event more than the steps: the loss, checked separately below. Being fatal, this also
    // protects the indexing that follows.
    ASSERT_EQ(r.events.size(), steps.size() + 1) << "frame " << c.frame;
    std::int64_t last = start;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      // Each wait counts from the frame on which the one before ended. With 0.07 s frames and t =
      // 4, the offsets from the start are 3.01 for the call, 5.01 rounded up to 5.04 for HideCard,
      // and 6.54 rounded up to 6.58 for the panel going.
      const std::int64_t due =
          steps[i].second == 0 ? last : FirstFrameAtOrAfter(last + steps[i].second, frame, start);
      EXPECT_EQ(r.events[i], (Event{steps[i].first, due})) << "frame " << c.frame;
      last = r.events[i].at;
    }
    // The deck-end run starts after the closing half, then waits t.
    const std::int64_t deckEnd = FirstFrameAtOrAfter(last + half, frame, start);
    EXPECT_EQ(r.events.back(),
              (Event{"lose", FirstFrameAtOrAfter(deckEnd + whole, frame, start)}));
  }
}

TEST_F(SoloFixture, ASecondGameOnTheSameControllerCallsTheSameDeckOnTheSameBoard) {
  StartGame(2);
  RunUntil([&] { return Called().size() == 5; });
  // A copy, because the second StartGame empties the record that Called() refers to.
  const std::vector<std::int32_t> first = Called();
  // Ends the first game: the claim stops the caller, so nothing from it can add to the second
  // game's record.
  solo().CheckLoteria();
  StartGame(2);
  EXPECT_TRUE(Called().empty());
  RunUntil([&] { return Called().size() == 5; });
  EXPECT_EQ(Called(), first);
}

// The exit menu ----------------------------------------------------------------------------

TEST_F(SoloFixture, TheExitMenuHoldsTheCardOnScreenUntilItsClosingEnds) {
  UseDeck({10, 20});
  Recorder r(*this);
  StartGame(4);
  RunTo(4);  // the first card is up since 3 s, due to go at 5 s
  solo().ExitGame();
  EXPECT_TRUE(Shown("exitPanel"));
  r.RunFor(3);
  // HideCard was due at 5 s and it is now 7 s, so the pause is what holds it back.
  EXPECT_EQ(CardTriggers(), (std::vector<std::string>{"ShowCard"})) << "held before HideCard";
  const std::int64_t closing = NowMicros();
  solo().HidePanel();
  EXPECT_EQ(scene().FindComponent<platform::Animator>("exitPanel")->triggerLog().back(),
            "HideExitMenu");
  r.RunFor(4);
  // The closing lasts 1 s, which is 50 frames at this length.
  const std::int64_t closed = FirstFrameAtOrAfter(closing + kMicros, Micros(dt));
  // The caller notices the end of the pause one frame after the closing clears it. From there the
  // usual 1.5 s to the panel's going begins, with no credit for the time spent paused.
  const std::int64_t released = closed + Micros(dt);
  EXPECT_FALSE(Shown("exitPanel"));
  EXPECT_FALSE(Peer::paused(solo()));
  // Skips the call, ShowCard and panel on of the first card. They happened at 3 s but were logged
  // on the recorder's first frame after 4 s, so their times mean nothing here.
  const std::vector<Event> after(r.events.begin() + 3, r.events.end());
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[0], (Event{"HideCard", released})) << "the first frame after the closing";
  EXPECT_EQ(after[1], (Event{"panel off", released + Micros(1.5)}));
}

TEST_F(SoloFixture, OpenedBetweenCardsTheNextCardIsRevealedThenHeldBeforeShowCard) {
  UseDeck({10, 20, 30});
  StartGame(4);
  RunTo(7);  // first panel gone at 6.5 s, the next call due at 8.5 s
  ASSERT_FALSE(Shown("cardPanel"));
  solo().ExitGame();
  // Taken while the menu is open and before the call due at 8.5 s, so exactly one more sound must
  // be that card's.
  const std::size_t soundsBefore = Sounds().size();
  RunTo(9);
  EXPECT_EQ(Called(), (std::vector<std::int32_t>{10, 20})) << "revealed while paused";
  EXPECT_TRUE(Shown("cardPanel"));
  EXPECT_EQ(scene().FindComponent<platform::Image>("card")->sprite(),
            gm().sortedCards[20]->cardSprite);
  ASSERT_EQ(Sounds().size(), soundsBefore + 1) << "and heard";
  EXPECT_EQ(Sounds().back().clip, gm().sortedCards[20]->cardSound);
  EXPECT_EQ(CardTriggers().size(), 2u) << "ShowCard and HideCard of the first card only";
  solo().HidePanel();
  // The closing runs from 9 s to 10 s and the caller moves on a frame later, so 10.1 s leaves a
  // few frames to spare.
  RunTo(10.1);
  EXPECT_EQ(CardTriggers().size(), 3u);
  EXPECT_EQ(CardTriggers().back(), "ShowCard");
}

TEST_F(SoloFixture, TheDeckEndIsNotDelayedByTheExitMenu) {
  UseDeck({10});
  Recorder r(*this);
  const std::int64_t start = NowMicros();
  StartGame(4);
  RunTo(7);  // the panel went at 6.5 s; the loss is due at 12.5 s
  // The menu is never closed in this test, so the loss at 12.5 s comes while the game is still
  // paused. Only the steps that show and hide a card wait for the pause.
  solo().ExitGame();
  r.RunFor(10);
  EXPECT_EQ(r.events.back(), (Event{"lose", start + Micros(12.5)}));
  EXPECT_EQ(gm().currentState, GameState::ENDGAME);
}

TEST_F(SoloFixture, ExitGameDuringTheClosingIsUndoneWhenItEnds) {
  HalfWayThroughTheExitMenusClosing();
  solo().ExitGame();
  EXPECT_TRUE(Peer::paused(solo()));
  // The second ExitGame does not stop the closing already under way. That one ends at about 5 s,
  // hides the panel and clears the pause, whatever was pressed in between.
  RunTo(5.1);
  EXPECT_FALSE(Shown("exitPanel"));
  EXPECT_FALSE(Peer::paused(solo()));
}

// Beans, the counter and the Loteria button -----------------------------------------------

TEST_F(SoloFixture, BeansOfTheCountdownAreClearedAndTheCheckWaitsForIt) {
  StartGame(4);
  // The countdown lasts 3 s, so these beans are placed well inside it.
  RunTo(1);
  for (int i = 0; i < 16; ++i) Bean(i).SetIsOn(true);
  Frame();
  EXPECT_FALSE(Shown("loteriaButton")) << "no bean check before the countdown ends";
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(CounterDrawn(i));
  RunUntil([&] { return Peer::gameStarted(solo()); });
  for (int i = 0; i < 16; ++i) {
    EXPECT_FALSE(Bean(i).isOn()) << i;
    EXPECT_TRUE(Bean(i).interactable()) << i;
    EXPECT_FALSE(Object("beansToggles[" + std::to_string(i) + "].bean")->activeInHierarchy());
  }
  // Gives the bean check a pass now that the game has started; it must find the cleared board and
  // not the sixteen beans placed earlier.
  Frame();
  EXPECT_FALSE(Shown("loteriaButton"));
}

TEST_F(SoloFixture, TheCounterShowsOneBeanPerEmptyPlaceAndTheButtonAFullBoard) {
  StartGame(4);
  RunUntil([&] { return Peer::gameStarted(solo()); });
  // Picture j is drawn when j is at least the number of beans, so 7 beans leave pictures 7 to 15,
  // nine in all. The row climbs to 16 and comes back down to show that the button also disappears
  // again.
  for (int beans : {0, 1, 7, 15, 16, 15, 0}) {
    for (int i = 0; i < 16; ++i) Bean(i).SetIsOn(i < beans);
    Frame();
    for (int j = 0; j < 16; ++j) EXPECT_EQ(CounterDrawn(j), j >= beans) << beans << " beans, j " << j;
    EXPECT_EQ(Shown("loteriaButton"), beans == 16) << beans << " beans";
  }
  // Which places hold the beans does not matter, only how many.
  for (int i = 0; i < 16; ++i) Bean(i).SetIsOn(i % 2 == 1);
  Frame();
  for (int j = 0; j < 16; ++j) EXPECT_EQ(CounterDrawn(j), j >= 8);
}

// With twenty pictures and sixteen places, the bean count can never reach pictures 16 to 19. The
// button follows the places, so it still shows on a full board.
TEST_F(SoloFixture, CounterPicturesBeyondThePlacesAreAlwaysDrawn) {
  std::vector<platform::Image*> pictures = solo().beansCounter.objects();
  for (int i = 0; i < 4; ++i) {
    pictures.push_back(scene()
                           .Create("extraCounter" + std::to_string(i), nullptr)
                           ->AddComponent<platform::Image>());
  }
  solo().beansCounter = pictures;
  StartGame(4);
  RunUntil([&] { return Peer::gameStarted(solo()); });
  for (int beans : {0, 16}) {
    for (int i = 0; i < 16; ++i) Bean(i).SetIsOn(i < beans);
    Frame();
    for (std::size_t j = 0; j < pictures.size(); ++j) {
      EXPECT_EQ(pictures[j]->enabled(), static_cast<int>(j) >= beans) << beans << " beans, j " << j;
    }
  }
  EXPECT_TRUE(Shown("loteriaButton"));
}

// The claim -------------------------------------------------------------------------------

TEST_F(SoloFixture, AClaimWhileTheLastMissingCardIsOnScreenIsWon) {
  // The three cards beyond the board leave the caller something to call after the sixteenth, so
  // the later check that no more cards come proves that the caller was stopped and had not just
  // run out.
  UseDeck(BoardThenOthers(3));
  gm().SetDifficulty(2);
  gm().StartSinglePlayerGame();
  RunUntil([&] { return Called().size() == 16; });
  ASSERT_TRUE(Shown("cardPanel")) << "the sixteenth card is on screen";
  const std::size_t sounds = Sounds().size();
  // No bean has been placed. The verdict rests on the called cards alone, and all sixteen of the
  // board have been called.
  solo().CheckLoteria();
  EXPECT_TRUE(Shown("winPanel"));
  EXPECT_FALSE(Shown("losePanel"));
  EXPECT_EQ(gm().currentState, GameState::ENDGAME);
  EXPECT_EQ(Pending(), 0u) << "the caller stops";
  ASSERT_EQ(Sounds().size(), sounds + 1);
  EXPECT_EQ(Sounds().back().clip.key.rfind("sfx:win:", 0), 0u);
  EXPECT_TRUE(Sounds().back().oneShot);
  EXPECT_FLOAT_EQ(Sounds().back().pitch, gm().DifficultyRowOf(2)->pitch);
  RunFor(30);
  EXPECT_EQ(Called().size(), 16u) << "no card after the verdict";
}

TEST_F(SoloFixture, AClaimWithOneCardOfTheBoardNotYetCalledIsLost) {
  // The sixteenth board card is next in the deck, so at fifteen calls exactly one is missing.
  UseDeck(BoardThenOthers(3));
  StartGame(2);
  RunUntil([&] { return Called().size() == 15; });
  for (int i = 0; i < 16; ++i) Bean(i).SetIsOn(true);  // the beans are not what is judged
  Frame();
  solo().CheckLoteria();
  EXPECT_TRUE(Shown("losePanel"));
  EXPECT_FALSE(Shown("winPanel"));
  EXPECT_EQ(gm().currentState, GameState::ENDGAME);
  RunFor(30);
  EXPECT_EQ(Called().size(), 15u);
  // The bean check goes on after the end.
  Bean(3).SetIsOn(false);
  Frame();
  EXPECT_FALSE(Shown("loteriaButton"));
}

TEST_F(SoloFixture, ASecondPressJudgesTheSameRecordAgain) {
  UseDeck(BoardThenOthers(0));
  StartGame(2);
  RunUntil([&] { return Called().size() == 16; });
  solo().CheckLoteria();
  // Puts back by hand what the first verdict changed, so that the second one has to show the panel
  // and set the state itself.
  Object("winPanel")->SetActive(false);
  gm().currentState = GameState::GAMEPLAY;
  const std::size_t sounds = Sounds().size();
  solo().CheckLoteria();
  EXPECT_TRUE(Shown("winPanel"));
  EXPECT_EQ(Sounds().size(), sounds + 1) << "another win clip";
  EXPECT_EQ(gm().currentState, GameState::ENDGAME);
}

TEST_F(SoloFixture, AClaimDuringTheExitMenusClosingCancelsIt) {
  HalfWayThroughTheExitMenusClosing();
  solo().CheckLoteria();
  // The closing would have ended at about 5 s. The claim stops the controller's routines, that one
  // among them, so the panel stays up and the pause stays set. Only one card had been called,
  // hence the loss.
  RunTo(8);
  EXPECT_TRUE(Shown("exitPanel"));
  EXPECT_TRUE(Peer::paused(solo()));
  EXPECT_TRUE(Shown("losePanel"));
}

// The shell's start, its sound and its claim ------------------------------------------------

TEST_F(SoloFixture, TheShellStartsTheGameAndTheCallsCarryTheDifficultysPitch) {
  gm().SetDifficulty(0);
  gm().StartSinglePlayerGame();
  EXPECT_TRUE(Shown("gameplayUI"));
  EXPECT_FLOAT_EQ(solo().timeBetweenCards, gm().DifficultyRowOf(0)->time);
  RunUntil([&] { return Called().size() == 3; });
  const auto& played = Sounds();
  // Three sounds for three calls means that nothing else has played, so sound i belongs to call i
  // in the loop below.
  ASSERT_EQ(played.size(), 3u);
  for (std::size_t i = 0; i < played.size(); ++i) {
    const Card& c = *gm().sortedCards.at(static_cast<std::size_t>(Called()[i]));
    EXPECT_EQ(played[i].clip, c.cardSound);
    EXPECT_EQ(played[i].clip.key, "card:" + std::to_string(c.id));
    EXPECT_EQ(played[i].clip.speech, catalogue.cards.at(static_cast<std::size_t>(c.id)).speech);
    EXPECT_FLOAT_EQ(played[i].pitch, gm().DifficultyRowOf(0)->pitch);
    EXPECT_TRUE(played[i].oneShot);
  }
  // The Loteria button reaches the claim through the shell.
  for (int i = 0; i < 16; ++i) Bean(i).SetIsOn(true);
  // The button appears when the bean check has seen a full board, which takes a frame. The claim
  // is still lost, as three called cards cannot cover sixteen places.
  Frame();
  scene().FindComponent<platform::Button>("loteriaButton")->Click();
  EXPECT_TRUE(Shown("losePanel"));
  EXPECT_EQ(gm().currentState, GameState::ENDGAME);
}

TEST_F(SoloFixture, TheButtonsOfTheGameScreenRunTheirOperations) {
  gm().StartSinglePlayerGame();
  RunTo(4);
  auto click = [&](const char* name) { scene().FindComponent<platform::Button>(name)->Click(); };
  click("exitButton");
  EXPECT_TRUE(Shown("exitPanel"));
  EXPECT_TRUE(Peer::paused(solo()));
  click("resumeButton");
  RunTo(5.1);
  EXPECT_FALSE(Shown("exitPanel"));
  // Every one of these buttons leads to the same restart. From the second pass on they are clicked
  // from the main menu, where no game is running.
  for (const char* leave : {"exitLeaveButton", "winRestartButton", "loseButton"}) {
    const auto generation = engine->sceneGeneration();
    click(leave);
    // The click only asks for the restart; the generation is compared after the frame that carries
    // it out. The second frame lets the new scene run before its state is read.
    Frame();
    EXPECT_EQ(engine->sceneGeneration(), generation + 1) << leave << " restarts";
    Frame();
    EXPECT_EQ(gm().currentState, GameState::MAIN_MENU);
  }
}

// The strip of called cards ----------------------------------------------------------------

TEST_F(SoloFixture, TheStripShowsTheCardsCalledBeforeTheOneOnScreenNewestFirst) {
  UseDeck({10, 20, 30, 40, 50, 5});
  Object("gameplayUI")->SetActive(true);  // the strip follows the game while it is on screen
  StartGame(2);
  auto strip = [&] {
    std::vector<std::string> keys;
    // Slots are read in index order and hidden ones skipped, so the result lists the visible cards
    // from slot 0, the newest.
    for (int i = 0; i < 4; ++i) {
      const std::string name = "calledCards[" + std::to_string(i) + "]";
      if (Shown(name)) keys.push_back(scene().FindComponent<platform::Image>(name)->sprite().key);
    }
    return keys;
  };
  using Keys = std::vector<std::string>;
  RunUntil([&] { return Called().size() == 1; });
  Frame();
  EXPECT_EQ(strip(), Keys{}) << "the only card called is on screen";
  EXPECT_FALSE(Shown("calledCardsTitle"));
  RunUntil([&] { return !Shown("cardPanel"); });
  Frame();
  EXPECT_EQ(strip(), Keys{"card:10"}) << "once its panel goes, the card leads the strip";
  EXPECT_TRUE(Shown("calledCardsTitle"));
  // Card 5 is on screen as the sixth, leaving five earlier cards for four slots. The oldest, 10,
  // drops out.
  RunUntil([&] { return Called().size() == 6; });
  Frame();
  EXPECT_EQ(strip(), (Keys{"card:50", "card:40", "card:30", "card:20"})) << "the last four";
}

// What the game screen tells beside the board ------------------------------------------------

TEST_F(SoloFixture, TheCountFollowsTheCallsAndTheHintGoesWithTheFirstBeanForGood) {
  gm().StartSinglePlayerGame();
  auto text = [&](const char* name) { return scene().FindComponent<platform::Text>(name)->text(); };
  // The total is the whole catalogue, because this test leaves the deck as the shell set it up.
  const std::string deck = std::to_string(gm().sortedCards.size());
  Frame();
  EXPECT_EQ(text("calledCountText"), "0 de " + deck);
  EXPECT_TRUE(Object("loteriaHint")->activeInHierarchy());
  EXPECT_TRUE(Shown("countdownPlate")) << "the countdown's digits sit on their plate";
  RunUntil([&] { return Called().size() == 3; });
  Frame();
  EXPECT_EQ(text("calledCountText"), "3 de " + deck);
  EXPECT_FALSE(Shown("countdownPlate")) << "and it goes with them";
  EXPECT_TRUE(Shown("loteriaHint")) << "no bean yet";
  Bean(5).SetIsOn(true);
  Frame();
  EXPECT_FALSE(Shown("loteriaHint"));
  Bean(5).SetIsOn(false);
  Frame();
  EXPECT_FALSE(Shown("loteriaHint")) << "a bean taken off again does not bring it back";
  RunUntil([&] { return Called().size() == 4; });
  Frame();
  EXPECT_EQ(text("calledCountText"), "4 de " + deck);
  EXPECT_FALSE(Shown("tablePlayersText")) << "nobody else plays a solo game";
}

TEST_F(SoloFixture, TheSoloPauseMenuSaysTheCallerWaits) {
  gm().StartSinglePlayerGame();
  RunTo(4);
  scene().FindComponent<platform::Button>("exitButton")->Click();
  Frame();
  EXPECT_EQ(scene().FindComponent<platform::Text>("exitPanel.text")->text(),
            "El gritón espera.\n¿Sigues jugando?");
  EXPECT_TRUE(Peer::paused(solo())) << "and it does";
}

TEST_F(SoloFixture, TheSoundTogglesOfTheMenuThePauseMenuAndTheCallerAreOneSetting) {
  auto toggle = [&](const char* name) { return scene().FindComponent<platform::Toggle>(name); };
  const char* const toggles[] = {"muteToggle", "exitMuteToggle", "callerMuteToggle"};
  // Each toggle is flipped both ways, and all three are then read back, so a link that works in
  // one direction only would show.
  for (const char* flipped : toggles) {
    for (const bool muted : {true, false}) {
      SCOPED_TRACE(std::string(flipped) + (muted ? " on" : " off"));
      toggle(flipped)->SetIsOn(muted);
      for (const char* other : toggles) EXPECT_EQ(toggle(other)->isOn(), muted) << other;
      EXPECT_EQ(engine->audioMuted(), muted);
      EXPECT_EQ(engine->prefs().GetString("muted"), muted ? "true" : "false");
    }
  }
  // Off from the pause menu, off everywhere after a restart.
  toggle("exitMuteToggle")->SetIsOn(true);
  // Takes effect during the next frame. The toggles are looked up by name again afterwards and so
  // belong to the new scene, while the setting itself lives in the engine and its preferences.
  gm().RestartGame();
  Frame();
  for (const char* other : toggles) EXPECT_TRUE(toggle(other)->isOn()) << other;
  EXPECT_TRUE(engine->audioMuted());
}

// Faults ----------------------------------------------------------------------------------

TEST_F(SoloFixture, AMissingObjectOrABadIndexEndsOnlyThatOperationWithOneLine) {
  struct Case {
    const char* what;
    std::function<void(SoloFixture&)> breakIt;
    std::function<void(SoloFixture&)> act;
    // Only a part of the logged line has to match.
    const char* line;
    std::function<void(SoloFixture&)> check;
  };
  const Case cases[] = {
      {"no boards", [](SoloFixture& f) { f.gm().boards.clear(); },
       [](SoloFixture& f) {
         f.scene().FindComponent<platform::Button>("startSoloButton")->Click();
       },
       "index 0 out of range for boards of size 0",
       [](SoloFixture& f) {
         EXPECT_FALSE(f.Shown("gameplayUI")) << "the start ends at SetBoard";
         EXPECT_EQ(f.Pending(), 0u);
       }},
      {"no card panel", [](SoloFixture& f) { f.solo().cardPanel = nullptr; },
       [](SoloFixture& f) {
         f.StartGame(2);
         f.RunTo(6);
       },
       "fault in routine ShowCardSequence: missing reference: cardPanel",
       [](SoloFixture& f) {
         EXPECT_EQ(f.Called().size(), 1u) << "the steps before the fault ran; no next call";
         // At t = 2 the next call would come at 6.5 s, after the stop at 6 s, so it is the empty
         // list of routines that shows the caller has ended.
         EXPECT_EQ(f.Pending(), 0u);
       }},
      {"a missing bean place",
       [](SoloFixture& f) {
         std::vector<platform::Toggle*> places = f.solo().beansToggles.objects();
         places[3] = nullptr;
         f.solo().beansToggles = places;
       },
       [](SoloFixture& f) {
         // Clears places 0 to 2, then ends at place 3.
         platform::Guard("StartGame", [&] { f.StartGame(2); });
         f.RunTo(4);
       },
       "fault in StartGame: missing reference: beansToggles[3]",
       [](SoloFixture& f) {
         EXPECT_EQ(f.Pending(), 0u) << "the start ended before its countdown";
         EXPECT_FALSE(Peer::gameStarted(f.solo()));
       }},
      {"a board index out of range", [](SoloFixture&) {},
       [](SoloFixture& f) { platform::Guard("SetBoard", [&] { f.solo().SetBoard(-1); }); },
       "index -1 out of range for boards of size 20",
       [](SoloFixture& f) { EXPECT_EQ(Peer::boardDealt(f.solo()), -1); }},
      {"no win clip", [](SoloFixture& f) { f.solo().winAudios.clear(); },
       [](SoloFixture& f) {
         f.UseDeck(f.BoardThenOthers(0));
         f.StartGame(1);
         f.RunUntil([&] { return f.Called().size() == 16; });
         platform::Guard("CheckLoteria", [&] { f.solo().CheckLoteria(); });
       },
       "index 0 out of range for winAudios of size 0",
       [](SoloFixture& f) {
         // The claim shows the panel first, then picks a clip, then sets the state. A fault at the
         // clip therefore leaves the win on screen without ENDGAME.
         EXPECT_TRUE(f.Shown("winPanel"));
         EXPECT_NE(f.gm().currentState, GameState::ENDGAME) << "the claim ended at the clip";
       }},
      {"no exit panel", [](SoloFixture& f) { f.solo().exitPanel = nullptr; },
       [](SoloFixture& f) {
         f.StartGame(2);
         f.scene().FindComponent<platform::Button>("exitButton")->Click();
       },
       "missing reference: exitPanel", [](SoloFixture&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for every case, so one case's damage cannot cause a log line in the next.
    SetUp();
    c.breakIt(*this);
    // Opened after the damage is done, so only the operation and the frames it runs are captured.
    platform::log::Capture log;
    c.act(*this);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    c.check(*this);
    Frame();  // and the game goes on
  }
}

TEST_F(SoloFixture, AMissingPlaceFaultsTheBeanCheckEveryFrameAndNothingElse) {
  StartGame(2);
  RunUntil([&] { return Peer::gameStarted(solo()); });
  // Broken only after the countdown, because the start clears the places itself and would end at
  // the missing one.
  std::vector<platform::Toggle*> places = solo().beansToggles.objects();
  places[15] = nullptr;
  solo().beansToggles = places;
  platform::log::Capture log;
  const std::size_t calls = Called().size();
  // At t = 2 cards are 3.5 s apart, so at least one call falls within these 5.5 s.
  RunFor(5.5);
  EXPECT_GT(Called().size(), calls) << "the caller goes on";
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line, "fault in Update: missing reference: beansToggles[15]");
  }
  // One line for each of the 275 frames. Rounding matters because 5.5 / 0.02 in floating point may
  // fall just below 275, and a plain cast would drop it to 274.
  EXPECT_EQ(log.Lines().size(), static_cast<std::size_t>(std::lround(5.5 / dt)));
}

// Hostile play: operations in any order, at any time, again and again ---------------------------

TEST_F(SoloFixture, AnyOrderOfOperationsKeepsTheRecordWhole) {
  // The seed is fixed, so a failure can be repeated. The generator is not reseeded between rounds,
  // so each round plays a different sequence.
  std::mt19937 random(1234);
  // Besides ordinary waits these include zero, a negative time, not-a-number and infinity, to see
  // that no wait length can break the record.
  const float times[] = {0, 0.01f, 2, 5, -1, std::nanf(""), INFINITY};
  platform::log::Capture log;  // faults of bad orders are expected; they must stay contained
  for (int round = 0; round < 3; ++round) {
    SetUp();
    for (int step = 0; step < 3000; ++step) {
      // Ten of the forty outcomes run an operation; the other thirty flip a random bean, so boards
      // keep changing between operations.
      switch (random() % 40) {
        case 0: solo().StartGame(); break;
        case 1: solo().ShowCard(); break;
        case 2: solo().ExitGame(); break;
        case 3: solo().HidePanel(); break;
        case 4: platform::Guard("claim", [&] { solo().CheckLoteria(); }); break;
        // Indices run from -2 to 21, so with 20 boards the values -2, -1, 20 and 21 are out of
        // range and fault inside the guard.
        case 5: platform::Guard("board", [&] { solo().SetBoard(static_cast<int>(random() % 24) - 2); }); break;
        case 6: solo().SetTimeBetweenCards(times[random() % std::size(times)]); break;
        case 7: gm().StartSinglePlayerGame(); break;
        case 8: scene().FindComponent<platform::Button>("loteriaButton")->Click(); break;
        case 9: scene().FindComponent<platform::Button>("resumeButton")->Click(); break;
        default: Bean(static_cast<int>(random() % 16)).SetIsOn(random() % 2 == 0); break;
      }
      // Between 0 and 29 frames pass, up to 0.58 s, so operations sometimes meet within one frame
      // and sometimes land in the middle of a wait.
      for (int f = static_cast<int>(random() % 30); f > 0; --f) Frame();
      // The record and its counter must move together after every step, whatever was interrupted.
      ASSERT_EQ(Called().size(), static_cast<std::size_t>(Peer::calledCount(solo())));
      // However often games are restarted or calls overlap, no more cards may be recorded than the
      // deck holds.
      ASSERT_LE(Called().size(), gm().cards.size());
    }
  }
}

}  // namespace
