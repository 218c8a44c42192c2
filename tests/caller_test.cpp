// Cantar para la mesa on the real scene with a simulated clock: the countdown and the pace of
// the calls, pause, the pace buttons, the record, the check and the question that hold the
// caller, the deck's end and a new round, the verses and their timing (here and in solo play),
// the "Con versos" preference, and the board check's verdicts for every kind of typed number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "caller/BoardCheck.h"
#include "caller/TableCaller.h"
#include "rules/Pattern.h"
#include "shell/PlayOptions.h"
#include "scene/ScreenShape.h"
#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/network.h"
#include "scene/CatalogueFile.h"
#include "scene/SceneBuilder.h"
#include "scene/SoundKeys.h"
#include "shell/GameManager.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"
#include "solo/GamePlayAlone.h"
#include "group/GamePlayFriends.h"
#include "net/ToFrom.h"
#include "test_support.h"

namespace {

using platform::Engine;
using platform::Scene;

std::int64_t Micros(double seconds) { return platform::Clock::ToMicros(seconds); }

bool Inside(const platform::Rect& inner, const platform::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}
bool Overlap(const platform::Rect& a, const platform::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

struct CallerFixture : ::testing::Test {
  testing_support::TempDir dir;
  scene::CatalogueData catalogue = scene::LoadCatalogue(scene::AssetsDir() / "catalogue.json");
  std::unique_ptr<Engine> engine;
  double dt = 0.02;

  void SetUp() override { Load(); }

  void Load() {
    engine = std::make_unique<Engine>(
        [this](Scene& s) { scene::BuildLoteriaScene(s, catalogue); },
        std::make_unique<platform::PrefStore>(dir.path() / "prefs.json"),
        std::make_unique<platform::SharedRandom>(11));
    engine->SetNetwork(std::make_shared<platform::MemoryNetwork>());
    engine->pinnedAddress = "127.0.0.1";
    engine->LoadScene();
    Frame();
  }

  Scene& scene() { return engine->scene(); }
  TableCaller& caller() { return *scene().FindComponent<TableCaller>("tableCaller"); }
  CallRecord& record() { return *scene().FindComponent<CallRecord>("recordPanel"); }
  BoardCheck& check() { return *scene().FindComponent<BoardCheck>("checkPanel"); }
  VerseSetting& verses() { return *scene().FindComponent<VerseSetting>("verses"); }
  GameManager& gm() { return *GameManager::instance; }
  bool Shown(const std::string& name) { return scene().Find(name)->activeInHierarchy(); }
  std::string TextOf(const std::string& name) {
    return scene().FindComponent<platform::Text>(name)->text();
  }
  void Press(const std::string& name) { scene().FindComponent<platform::Button>(name)->Click(); }
  const std::vector<platform::AudioSource::Played>& Sounds() {
    return scene().FindComponent<platform::AudioSource>("tableCaller")->history();
  }
  std::size_t Called() { return caller().calledCards().size(); }
  std::size_t Pending() { return scene().routines().PendingCount(&caller()); }

  void Frame() { engine->Frame(dt); }
  std::int64_t NowMicros() const { return engine->clock().timeMicros(); }
  double Now() const { return engine->clock().time(); }
  void RunFor(double seconds) {
    const std::int64_t end = NowMicros() + Micros(seconds);
    while (NowMicros() < end) Frame();
  }
  // Runs frames until the caller has called `n` cards; returns the game time it happened.
  double RunToCall(std::size_t n, double limit = 2000) {
    const std::int64_t end = NowMicros() + Micros(limit);
    while (Called() < n && NowMicros() < end) Frame();
    EXPECT_EQ(Called(), n) << "gave up waiting";
    return Now();
  }
  void Open() {
    caller().Open();
    Frame();
  }
};

// The caller's own schedule --------------------------------------------------------------------

TEST_F(CallerFixture, ItCountsDownThenCallsAShuffledDeckOfItsOwnAtThePace) {
  std::vector<std::int32_t> shellDeck;
  for (const CardRef& c : gm().cards) shellDeck.push_back(c->id);
  const double opened = Now();
  auto& music = *scene().FindComponent<platform::AudioSource>("bgm");
  EXPECT_TRUE(music.isPlaying());
  Open();
  EXPECT_TRUE(Shown("callerScreen"));
  EXPECT_FALSE(music.isPlaying()) << "the menu's music stops for the caller's voice";
  EXPECT_EQ(TextOf("callerCount"), "0 de 54");
  // "3", "2", "1", one second each, then the first card.
  std::vector<std::string> seen;
  while (Called() == 0) {
    if (Shown("callerCountdown") && (seen.empty() || seen.back() != TextOf("callerCountdown"))) {
      seen.push_back(TextOf("callerCountdown"));
    }
    Frame();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_NEAR(Now() - opened, 3, 2.5 * dt);
  EXPECT_FALSE(Shown("callerCountdown"));
  EXPECT_EQ(TextOf("callerCount"), "1 de 54");
  EXPECT_EQ(TextOf("callerCardName"), verses().NameOf(caller().calledCards()[0]));
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].clip.speech, TextOf("callerCardName"));

  // The pace the solo game's Normal calls at, card after card.
  const float interval = caller().Interval();
  EXPECT_FLOAT_EQ(interval, GamePlayAlone::CallInterval(gm().DifficultyRowOf(1)->time));
  EXPECT_EQ(TextOf("callerPace"), "Una carta cada 5,5 s");
  double last = Now();
  for (std::size_t n = 2; n <= 4; ++n) {
    const double at = RunToCall(n);
    EXPECT_NEAR(at - last, interval, dt * 1.01);
    last = at;
  }
  // Its deck is all 54 cards once each, and the shell's own deck is as it was.
  RunToCall(54);
  std::set<std::int32_t> distinct(caller().calledCards().begin(), caller().calledCards().end());
  EXPECT_EQ(distinct.size(), 54u);
  std::vector<std::int32_t> after;
  for (const CardRef& c : gm().cards) after.push_back(c->id);
  EXPECT_EQ(after, shellDeck);
}

TEST_F(CallerFixture, PausedItWaitsWithNothingPendingAndGoesOnWithWhatWasLeft) {
  Open();
  const double first = RunToCall(1);
  RunFor(2);
  Press("callerPauseButton");
  const double pausedAt = Now();
  EXPECT_TRUE(caller().paused());
  EXPECT_EQ(TextOf("callerPauseButton.label"), "Seguir");
  EXPECT_TRUE(Shown("callerPaused")) << "the screen says the round is paused";
  EXPECT_EQ(TextOf("callerPaused.text"), "En pausa");
  EXPECT_EQ(Pending(), 0u);  // a still screen: nothing waits to wake it
  RunFor(60);
  EXPECT_EQ(Called(), 1u);
  Press("callerPauseButton");
  EXPECT_EQ(TextOf("callerPauseButton.label"), "Pausa");
  EXPECT_FALSE(Shown("callerPaused"));
  const double resumed = Now();
  const double at = RunToCall(2);
  EXPECT_NEAR(at - resumed, caller().Interval() - (pausedAt - first), 2 * dt);
}

TEST_F(CallerFixture, PausedInTheCountdownItCountsAgainFromThree) {
  Open();
  RunFor(1.5);
  caller().PauseOrGoOn();
  RunFor(10);
  EXPECT_EQ(Called(), 0u);
  caller().PauseOrGoOn();
  Frame();
  EXPECT_EQ(TextOf("callerCountdown"), "3");
  const double resumed = Now();
  EXPECT_NEAR(RunToCall(1) - resumed, 3, 2.5 * dt);
}

TEST_F(CallerFixture, ThePaceButtonsRunFromTenToTwoSecondsAndMoveTheNextCard) {
  Open();
  // The solo game's three times between cards and one more at each end, each with the time a
  // card is put away, as in solo play.
  const std::vector<float> expected = {GamePlayAlone::CallInterval(10),
                                       GamePlayAlone::CallInterval(6),
                                       GamePlayAlone::CallInterval(4),
                                       GamePlayAlone::CallInterval(2.5f),
                                       GamePlayAlone::CallInterval(2)};
  EXPECT_EQ(caller().paces, expected);
  auto slower = scene().FindComponent<platform::Button>("callerSlowerButton");
  auto faster = scene().FindComponent<platform::Button>("callerFasterButton");
  for (int i = 0; i < 6; ++i) caller().Faster();
  EXPECT_EQ(caller().currentPace(), 4u);
  EXPECT_FALSE(faster->interactable());
  EXPECT_TRUE(slower->interactable());
  EXPECT_EQ(TextOf("callerPace"), "Una carta cada 3,5 s");
  for (int i = 0; i < 6; ++i) caller().Slower();
  EXPECT_EQ(caller().currentPace(), 0u);
  EXPECT_FALSE(slower->interactable());
  EXPECT_EQ(TextOf("callerPace"), "Una carta cada 11,5 s");

  // Changed while a card waits, the next comes as much later or sooner as the pace changed.
  struct Case {
    int steps;  // from the slowest pace
    double after;
  };
  for (const Case c : {Case{0, 11.5}, Case{2, 5.5}, Case{4, 3.5}}) {
    const double called = RunToCall(Called() + 1);
    RunFor(1);
    for (int i = 0; i < c.steps; ++i) caller().Faster();
    EXPECT_NEAR(RunToCall(Called() + 1) - called, c.after, 2 * dt) << c.steps;
    for (int i = 0; i < c.steps; ++i) caller().Slower();
  }
  // Faster past what is left of the wait: the next card comes at once.
  RunToCall(Called() + 1);
  RunFor(9);
  for (int i = 0; i < 4; ++i) caller().Faster();
  const std::size_t before = Called();
  Frame();
  Frame();
  EXPECT_EQ(Called(), before + 1);
}

TEST_F(CallerFixture, TheRecordTheCheckAndTheQuestionHoldTheCallerUntilTheyClose) {
  struct Case {
    const char* open;
    const char* close;
  };
  Open();
  for (const Case c : {Case{"callerRecordButton", "recordCloseButton"},
                       Case{"callerCheckButton", "checkCloseButton"},
                       Case{"callerExitButton", "callerKeepButton"}}) {
    const double called = RunToCall(Called() + 1);
    RunFor(1);
    Press(c.open);
    EXPECT_TRUE(caller().held()) << c.open;
    EXPECT_EQ(Pending(), 0u) << c.open;
    const std::size_t n = Called();
    RunFor(30);
    EXPECT_EQ(Called(), n) << c.open;
    Press(c.close);
    EXPECT_FALSE(caller().held()) << c.close;
    const double closed = Now();
    EXPECT_NEAR(RunToCall(n + 1) - closed, caller().Interval() - (closed - 30 - called),
                2.5 * dt)
        << c.open;
  }
  // Paused and then held: closing the panel leaves it paused.
  caller().PauseOrGoOn();
  Press("callerRecordButton");
  Press("recordCloseButton");
  EXPECT_TRUE(caller().paused());
  EXPECT_EQ(Pending(), 0u);
}

TEST_F(CallerFixture, EndingTheRoundAsksFirstAndThenGoesBackToTheMenus) {
  Open();
  RunToCall(3);
  Press("callerExitButton");
  EXPECT_TRUE(Shown("callerExitPanel"));
  EXPECT_FALSE(engine->reloadPending());
  Press("callerEndButton");
  EXPECT_TRUE(engine->reloadPending());
  Frame();
  EXPECT_FALSE(Shown("callerScreen"));
  EXPECT_EQ(gm().currentState, GameState::MAIN_MENU);
}

TEST_F(CallerFixture, TheDecksEndSaysSoAndANewRoundIsReshuffled) {
  Open();
  for (int i = 0; i < 4; ++i) caller().Faster();
  RunToCall(54);
  EXPECT_FALSE(Shown("callerDeckEnd"));
  RunFor(caller().Interval() + 2 * dt);
  EXPECT_TRUE(Shown("callerDeckEnd"));
  EXPECT_EQ(TextOf("callerCardName"), "") << "the sheet lies where the last name was";
  Press("callerPauseButton");
  EXPECT_FALSE(Shown("callerPaused")) << "a spent deck has nothing to pause";
  Press("callerPauseButton");
  EXPECT_EQ(Pending(), 0u);
  const std::vector<std::int32_t> first = caller().calledCards();
  // The check still works at the deck's end: every board has won.
  Press("callerCheckButton");
  check().checkBoardNumber->SetText("20");
  Press("checkBoardButton");
  EXPECT_EQ(TextOf("checkVerdict"), BoardCheck::kWon);
  Press("checkCloseButton");
  EXPECT_TRUE(Shown("callerDeckEnd"));

  Press("callerNewRoundButton");
  EXPECT_FALSE(Shown("callerDeckEnd"));
  EXPECT_EQ(TextOf("callerCount"), "0 de 54");
  EXPECT_FALSE(Shown("callerCardPanel"));
  RunToCall(54);
  EXPECT_NE(caller().calledCards(), first);
}

TEST_F(CallerFixture, RepeatSaysTheLastCallAgainAndMovesNothing) {
  Open();
  EXPECT_FALSE(scene().FindComponent<platform::Button>("callerRepeatButton")->interactable());
  caller().Repeat();
  EXPECT_TRUE(Sounds().empty());
  const double called = RunToCall(1);
  RunFor(1);
  Press("callerRepeatButton");
  ASSERT_EQ(Sounds().size(), 2u);
  EXPECT_EQ(Sounds()[1].clip, Sounds()[0].clip);
  EXPECT_NEAR(RunToCall(2) - called, caller().Interval(), 2 * dt);
}

// The keys: Space pauses, R repeats, Escape asks.
TEST_F(CallerFixture, TheKeysAreMarkedOnTheirButtons) {
  EXPECT_EQ(scene().FindComponent<platform::Button>("callerPauseButton")->shortcut, ' ');
  EXPECT_EQ(scene().FindComponent<platform::Button>("callerRepeatButton")->shortcut, 'r');
  EXPECT_TRUE(scene().FindComponent<platform::Button>("callerExitButton")->cancels);
  EXPECT_TRUE(scene().FindComponent<platform::Button>("checkBoardButton")->submits);
}

// The record ---------------------------------------------------------------------------------

TEST_F(CallerFixture, TheRecordShowsTheCallsInOrderAndLightsThemInTheGrid) {
  Open();
  RunToCall(5);
  Press("callerRecordButton");
  const std::vector<std::int32_t> called = caller().calledCards();
  EXPECT_EQ(TextOf("recordCount"), "5 de 54");
  EXPECT_TRUE(Shown("recordOrderView"));
  EXPECT_FALSE(Shown("recordGridView"));
  EXPECT_TRUE(Shown("recordWaits")) << "the caller waits while the record is open";
  // The tab shown is marked: its own colour, and the mark under it.
  auto tabColour = [&](const char* tab) { return scene().FindComponent<platform::Image>(tab)->color; };
  auto marks = [&](const char* tab) {
    const platform::Rect mark = scene().Find("recordTabMark")->WorldRect();
    const platform::Rect t = scene().Find(tab)->WorldRect();
    return mark.x > t.x && mark.x + mark.w < t.x + t.w && mark.y >= t.y + t.h;
  };
  EXPECT_TRUE(marks("recordOrderButton"));
  EXPECT_NE(tabColour("recordOrderButton"), tabColour("recordGridButton"));
  const platform::Color selected = tabColour("recordOrderButton");
  // Five calls are shown larger than the grid can show all 54, and all within the view.
  const platform::Rect view = scene().Find("recordOrderView")->WorldRect();
  const platform::Rect fifth = scene().Find("recordOrder[4]")->WorldRect();
  EXPECT_TRUE(Inside(fifth, view));
  EXPECT_GT(fifth.w, 300) << "read at arm's length";
  EXPECT_TRUE(Inside(scene().Find("recordGrid[53]")->WorldRect(), view));
  EXPECT_GT(scene().Find("recordGrid[53]")->WorldRect().y + scene().Find("recordGrid[53]")->WorldRect().h,
            view.y + view.h * 0.9f) << "the grid fills the view downwards";
  EXPECT_LT(scene().Find("recordGrid[0]")->WorldRect().w, fifth.w);
  for (std::size_t i = 0; i < 54; ++i) {
    const auto& place = *record().recordOrder[i];
    EXPECT_EQ(place.gameObject()->activeSelf(), i < 5) << i;
    if (i < 5) {
      EXPECT_EQ(place.sprite().key, scene::CardKey(called[i])) << i;
    }
  }
  Press("recordGridButton");
  EXPECT_TRUE(Shown("recordGridView"));
  EXPECT_TRUE(marks("recordGridButton"));
  EXPECT_EQ(tabColour("recordGridButton"), selected);
  EXPECT_NE(tabColour("recordOrderButton"), selected);
  for (std::int32_t id = 0; id < 54; ++id) {
    const bool lit = std::find(called.begin(), called.end(), id) != called.end();
    EXPECT_EQ(Shown("recordGrid[" + std::to_string(id) + "].shade"), !lit) << id;
  }
}

TEST_F(CallerFixture, InSoloPlayTheStripOpensTheRecordAndHoldsTheCallerLikeTheExitMenu) {
  GamePlayAlone& solo = *scene().FindComponent<GamePlayAlone>("gameManager");
  gm().StartSinglePlayerGame();
  while (solo.calledCards().size() < 3) Frame();
  auto& cardAnim = *scene().FindComponent<platform::Animator>("cardPanel");
  RunFor(0.2);
  const std::size_t triggers = cardAnim.triggerLog().size();
  Press("calledCardsButton");
  EXPECT_TRUE(record().open());
  EXPECT_EQ(TextOf("recordCount"), "3 de 54");
  EXPECT_TRUE(Shown("recordWaits"));
  RunFor(40);
  // Held before its "HideCard", as the exit menu holds it.
  EXPECT_EQ(cardAnim.triggerLog().size(), triggers);
  Press("recordCloseButton");
  EXPECT_FALSE(Shown("recordPanel"));
  RunFor(0.1);
  EXPECT_EQ(cardAnim.triggerLog().size(), triggers + 1);
  EXPECT_EQ(cardAnim.triggerLog().back(), "HideCard");
}

// The check ----------------------------------------------------------------------------------

TEST(BoardNumberTest, OnlyAWholeNumberFromOneToTheLastBoardNamesABoard) {
  struct Case {
    std::string typed;
    std::optional<std::size_t> board;
  };
  const std::string invalid = std::string("7") + static_cast<char>(0xC3);
  for (const Case& c : {Case{"1", 0}, Case{"20", 19}, Case{"  7 ", 6}, Case{"07", 6},
                        Case{"0", std::nullopt}, Case{"21", std::nullopt},
                        Case{"-1", std::nullopt}, Case{"7.0", std::nullopt},
                        Case{"7a", std::nullopt}, Case{"", std::nullopt},
                        Case{"   ", std::nullopt}, Case{"1e1", std::nullopt},
                        Case{"nan", std::nullopt}, Case{"inf", std::nullopt},
                        Case{"\xEF\xBC\x97", std::nullopt},  // a full-width 7
                        Case{invalid, std::nullopt}, Case{std::string(100000, '9'), std::nullopt},
                        Case{"00000000000000000000007", std::nullopt}}) {
    EXPECT_EQ(BoardNumber(c.typed, 20), c.board) << c.typed.substr(0, 30);
  }
}

TEST_F(CallerFixture, TheCheckMarksTheCalledCardsAndNamesTheMissingOnes) {
  Open();
  RunToCall(12);
  const std::vector<std::int32_t> called = caller().calledCards();
  Press("callerCheckButton");
  EXPECT_TRUE(Shown("checkPanel"));
  for (std::size_t board = 0; board < 20; ++board) {
    check().checkBoardNumber->SetText(std::to_string(board + 1));
    Press("checkBoardButton");
    const CardIds& ids = *gm().sortedBoards[board]->ids;
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < 16; ++i) {
      const bool wasCalled = std::find(called.begin(), called.end(), ids[i]) != called.end();
      EXPECT_EQ(Shown("checkMarks[" + std::to_string(i) + "]"), wasCalled) << board << " " << i;
      if (!wasCalled) missing.push_back(verses().NameOf(ids[i]));
    }
    std::string names;
    for (const std::string& m : missing) names += (names.empty() ? "" : ", ") + m;
    const std::string expected = missing.size() == 1 ? "Falta 1: " + names
                                                     : "Faltan " + std::to_string(missing.size()) +
                                                           ": " + names;
    EXPECT_EQ(TextOf("checkVerdict"), expected) << board;
    EXPECT_EQ(TextOf("checkBoardTitle"), "Loteria " + std::to_string(board + 1));
  }
  // What is not a board says so and shows none.
  for (const std::string typed : {"0", "21", "siete", ""}) {
    check().checkBoardNumber->SetText(typed);
    Press("checkBoardButton");
    EXPECT_EQ(TextOf("checkVerdict"), "No hay tabla con ese número: van del 1 al 20") << typed;
    EXPECT_FALSE(Shown("checkBoard"));
  }
  // The round goes on after the check.
  Press("checkCloseButton");
  RunToCall(13);
}

TEST_F(CallerFixture, ABoardWithEveryCardCalledWinsTheCheckOnTheLastCard) {
  Open();
  for (int i = 0; i < 4; ++i) caller().Faster();
  const CardIds& board = *gm().sortedBoards[6]->ids;
  // Run until the board's last card has been called, and check then.
  auto complete = [&] {
    for (std::int32_t id : board) {
      const auto& c = caller().calledCards();
      if (std::find(c.begin(), c.end(), id) == c.end()) return false;
    }
    return true;
  };
  while (!complete()) RunToCall(Called() + 1);
  // The card just called is the board's last.
  EXPECT_NE(std::find(board.begin(), board.end(), caller().calledCards().back()), board.end());
  // A board that still misses a card first: a plain verdict, the board at its own size.
  std::size_t missing = 0;
  while (missing < gm().sortedBoards.size() &&
         std::all_of(gm().sortedBoards[missing]->ids->begin(), gm().sortedBoards[missing]->ids->end(),
                     [&](std::int32_t id) {
                       const auto& c = caller().calledCards();
                       return std::find(c.begin(), c.end(), id) != c.end();
                     })) {
    ++missing;
  }
  ASSERT_LT(missing, gm().sortedBoards.size());
  const std::string missingNumber = std::to_string(missing + 1);
  const std::size_t sounds = Sounds().size();
  Press("callerCheckButton");
  check().checkBoardNumber->SetText(missingNumber);
  Press("checkBoardButton");
  EXPECT_FALSE(Shown("checkWinPlate"));
  const platform::Rect plain = scene().Find("checkBoard")->WorldRect();
  const platform::Rect plainMark = scene().Find("checkMarks[15]")->WorldRect();
  EXPECT_EQ(Sounds().size(), sounds);
  // The winning board: a celebration.
  check().checkBoardNumber->SetText("7");
  Press("checkBoardButton");
  EXPECT_EQ(TextOf("checkVerdict"), "¡Lotería! Todas salieron");
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(Shown("checkMarks[" + std::to_string(i) + "]"));
  EXPECT_TRUE(Shown("checkWinPlate"));
  ASSERT_EQ(Sounds().size(), sounds + 1);
  EXPECT_EQ(Sounds().back().clip.key, scene::kFanfareKey);
  const platform::Rect large = scene().Find("checkBoard")->WorldRect();
  EXPECT_GT(large.w, plain.w * 1.1f) << "the board large";
  EXPECT_TRUE(Inside(scene().Find("checkMarks[15]")->WorldRect(), large)) << "its marks with it";
  EXPECT_FALSE(Overlap(large, scene().Find("checkCloseButton")->WorldRect()));
  // And back for the next board that misses a card.
  check().checkBoardNumber->SetText(missingNumber);
  Press("checkBoardButton");
  EXPECT_FALSE(Shown("checkWinPlate"));
  EXPECT_EQ(scene().Find("checkBoard")->WorldRect().w, plain.w);
  EXPECT_EQ(scene().Find("checkMarks[15]")->WorldRect().x, plainMark.x);
}

// A round played by pattern: the check judges every board on the round's pattern, names it and
// the cards of its nearest figure still missing, and lights that figure; the deck's end chooses
// the next round's pattern, and a quick round calls 30 cards.
TEST_F(CallerFixture, TheCheckJudgesByTheRoundsPatternAndOtraRondaPlaysTheNextOne) {
  PlayOptions& options = *scene().FindComponent<PlayOptions>("playOptions");
  options.Choose(rules::Number(rules::Pattern::kLine));
  Open();
  EXPECT_TRUE(Shown("callerPatternBanner"));
  EXPECT_EQ(TextOf("callerPatternBanner"), "Línea");
  RunToCall(20);
  EXPECT_FALSE(Shown("callerPatternBanner"));
  const std::vector<std::int32_t> called = caller().calledCards();
  Press("callerCheckButton");
  bool someWon = false, someNot = false;
  for (std::size_t board = 0; board < 20; ++board) {
    check().checkBoardNumber->SetText(std::to_string(board + 1));
    Press("checkBoardButton");
    const CardIds& ids = *gm().sortedBoards[board]->ids;
    const rules::Judgement j = rules::JudgeBoard(ids, called, rules::Pattern::kLine);
    std::string names;
    for (std::int32_t id : j.missing) names += (names.empty() ? "" : ", ") + verses().NameOf(id);
    const std::string expected =
        j.wins ? "¡Lotería! Línea: todas salieron"
               : "Línea: " + (j.missing.size() == 1
                                  ? "falta 1: "
                                  : "faltan " + std::to_string(j.missing.size()) + ": ") +
                     names;
    EXPECT_EQ(TextOf("checkVerdict"), expected) << board;
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(check().checkPatternCells[i]->enabled(), j.figure.Has(i)) << board << " " << i;
    }
    (j.wins ? someWon : someNot) = true;
  }
  EXPECT_TRUE(someWon && someNot) << "20 cards make a line on some boards and not on others";
  Press("checkCloseButton");

  // At the deck's end the next round is chosen: the corners, and a quick round.
  for (int i = 0; i < 4; ++i) caller().Faster();
  RunToCall(54);
  RunFor(caller().Interval() + 2 * dt);
  ASSERT_TRUE(Shown("callerDeckEnd"));
  Press("callerPatternChoice[" + std::to_string(rules::Number(rules::Pattern::kCorners)) + "]");
  options.SetQuickRound(true);
  Press("callerNewRoundButton");
  EXPECT_EQ(caller().round().pattern, rules::Pattern::kCorners);
  EXPECT_EQ(TextOf("callerCount"), "0 de 30");
  RunToCall(30);
  RunFor(caller().Interval() + 2 * dt);
  EXPECT_TRUE(Shown("callerDeckEnd"));
  EXPECT_EQ(Called(), 30u);
  // "Cambia cada ronda": each new round plays the rotation's next pattern.
  options.Choose(rules::kRotatingChoice);
  for (const rules::Pattern expected : rules::Rotation()) {
    Press("callerNewRoundButton");
    EXPECT_EQ(caller().round().pattern, expected);
    EXPECT_EQ(TextOf("callerPatternBanner"), rules::PatternName(expected));
  }
}

// Verses -------------------------------------------------------------------------------------

TEST(VersesTest, EveryCardHasAVerseOfItsOwnInTheCatalogue) {
  const scene::CatalogueData data = scene::LoadCatalogue(scene::AssetsDir() / "catalogue.json");
  std::set<std::string> distinct;
  for (const auto& card : data.cards) {
    EXPECT_FALSE(card.verse.empty()) << card.name;
    EXPECT_LE(card.verse.size(), 120u) << card.name;  // one or two short lines
    distinct.insert(card.verse);
  }
  EXPECT_EQ(distinct.size(), data.cards.size());
}

TEST(VersesTest, SpokenSecondsGrowWithTheWordsAndTheStopsAndAtALowerPitch) {
  EXPECT_LT(SpokenSeconds("El gallo", 1), SpokenSeconds("El gallo canta", 1));
  EXPECT_LT(SpokenSeconds("uno dos", 1), SpokenSeconds("uno, dos.", 1));
  EXPECT_GT(SpokenSeconds("El gallo", 0.9f), SpokenSeconds("El gallo", 1));
  // A faster pitch never makes it shorter: the estimate stays on the long side.
  EXPECT_FLOAT_EQ(SpokenSeconds("El gallo", 1.15f), SpokenSeconds("El gallo", 1));
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
    EXPECT_FLOAT_EQ(SpokenSeconds("El gallo", bad), SpokenSeconds("El gallo", 1)) << bad;
  }
  EXPECT_GT(SpokenSeconds("", 1), 0);
  EXPECT_TRUE(std::isfinite(SpokenSeconds(std::string(1 << 20, 'a'), 1)));
}

TEST_F(CallerFixture, WithVersesTheCallSaysTheVerseThenTheNameAndThePaceWaitsForIt) {
  Open();
  scene().FindComponent<platform::Toggle>("callerVersesToggle")->SetIsOn(true);
  EXPECT_TRUE(verses().on());
  EXPECT_TRUE(scene().FindComponent<platform::Toggle>("soloVersesToggle")->isOn());
  const double first = RunToCall(1);
  const std::int32_t id = caller().calledCards()[0];
  const std::string verse = catalogue.cards[static_cast<std::size_t>(id)].verse;
  const std::string name = catalogue.cards[static_cast<std::size_t>(id)].name;
  EXPECT_EQ(Sounds().back().clip.speech, verse + " " + name);
  EXPECT_EQ(TextOf("callerVerse"), verse);
  EXPECT_TRUE(Shown("callerVersePlate")) << "the verse on its plate";
  const double spoken = SpokenSeconds(verse + " " + name, Sounds().back().pitch);
  EXPECT_GT(spoken, 2);
  EXPECT_NEAR(RunToCall(2) - first, spoken + caller().Interval(), 2 * dt);
  // Off again: the name alone, and the pace from the call.
  scene().FindComponent<platform::Toggle>("soloVersesToggle")->SetIsOn(false);
  const double second = RunToCall(3);
  EXPECT_EQ(TextOf("callerVerse"), "");
  EXPECT_FALSE(Shown("callerVersePlate")) << "no empty plate";
  EXPECT_NEAR(RunToCall(4) - second, caller().Interval(), 2 * dt);
}

TEST_F(CallerFixture, ConVersosIsRememberedInThePreferences) {
  EXPECT_FALSE(verses().on());
  EXPECT_EQ(engine->prefs().GetString(VerseSetting::kPrefKey), "");
  scene().FindComponent<platform::Toggle>("soloVersesToggle")->SetIsOn(true);
  EXPECT_EQ(engine->prefs().GetString(VerseSetting::kPrefKey), "true");
  Load();  // a new run reads it back
  EXPECT_TRUE(verses().on());
  EXPECT_TRUE(scene().FindComponent<platform::Toggle>("callerVersesToggle")->isOn());
  // Anything but "true" is off.
  for (const char* stored : {"yes", "TRUE", "", "1"}) {
    engine->prefs().SetString(VerseSetting::kPrefKey, stored);
    Load();
    EXPECT_FALSE(verses().on()) << stored;
  }
}

TEST_F(CallerFixture, InSoloPlayTheVerseIsSaidAndTheCardStaysUpUntilItEnds) {
  // With verses off and on: the card is put away t × 0.5 after its showing, plus the verse.
  for (bool on : {false, true}) {
    Load();
    scene().FindComponent<platform::Toggle>("soloVersesToggle")->SetIsOn(on);
    gm().StartSinglePlayerGame();
    GamePlayAlone& game = *scene().FindComponent<GamePlayAlone>("gameManager");
    while (game.calledCards().empty()) Frame();
    const double shown = Now();
    const std::int32_t id = game.calledCards()[0];
    const auto& info = catalogue.cards[static_cast<std::size_t>(id)];
    const auto& played = scene().FindComponent<platform::AudioSource>("gameManager")->history();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back().clip.speech, on ? info.verse + " " + info.name : info.name);
    EXPECT_EQ(TextOf("cardVerse"), on ? info.verse : "");
    const double verse = on ? SpokenSeconds(info.verse + " " + info.name, played.back().pitch) : 0;
    auto& triggers = scene().FindComponent<platform::Animator>("cardPanel")->triggerLog();
    while (triggers.empty() || triggers.back() != "HideCard") Frame();
    EXPECT_NEAR(Now() - shown, game.timeBetweenCards * 0.5 + verse, 1.01 * dt) << on;
  }
}

// A sound that says every call lasts `seconds`, whatever its words, and writes down what it
// was asked.
struct TimedSound final : platform::AudioSink {
  float seconds = 1.75f;
  std::vector<platform::AudioSource::Played> asked;
  void PlayOneShot(const platform::AudioSource&, const platform::AudioClip&, float, float) override {}
  void PlayLoop(const platform::AudioSource&, const platform::AudioClip&, float, float) override {}
  void Stop(const platform::AudioSource&) override {}
  void StopAll() override {}
  void SetMuted(bool) override {}
  std::optional<float> ClipSeconds(const platform::AudioClip& clip, float pitch) override {
    asked.push_back({clip, pitch, true});
    return seconds;
  }
};

struct SoundedCaller : CallerFixture {
  TimedSound sound;
  void Sounded() { engine->audio = &sound; }
  void TearDown() override { engine.reset(); }  // before the sound it was given goes
};

TEST_F(SoundedCaller, WithASoundBothCallersWaitAsLongAsItSaysTheVerseLasts) {
  // The table's caller: the next call comes the sound's length and the interval after.
  Sounded();
  Open();
  scene().FindComponent<platform::Toggle>("callerVersesToggle")->SetIsOn(true);
  const double first = RunToCall(1);
  ASSERT_FALSE(sound.asked.empty());
  EXPECT_EQ(sound.asked.back().clip.speech, Sounds().back().clip.speech);
  EXPECT_FLOAT_EQ(sound.asked.back().pitch, Sounds().back().pitch);
  // Far from the words' reckoning, so that the wait below can only be the sound's.
  EXPECT_GT(SpokenSeconds(Sounds().back().clip.speech, Sounds().back().pitch) - sound.seconds, 0.5);
  EXPECT_NEAR(RunToCall(2) - first, sound.seconds + caller().Interval(), 2 * dt);

  // Solo play: the card stays up half the interval and the sound's length.
  Load();
  Sounded();
  sound.asked.clear();
  scene().FindComponent<platform::Toggle>("soloVersesToggle")->SetIsOn(true);
  gm().StartSinglePlayerGame();
  GamePlayAlone& game = *scene().FindComponent<GamePlayAlone>("gameManager");
  while (game.calledCards().empty()) Frame();
  const double shown = Now();
  const auto& played = scene().FindComponent<platform::AudioSource>("gameManager")->history();
  ASSERT_FALSE(played.empty());
  auto& triggers = scene().FindComponent<platform::Animator>("cardPanel")->triggerLog();
  while (triggers.empty() || triggers.back() != "HideCard") Frame();
  ASSERT_FALSE(sound.asked.empty());
  EXPECT_EQ(sound.asked.back().clip.speech, played.back().clip.speech);
  EXPECT_FLOAT_EQ(sound.asked.back().pitch, played.back().pitch);
  EXPECT_NEAR(Now() - shown, game.timeBetweenCards * 0.5 + sound.seconds, 1.01 * dt);
}

TEST_F(CallerFixture, TheSoloCountdownShowsThreeTwoOneOverTheBoardAndKeepsTheFirstCardAtThree) {
  GamePlayAlone& solo = *scene().FindComponent<GamePlayAlone>("gameManager");
  const double started = Now();
  gm().StartSinglePlayerGame();
  std::vector<std::string> seen;
  while (solo.calledCards().empty()) {
    if (Shown("countdownText") && (seen.empty() || seen.back() != TextOf("countdownText"))) {
      seen.push_back(TextOf("countdownText"));
    }
    Frame();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"}));
  // The first card comes on the first frame after 3 s, as before.
  EXPECT_GE(Now() - started, 3);
  EXPECT_LT(Now() - started, 3 + 1.01 * dt);
  Frame();
  EXPECT_FALSE(Shown("countdownText"));
}

}  // namespace

namespace {

// The caller screen's printing ---------------------------------------------------------------

TEST_F(CallerFixture, PrintingWritesIntoTheDocumentsFolderAndSaysWhere) {
  Open();
  Press("callerPrintButton");
  EXPECT_EQ(TextOf("callerPrintResult"), "Aquí no se puede imprimir");

  std::vector<std::filesystem::path> asked;
  std::string answer;
  engine->printBoards = [&](const std::filesystem::path& to) {
    asked.push_back(to);
    return answer;
  };
  const std::filesystem::path docs = dir.path() / "Documentos";
  ::setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
  Press("callerPrintButton");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], docs / TableCaller::kPrintFile);
  EXPECT_TRUE(std::filesystem::is_directory(docs));
  EXPECT_EQ(TextOf("callerPrintResult"), "Tablas para imprimir en " + asked[0].string());
  answer = "disco lleno";
  Press("callerPrintButton");
  EXPECT_EQ(TextOf("callerPrintResult"), "No se pudo imprimir: disco lleno");
  // A folder that is not a full path is not trusted: ~/Documents it is.
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  ::setenv("XDG_DOCUMENTS_DIR", "relative/docs", 1);
  ::setenv("HOME", dir.path().c_str(), 1);
  Press("callerPrintButton");
  EXPECT_EQ(asked.back(), dir.path() / "Documents" / TableCaller::kPrintFile);
  ::unsetenv("XDG_DOCUMENTS_DIR");
  ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace

namespace {

// Calls that come in the middle of others, or twice, or with nothing open: each ends cleanly.
TEST_F(CallerFixture, ReenteredTwiceOrOutOfTurnTheCallerRecordAndCheckStaySound) {
  Open();
  caller().Open();  // a second open starts a new round, with one countdown
  caller().NewRound();
  RunToCall(1);
  EXPECT_EQ(Pending(), 1u);

  // The record closed twice lets the caller go once; a close that reopens from its own
  // callback leaves it open and holding.
  int closed = 0;
  record().Open(caller().calledCards(), [&] { ++closed; });
  record().Close();
  record().Close();
  EXPECT_EQ(closed, 1);
  record().Open(caller().calledCards(), [&] {
    record().Open(caller().calledCards(), [&] { ++closed; });
  });
  record().Close();
  EXPECT_TRUE(record().open());
  record().Close();
  EXPECT_EQ(closed, 2);

  // A check with nothing opened ends that operation only, with a log line and no verdict.
  Press("callerRecordButton");
  Press("recordCloseButton");
  check().Close();
  const std::string before = TextOf("checkVerdict");
  check().checkBoardNumber->SetText("3");
  EXPECT_FALSE(platform::Guard("check", [&] { check().Check(); }));
  EXPECT_EQ(TextOf("checkVerdict"), before);
  // Pause, and the held/paused pair, in any order, never leaves two calls waiting.
  for (int i = 0; i < 5; ++i) {
    caller().PauseOrGoOn();
    caller().OpenRecord();
    caller().PauseOrGoOn();
    record().Close();
    caller().Faster();
  }
  EXPECT_LE(Pending(), 1u);
  const std::size_t n = Called();
  RunToCall(n + 2);
}

}  // namespace

namespace {


// The caller screen fills either shape of window: in each, every object lies on the canvas and
// no control, the name or the verse lies over the card.
TEST_F(CallerFixture, InEitherShapeEveryPartIsOnTheCanvasAndNothingCoversTheCard) {
  Open();
  struct Case {
    float aspect;
    float width, height;
  };
  for (const Case c : {Case{16.0f / 9, 1920, 1080}, Case{9.0f / 16, 1080, 1920},
                       Case{1.0f, 1080, 1920}, Case{4.0f / 3, 1920, 1080}}) {
    engine->viewAspect = c.aspect;
    Frame();
    EXPECT_EQ(scene().canvasWidth(), c.width) << c.aspect;
    EXPECT_EQ(scene().canvasHeight(), c.height) << c.aspect;
    const platform::Rect canvas{0, 0, c.width, c.height};
    const platform::Rect card = scene().Find("callerCardPanel")->WorldRect();
    for (const scene::CallerPlace& place : scene::CallerPlaces()) {
      const platform::Rect r = scene().Find(place.name)->WorldRect();
      EXPECT_TRUE(Inside(r, canvas)) << place.name << " at " << c.aspect;
      const bool overCard = place.name.find("Button") != std::string::npos ||
                            place.name == "callerCardName" || place.name == "callerVerse" ||
                            place.name.find("Toggle") != std::string::npos;
      if (overCard) {
        EXPECT_FALSE(Overlap(r, card)) << place.name << " at " << c.aspect;
      }
    }
    // A press lands where the button is drawn.
    const platform::Rect pause = scene().Find("callerPauseButton")->WorldRect();
    EXPECT_EQ(scene().HitTest(pause.CenterX(), pause.CenterY()), scene().Find("callerPauseButton"));
  }
  // Every other screen stands upright in a wide window: here, a solo game after the round.
  engine->viewAspect = 16.0f / 9;
  Press("callerExitButton");
  Press("callerEndButton");
  Frame();
  Frame();
  EXPECT_EQ(scene().canvasWidth(), Scene::kCanvasWidth);
}

}  // namespace

namespace {

// The game screen in either shape of window: its parts lie apart and on the canvas, the card
// panel is large and over no cell, every bean place is pressable where it is drawn, and the
// record stands upright over the wide screen.
TEST_F(CallerFixture, InEitherShapeTheGameScreensPartsLieApartAndTheCardCoversNoCell) {
  gm().StartSinglePlayerGame();
  while (scene().FindComponent<GamePlayAlone>("gameManager")->calledCards().empty()) Frame();
  auto rect = [&](const std::string& name) { return scene().Find(name)->WorldRect(); };
  const platform::Rect uprightPanel = rect("cardPanel");
  // Each of these stands clear of all the others (the hint lies under the Loteria button).
  const std::vector<std::string> parts = {"exitButton",       "boardTitlePlate", "backgroundBoard",
                                          "cardPanel",        "calledCardsStrip", "beansCounterTray",
                                          "loteriaButton",    "cardVerse"};
  struct Case {
    float aspect;
    float width, height;
    float boardWidth;  // at least
  };
  for (const Case c : {Case{9.0f / 16, 1080, 1920, 680}, Case{16.0f / 9, 1920, 1080, 560},
                       Case{1.0f, 1080, 1920, 680}}) {
    SCOPED_TRACE(c.aspect);
    engine->viewAspect = c.aspect;
    Frame();
    EXPECT_EQ(scene().canvasWidth(), c.width);
    const platform::Rect canvas{0, 0, c.width, c.height};
    const platform::Rect panel = rect("cardPanel");
    EXPECT_GE(panel.w * panel.h, 2 * 306 * 478) << "the called card is large";
    EXPECT_GE(rect("board").w, c.boardWidth);
    for (const scene::WidePlace& place : scene::GameScreenWidePlaces()) {
      EXPECT_TRUE(Inside(rect(place.name), canvas)) << place.name;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        EXPECT_FALSE(Overlap(rect(parts[i]), rect(parts[j]))) << parts[i] << " and " << parts[j];
      }
    }
    EXPECT_TRUE(Inside(rect("loteriaHint"), rect("loteriaButton")));
    EXPECT_TRUE(Inside(rect("card"), panel));
    EXPECT_TRUE(Inside(rect("board"), rect("backgroundBoard")));
    EXPECT_TRUE(Inside(rect("calledCardsButton"), rect("calledCardsStrip")));
    for (int i = 0; i < 16; ++i) {
      const std::string name = "beansToggles[" + std::to_string(i) + "]";
      const platform::Rect cell = rect(name);
      EXPECT_FALSE(Overlap(cell, panel)) << name;
      EXPECT_TRUE(Inside(cell, rect("board"))) << name;
      EXPECT_EQ(scene().HitTest(cell.CenterX(), cell.CenterY()), scene().Find(name)) << name;
      const std::string bean = "beansCounter[" + std::to_string(i) + "]";
      EXPECT_TRUE(Inside(rect(bean), rect("beansCounterTray"))) << bean;
    }
    for (int i = 0; i < 4; ++i) {
      const std::string name = "calledCards[" + std::to_string(i) + "]";
      EXPECT_TRUE(Inside(rect(name), rect("calledCardsStrip"))) << name;
    }
  }
  // The record from the strip turns with the game, every place of it on the wide canvas;
  // closed, the game is wide still.
  engine->viewAspect = 16.0f / 9;
  Frame();
  Press("calledCardsButton");
  Frame();
  EXPECT_EQ(scene().canvasWidth(), 1920);
  const platform::Rect wide{0, 0, 1920, 1080};
  for (const scene::WidePlace& place : scene::RecordWidePlaces()) {
    EXPECT_TRUE(Inside(rect(place.name), wide)) << place.name;
  }
  EXPECT_TRUE(Inside(rect("recordOrder[0]"), rect("recordOrderView")));
  Press("recordCloseButton");
  Frame();
  EXPECT_EQ(scene().canvasWidth(), 1920);
  // Back to an upright window: the builder's own places again.
  engine->viewAspect = 9.0f / 16;
  Frame();
  EXPECT_EQ(scene().canvasWidth(), Scene::kCanvasWidth);
  const platform::Rect upright = rect("cardPanel");
  EXPECT_EQ(upright.x, uprightPanel.x);
  EXPECT_EQ(upright.h, uprightPanel.h);
}

}  // namespace

namespace {

// In a group game the strip opens the same record on the group's calls, and holds nothing: a
// card that arrives while it is open is shown, put away and recorded as ever.
TEST_F(CallerFixture, InAGroupGameTheStripOpensTheRecordAndHoldsNothing) {
  auto& friends = *scene().FindComponent<GamePlayFriends>("gameManager");
  scene().Find("gameplayUI")->SetActive(true);
  friends.timeBetweenCards = 4;
  friends.StartGame();
  ToFrom play;
  play.playedCards = {3};
  friends.ShowCard(play);
  RunFor(0.5);
  Press("calledCardsButton");
  EXPECT_TRUE(record().open());
  EXPECT_EQ(TextOf("recordCount"), "1 de 54");
  EXPECT_FALSE(Shown("recordWaits")) << "nothing waits in a group game";
  const auto& triggers = scene().FindComponent<platform::Animator>("cardPanel")->triggerLog();
  play.playedCards = {3, 9};
  friends.ShowCard(play);
  Frame();
  EXPECT_EQ(TextOf("recordCount"), "2 de 54");
  EXPECT_EQ(record().recordOrder[1]->sprite().key, scene::CardKey(9));
  // Shown and put away after half the interval, as with no record open: nothing holds it.
  RunFor(2.1);
  EXPECT_EQ(std::count(triggers.begin(), triggers.end(), "ShowCard"), 2);
  EXPECT_EQ(std::count(triggers.begin(), triggers.end(), "HideCard"), 2);
  Press("recordCloseButton");
  EXPECT_FALSE(record().open());
}

}  // namespace

namespace {

// Stored choices that are not ours (a hand-edited or damaged preferences file) play the full
// board, or the rotation from its start; nothing else changes.
TEST_F(CallerFixture, StoredChoicesThatAreNotOursPlayTheFullBoard) {
  struct Case {
    const char* value;
    std::int32_t choice;
  } cases[] = {{"nan", 0},    {"inf", 0},   {"-1", 0},        {"7", 0},
               {"1e400", 0},  {"2.5", 2},   {"\xff\xfe", 0},  {"99999999999999999999", 0},
               {"6", rules::kRotatingChoice}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    {
      std::ofstream prefs(dir.path() / "prefs.json", std::ios::trunc);
      prefs << nlohmann::json{{"pattern", c.value}, {"patternRound", c.value}, {"hint", c.value}}
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    engine.reset();
    Load();
    PlayOptions& options = *scene().FindComponent<PlayOptions>("playOptions");
    EXPECT_EQ(options.choice(), c.choice);
    EXPECT_FALSE(options.hint());
    const GameOptions game = options.TakeGame();
    EXPECT_EQ(game.pattern, rules::PatternOfRound(c.choice, 0));
  }
}

}  // namespace
