// The shell controller on the real scene, with recording stand-ins for the game controllers and
// the network component, on a simulated clock.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "group/GamePlayFriends.h"
#include "group/Lobby.h"
#include "net/Discovery.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/network.h"
#include "scene/SceneBuilder.h"
#include "shell/ElementoGiratorio.h"
#include "shell/GameManager.h"
#include "solo/GamePlayAlone.h"
#include "test_support.h"

// Reads GameManager's non-public members for the tests. It stands outside the unnamed namespace
// below because a type declared in there would be a different one from the global GameManagerPeer
// that a class can name as its friend.
struct GameManagerPeer {
  static bool isMultiplayer(const GameManager& gm) { return gm.isMultiplayer; }
  static GameState oldState(const GameManager& gm) { return gm.oldState; }
  static platform::AudioSource* sfx(const GameManager& gm) { return gm.sfx.get(); }
};

namespace {

using platform::Engine;
using platform::Scene;

// Every call the stand-ins see, in order, with the game time.
struct CallLog {
  // One line per controller call, and one for RegisterServerAsClient. Scans stay out of it, so a
  // test can compare the whole list without counting how often the room list looked for servers.
  std::vector<std::string> calls;
  // Game time of each scan, in seconds.
  std::vector<double> scans;
};

// Notes each call in place of the solo controller's work and never calls the base class, so no
// round runs. It holds the log by reference, so the log has to outlive the scene that owns this
// component.
class RecordingSolo : public GamePlayAlone {
 public:
  explicit RecordingSolo(CallLog& log, std::string who) : log_(log), who_(std::move(who)) {}
  void SetBoard(std::int32_t boardID) override {
    log_.calls.push_back(who_ + " SetBoard " + std::to_string(boardID));
  }
  // Reads the inherited timeBetweenCards at the moment of the call, so the noted text also shows
  // that the shell set the interval before starting. Two decimals make 2.5 read as "2.50 s".
  void StartGame() override {
    char text[64];
    std::snprintf(text, sizeof text, " StartGame every %.2f s", timeBetweenCards);
    log_.calls.push_back(who_ + text);
  }
  void CheckLoteria() override { log_.calls.push_back(who_ + " CheckLoteria"); }

 private:
  CallLog& log_;
  std::string who_;
};

// The group counterpart of RecordingSolo. One object serves as both the shell's playWithFriends
// and the lobby's game, so calls from either side end in the same log.
class RecordingFriends : public GamePlayFriends {
 public:
  explicit RecordingFriends(CallLog& log) : log_(log) {}
  void SetBoard(std::int32_t) override { log_.calls.push_back("friends SetBoard"); }
  void StartGame() override { log_.calls.push_back("friends StartGame"); }
  void CheckLoteria() override { log_.calls.push_back("friends CheckLoteria"); }

 private:
  CallLog& log_;
};

// Stands in for the network component: a scan leaves its game time and sends nothing, so a test
// can check when the lobby asked for one.
class RecordingDiscovery : public Discovery {
 public:
  explicit RecordingDiscovery(CallLog& log) : log_(log) {}
  void DiscoverServers() override { log_.scans.push_back(time().time()); }
  void RegisterServerAsClient() override { log_.calls.push_back("RegisterServerAsClient"); }

 private:
  CallLog& log_;
};

// The real scene with the stand-ins wired into the shell in place of the controllers.
struct ShellFixture : ::testing::Test {
  // Declared before the engine and so destroyed after it. The folder also outlives an
  // engine.reset() within a test, which is how a second Boot finds the preferences the first one
  // left.
  testing_support::TempDir dir;
  scene::CatalogueData catalogue = scene::LoadCatalogue(scene::AssetsDir() / "catalogue.json");
  CallLog log;
  std::unique_ptr<Engine> engine;
  // These pointers are filled while the scene is built. They point into that scene, so after an
  // engine.reset() they must not be used until Boot has set them again.
  RecordingSolo* solo = nullptr;
  RecordingFriends* friends = nullptr;
  Lobby* lobby = nullptr;  // the scene's own, with the stand-ins for its controller and network

  void SetUp() override { Boot(); }

  // Builds an engine on the test's preferences file and loads the scene. SetUp calls it once; a
  // test that wants a new process resets the engine, changes the file if need be, and calls it
  // again. The fixed seed 11 makes the shuffles repeatable.
  void Boot() {
    engine = std::make_unique<Engine>(
        [this](Scene& s) {
          scene::BuildLoteriaScene(s, catalogue);
          GameManager* gm = s.FindComponent<GameManager>("gameManager");
          solo = s.Create("soloStandIn", nullptr)->AddComponent<RecordingSolo>(log, "solo");
          friends = s.Create("friendsStandIn", nullptr)->AddComponent<RecordingFriends>(log);
          gm->playAlone = solo;
          gm->playWithFriends = friends;
          lobby = s.FindComponent<Lobby>("gameManager");
          lobby->game = friends;
          lobby->discovery = s.Create("discoveryStandIn", nullptr)->AddComponent<RecordingDiscovery>(log);
        },
        std::make_unique<platform::PrefStore>(dir.path() / "prefs.json"),
        std::make_unique<platform::SharedRandom>(11));
    engine->SetNetwork(std::make_shared<platform::MemoryNetwork>());
    engine->pinnedAddress = "127.0.0.1";
    // Loading comes last, so that the network and the pinned address are already in place when the
    // scene's components come up.
    engine->LoadScene();
  }

  // Looks the manager up on each call instead of keeping a pointer, so that a test goes on with
  // the new manager after RestartGame has loaded a new scene.
  GameManager& gm() { return *GameManager::instance; }
  Scene& scene() { return engine->scene(); }
  platform::GameObject* Object(const char* name) { return scene().Find(name); }
  // Steps of 0.02 s, so 50 frames make one second. State entry actions run inside a frame, which
  // is why tests call this between setting a state and checking its effect.
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine->Frame(0.02);
  }
  // A copy of the triggers noted so far, so one taken before an operation can be compared with one
  // taken after it.
  std::vector<std::string> Triggers() { return gm().uiAnimator->triggerLog(); }
  std::vector<int> DeckOrder() {
    std::vector<int> ids;
    for (const auto& c : gm().cards) ids.push_back(c->id);
    return ids;
  }
};

// No frame has run yet, so this is what loading alone leaves behind. The old state starts as
// ENDGAME, different from MAIN_MENU, and that difference makes the first frame run the main menu's
// entry action.
TEST_F(ShellFixture, StartKeepsTheScreenAwakeFindsSfxAndSetsMainMenu) {
  EXPECT_EQ(engine->screen().sleepTimeout, platform::ScreenSettings::kNeverSleep);
  EXPECT_EQ(GameManagerPeer::sfx(gm()), Object("gameManager")->GetComponent<platform::AudioSource>());
  EXPECT_EQ(gm().currentState, GameState::MAIN_MENU);
  EXPECT_EQ(GameManagerPeer::oldState(gm()), GameState::ENDGAME);
  EXPECT_EQ(gm().sortedCards.size(), 54u);
}

TEST_F(ShellFixture, TheFirstFrameRunsTheMainMenuEntryActionExactlyOnce) {
  // Hidden by hand, so that seeing it again proves the entry action ran. Hiding it a second time
  // shows that later frames, with old and current state equal, leave it alone.
  platform::GameObject* field = Object("nameInputField");
  field->SetActive(false);
  Frames();
  EXPECT_TRUE(field->activeSelf()) << "MAIN_MENU's entry action shows the name field";
  EXPECT_EQ(GameManagerPeer::oldState(gm()), GameState::MAIN_MENU);
  field->SetActive(false);
  Frames(10);
  EXPECT_FALSE(field->activeSelf()) << "the entry action ran again";
}

// The shell compares the current state with the old one once per frame. MP_JOIN_ROOM is set and
// left between two comparisons, so the frame sees MAIN_MENU on both sides and starts no scan.
TEST_F(ShellFixture, SettingAStateRunsNothingUntilTheNextFrameAndALeftAndReenteredStateNothing) {
  Frames();
  gm().currentState = GameState::MP_JOIN_ROOM;
  EXPECT_TRUE(log.scans.empty());
  gm().currentState = GameState::MAIN_MENU;  // left and entered again between two frames
  Frames();
  EXPECT_TRUE(log.scans.empty());
  EXPECT_TRUE(Object("nameInputField")->activeSelf());
}

TEST_F(ShellFixture, TheRoomListScansAtOnceThenEveryDiscoveryTimeAndOnlyThere) {
  Frames();
  gm().ShowWithFriendsMode();
  Frames();  // t = 0.04: entry action
  ASSERT_EQ(log.scans.size(), 1u);
  EXPECT_NEAR(log.scans[0], 0.04, 1e-9);
  EXPECT_FALSE(Object("nameInputField")->activeSelf());
  while (engine->clock().time() < 10.2) Frames();
  // The loop stops at about 10.2 s, after the scans at 0.04, 5.04 and 10.04 s and well before the
  // next one, due near 15.04 s.
  ASSERT_EQ(log.scans.size(), 3u);
  EXPECT_NEAR(log.scans[1], 5.04, 1e-9) << "the first frame at least 5 s after the last scan";
  EXPECT_NEAR(log.scans[2], 10.04, 1e-9);

  // The create-room screen scans nothing; coming back cleans the list and scans at once.
  scene().FindComponent<platform::Text>("roomName[0]")->SetText("Sala de Ana");
  // The row is filled in by hand, as if a room had been found, so that the checks after coming
  // back can tell a cleaned list from one that was never used.
  Object("roomJoinButton[0]")->SetActive(true);
  gm().ShowCreateRoom();
  while (engine->clock().time() < 20) Frames();
  // At 20 s the scan due near 15.04 s has been passed over, so leaving the list does stop the
  // timer.
  EXPECT_EQ(log.scans.size(), 3u);
  gm().HideCreateRoom();
  Frames();
  EXPECT_EQ(log.scans.size(), 4u);
  EXPECT_EQ(scene().FindComponent<platform::Text>("roomName[0]")->text(), "");
  EXPECT_FALSE(Object("roomJoinButton[0]")->activeSelf());

  gm().HideWithFriendsMode();
  while (engine->clock().time() < 40) Frames();
  EXPECT_EQ(log.scans.size(), 4u);
  EXPECT_TRUE(Object("nameInputField")->activeSelf()) << "MAIN_MENU shows the name field again";
}

// Intervals that no game clock reaches. Entering the list still scans at once, and 30 frames of
// one second each must bring no second scan, even where the interval is infinite or the largest
// float.
TEST_F(ShellFixture, AnEndlessOrHugeDiscoveryTimeScansOnceOnEntryOnly) {
  for (float discoveryTime : {std::numeric_limits<float>::infinity(), 1e13f,
                              std::numeric_limits<float>::max()}) {
    log.scans.clear();
    lobby->discoveryTime = discoveryTime;
    gm().ShowWithFriendsMode();
    for (int i = 0; i < 30; ++i) engine->Frame(1);
    EXPECT_EQ(log.scans.size(), 1u) << discoveryTime;
    gm().HideWithFriendsMode();
    // This frame lets the shell take note of MAIN_MENU. Without it the next round would set
    // MP_JOIN_ROOM again before any comparison, and its entry action, with the scan it starts,
    // would not run.
    Frames();
  }
}

TEST_F(ShellFixture, TheGoOnButtonIsUsableExactlyWhenTheNameIsNotBlank) {
  struct Case {
    const char* name;
    bool usable;
  };
  // The blank names include the no-break and the ideographic space. Of the broken ones, 85 and A0
  // would be white space if read as Latin-1, C0 A0 would give a plain space in a decoder that
  // accepts overlong forms, and E3 80 is an ideographic space cut short.
  const Case cases[] = {{"", false},          {"   ", false},    {"\t\n", false},
                        {"\u00a0\u3000", false}, {"a", true},   {"  Ana ", true},
                        {"José", true},
                        // Broken bytes are not white space, whatever they would decode to.
                        {"\x85", true}, {"\xA0", true}, {"\xC0\xA0", true}, {"\xE3\x80", true}};
  auto* field = scene().FindComponent<platform::InputField>("nameInputField");
  auto* button = scene().FindComponent<platform::Button>("playButton");
  for (const Case& c : cases) {
    field->SetText(c.name);
    Frames();
    EXPECT_EQ(button->interactable(), c.usable) << "'" << c.name << "'";
  }
}

// A blank name shows the error, leaves the field open for typing and fires no trigger, so the menu
// stays where it is. A good name clears the error, locks the field and reaches the network
// component as the client's name.
TEST_F(ShellFixture, GoingOnWithABlankNameShowsTheErrorAndChangesNothingElse) {
  Frames();
  auto* field = scene().FindComponent<platform::InputField>("nameInputField");
  field->SetText("   ");
  const auto triggersBefore = Triggers();
  gm().ShowSelectPlayMode();
  EXPECT_TRUE(Object("errorName")->activeSelf());
  EXPECT_TRUE(field->interactable());
  EXPECT_EQ(Triggers(), triggersBefore);

  field->SetText("Ana");
  gm().ShowSelectPlayMode();
  EXPECT_FALSE(Object("errorName")->activeSelf());
  EXPECT_FALSE(field->interactable());
  EXPECT_EQ(lobby->discovery->clientName, "Ana");
  EXPECT_EQ(Triggers().back(), "ShowSelectPlayMode");
}

TEST_F(ShellFixture, MenuOperationsFireTheirTriggersAndSetTheirStates) {
  using Op = void (GameManager::*)();
  struct Case {
    Op op;
    std::vector<std::string> triggers;
    GameState state;
  };
  // The cases run in this order on one shell, each starting from the state the last one left.
  // HideInstructions has to reset both page triggers before firing its own, and the log shows the
  // order because resets are noted in it too.
  const Case cases[] = {
      {&GameManager::ShowInstructions, {"ShowInstructions"}, GameState::MAIN_MENU},
      {&GameManager::NextInstructions, {"NextInstructions"}, GameState::MAIN_MENU},
      {&GameManager::PreviousInstructions, {"PreviousInstructions"}, GameState::MAIN_MENU},
      {&GameManager::HideInstructions,
       {"reset:NextInstructions", "reset:PreviousInstructions", "HideInstructions"},
       GameState::MAIN_MENU},
      {&GameManager::HideSelectPlayMode, {"HideSelectPlayMode"}, GameState::MAIN_MENU},
      {&GameManager::ShowSingleMode, {"ShowSingleMode"}, GameState::GAMEPLAY},
      {&GameManager::HideSingleMode, {"HideSingleMode"}, GameState::MAIN_MENU},
      {&GameManager::ShowWithFriendsMode, {"ShowMultiplayerMode"}, GameState::MP_JOIN_ROOM},
      {&GameManager::ShowCreateRoom, {"ShowCreateRoom"}, GameState::MP_CREATE_ROOM},
      {&GameManager::HideCreateRoom, {"HideCreateRoom"}, GameState::MP_JOIN_ROOM},
      {&GameManager::HideWithFriendsMode, {"HideMultiplayerMode"}, GameState::MAIN_MENU},
  };
  for (const Case& c : cases) {
    // The log keeps growing over the cases, so each one compares just the entries added after this
    // count.
    const std::size_t before = Triggers().size();
    (gm().*c.op)();
    const auto all = Triggers();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
              c.triggers);
    EXPECT_EQ(gm().currentState, c.state) << c.triggers.back();
    Frames();
  }
}

TEST_F(ShellFixture, ThePlayerNameIsStoredAndComesBackAfterAReloadAndANewProcess) {
  Frames();
  scene().FindComponent<platform::InputField>("nameInputField")->SetText("  José ");
  EXPECT_EQ(gm().playerName, "  José ");
  // A second store on the same file sees what has reached the disk, not what the engine holds in
  // memory. The name is there without a frame having run, its outer spaces kept.
  EXPECT_EQ(platform::PrefStore(dir.path() / "prefs.json").GetString("name"), "  José ");

  const auto generation = engine->sceneGeneration();
  // The new scene is looked at after a frame, not straight after this call. The name then comes
  // from the preferences, since the old input field is gone.
  gm().RestartGame();
  Frames();
  EXPECT_EQ(engine->sceneGeneration(), generation + 1);
  EXPECT_EQ(gm().playerName, "  José ");
  EXPECT_EQ(scene().FindComponent<platform::InputField>("nameInputField")->text(), "  José ");

  engine.reset();
  Boot();  // a new engine on the same file, as a new process would be
  EXPECT_EQ(scene().FindComponent<platform::InputField>("nameInputField")->text(), "  José ");
}

TEST_F(ShellFixture, AStoredNameLongerThanTheFieldHoldsComesBackCutAndIsStoredSo) {
  // What is stored is what the field shows: one Backspace later loses one letter, not five.
  engine.reset();
  // Written while no engine exists, so the next Boot is the first to read it. The cut counts
  // characters, not bytes: "María Guadalupe " is 16 characters but 17 bytes, because í takes two.
  platform::PrefStore(dir.path() / "prefs.json").SetString("name", "María Guadalupe de la Luz");
  Boot();
  const std::string held = "María Guadalupe ";  // the field's 16 characters
  EXPECT_EQ(gm().playerName, held);
  EXPECT_EQ(scene().FindComponent<platform::InputField>("nameInputField")->text(), held);
  EXPECT_EQ(platform::PrefStore(dir.path() / "prefs.json").GetString("name"), held);
}

TEST_F(ShellFixture, AHostileNameIsStoredAsTheSixteenCharactersTheFieldShows) {
  Frames();
  auto* field = scene().FindComponent<platform::InputField>("nameInputField");
  // A stray byte counts as one character and is replaced by U+FFFD, three bytes long. The 16
  // characters kept are therefore A and 15 replacements, 46 bytes in all, which fits the file size
  // limit checked at the end.
  field->SetText("A" + std::string(1'000'000, '\x80'));  // stray bytes, one character each
  std::string shown = "A";
  for (int i = 0; i < 15; ++i) shown += "\xEF\xBF\xBD";
  EXPECT_EQ(field->text(), shown);
  EXPECT_EQ(platform::PrefStore(dir.path() / "prefs.json").GetString("name"), shown);
  EXPECT_LT(std::filesystem::file_size(dir.path() / "prefs.json"), 200u);
}

TEST_F(ShellFixture, AStoredNameWithControlCharactersComesBackWithThemReplaced) {
  engine.reset();
  // The length 6 is given because the text holds a zero byte, at which a plain C string would end
  // after "Jo". Each control character turns into one question mark, so the name keeps its length.
  platform::PrefStore(dir.path() / "prefs.json").SetString("name", std::string("Jo\0s\n\x1b", 6));
  Boot();
  EXPECT_EQ(gm().playerName, "Jo?s??");
  EXPECT_EQ(scene().FindComponent<platform::InputField>("nameInputField")->text(), "Jo?s??");
}

TEST_F(ShellFixture, ACorruptPrefsFileStartsWithTheScenesEmptyNameAndALogLine) {
  const std::string contents[] = {
      "{\"name\": ",
      // Parses, but writing it back (every start writes the name) would overflow the stack.
      "{\"name\":\"Ana\",\"x\":" + std::string(200000, '[') + std::string(200000, ']') + "}",
  };
  for (const std::string& text : contents) {
    engine.reset();
    // Removes the file a previous case may have left under this name, so that each text meets the
    // same starting conditions.
    std::filesystem::remove(dir.path() / "prefs.json.corrupt");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before Boot reads it. The capture has to exist before Boot too, since the log line is
    // written during the start.
    std::ofstream(dir.path() / "prefs.json") << text;
    platform::log::Capture capture;
    Boot();
    EXPECT_TRUE(capture.Contains("corrupt"));
    EXPECT_EQ(gm().playerName, "");
    EXPECT_EQ(scene().FindComponent<platform::InputField>("nameInputField")->text(), "");
    Frames();
    EXPECT_EQ(gm().currentState, GameState::MAIN_MENU);
  }
}

TEST_F(ShellFixture, SetDifficultyTakesTheFloorWithoutARangeTest) {
  struct Case {
    float value;
    int level;
  };
  // The negative value tells floor from truncation: -0.5 gives -1, where cutting off the fraction
  // would give 0. The last case shows that 7 is stored although no such level has settings.
  const Case cases[] = {{-0.5f, -1}, {0.99f, 0}, {1.7f, 1}, {2.0f, 2}, {7.5f, 7}};
  for (const Case& c : cases) {
    gm().SetDifficulty(c.value);
    EXPECT_EQ(static_cast<int>(gm().difficulty), c.level) << c.value;
  }
  // A value no level can hold ends the operation and leaves the difficulty alone.
  EXPECT_THROW(gm().SetDifficulty(1e12f), platform::Fault);
  EXPECT_THROW(gm().SetDifficulty(std::nanf("")), platform::Fault);
  // Still the 7 of the last case above, so both faults came before anything was stored.
  EXPECT_EQ(static_cast<int>(gm().difficulty), 7);
}

// Each level sets the time between cards and the pitch of the effects, from 6 s at 0.9 to 2.5 s at
// 1.15. The board must be set before the game starts, and the exact list of calls checks that
// order.
TEST_F(ShellFixture, ASoloGameStartsWithTheDifficultysIntervalAndPitch) {
  struct Case {
    float slider;
    float pitch;
    const char* startCall;
  };
  const Case cases[] = {
      {0, 0.9f, "solo StartGame every 6.00 s"},
      {1, 1.0f, "solo StartGame every 4.00 s"},
      {2, 1.15f, "solo StartGame every 2.50 s"},
  };
  platform::AudioSource* sfx = GameManagerPeer::sfx(gm());
  for (const Case& c : cases) {
    log.calls.clear();
    gm().SetDifficulty(c.slider);
    gm().StartSinglePlayerGame();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"solo SetBoard 0", c.startCall}));
    EXPECT_FLOAT_EQ(sfx->pitch(), c.pitch);
    EXPECT_TRUE(Object("gameplayUI")->activeSelf());
    EXPECT_EQ(gm().currentState, GameState::MAIN_MENU) << "the start changes no state";
  }
}

TEST_F(ShellFixture, ADifficultyOutsideTheTableLeavesPitchAndIntervalAsTheyWere) {
  // Level 2 leaves 2.5 s and pitch 1.15 behind. The levels tried next, -1 and 3, lie just outside
  // either end of the table, so each start must go on with these values.
  gm().SetDifficulty(2);
  gm().StartSinglePlayerGame();
  log.calls.clear();
  gm().SetDifficulty(-0.5f);
  gm().StartSinglePlayerGame();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"solo SetBoard 0", "solo StartGame every 2.50 s"}));
  EXPECT_FLOAT_EQ(GameManagerPeer::sfx(gm())->pitch(), 1.15f);
  gm().SetDifficulty(3);
  gm().StartSinglePlayerGame();
  EXPECT_EQ(log.calls.back(), "solo StartGame every 2.50 s");
}

// The choice between solo and group is remembered apart from the current state: it starts as solo,
// entering the friends' mode changes it, and going back to the menu does not undo it.
TEST_F(ShellFixture, TheClaimGoesToTheControllerOfTheLastModeChosen) {
  gm().CheckLoteriaButton();
  gm().ShowWithFriendsMode();
  gm().HideWithFriendsMode();  // still a group game until solo is chosen
  gm().CheckLoteriaButton();
  gm().ShowSingleMode();
  gm().CheckLoteriaButton();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"solo CheckLoteria", "friends CheckLoteria",
                                                 "solo CheckLoteria"}));
}

// Closing the instructions starts a routine of three seconds, and opening them again does not
// cancel it. Closed at 0.02 s and reopened at 1.02 s, the text still comes back at 3.02 s.
TEST_F(ShellFixture, TheNameTextComesBackThreeSecondsAfterClosingEvenOverReopenedInstructions) {
  Frames();
  platform::GameObject* display = Object("nameInputField.text");
  gm().ShowInstructions();
  EXPECT_FALSE(display->activeSelf());
  gm().HideInstructions();
  const double closedAt = engine->clock().time();
  Frames(50);  // 1 s
  gm().ShowInstructions();
  EXPECT_FALSE(display->activeSelf());
  // The small margin takes up the rounding of many added steps of 0.02 s, which could otherwise
  // cost one frame too many.
  while (engine->clock().time() < closedAt + 3 - 1e-9) {
    EXPECT_FALSE(display->activeSelf()) << "at " << engine->clock().time();
    Frames();
  }
  EXPECT_TRUE(display->activeSelf()) << "the first routine still ran";
}

TEST_F(ShellFixture, StateEntriesSetTheSlidersAndTheWaitRoomButton) {
  Frames();
  gm().SetDifficulty(2);
  gm().ShowSingleMode();
  Frames();
  EXPECT_EQ(scene().FindComponent<platform::Slider>("singlePlayerSlider")->value(), 2);
  // Difficulty and state are written directly here, so nothing but the entry action of
  // MP_CREATE_ROOM can have moved the slider to 0.
  gm().difficulty = Difficulty::EASY;
  gm().currentState = GameState::MP_CREATE_ROOM;
  Frames();
  EXPECT_EQ(scene().FindComponent<platform::Slider>("multiPlayerSlider")->value(), 0);

  // The wait room's button is a plain one like every other, its caption saying what it does.
  auto* picture = scene().FindComponent<platform::Button>("waitRoomButton")->image();
  auto* caption = scene().FindComponent<platform::Text>("waitRoomButton.label");
  gm().currentState = GameState::MP_HOST_WAIT_ROOM;
  Frames();
  EXPECT_TRUE(picture->sprite().empty());
  EXPECT_EQ(caption->text(), "Comenzar");
  // Entering the host's wait room registers the host as a client of its own server. The exact list
  // also shows that it happened once and that no game was started.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"RegisterServerAsClient"}));
  gm().currentState = GameState::MP_CLIENT_WAIT_ROOM;
  Frames();
  EXPECT_TRUE(picture->sprite().empty());
  EXPECT_EQ(caption->text(), "Estoy listo");
}

// The room name follows the rule of the player's name: one made of a space counts as none, and the
// button follows the text at the next frame.
TEST_F(ShellFixture, TheCreateButtonIsUsableExactlyWhenTheRoomHasAName) {
  gm().ShowCreateRoom();
  Frames();
  auto* create = scene().FindComponent<platform::Button>("createRoomButton");
  EXPECT_FALSE(create->interactable());
  lobby->newRoomName->SetText("Sala");
  Frames();
  EXPECT_TRUE(create->interactable());
  lobby->newRoomName->SetText(" ");
  Frames();
  EXPECT_FALSE(create->interactable());
}

TEST_F(ShellFixture, RestartFromTheEndOfAGameGivesAFreshMainMenuAndANewShuffle) {
  Frames();
  scene().FindComponent<platform::InputField>("nameInputField")->SetText("Luz");
  // The engine's random source outlives the scene, so the second shuffle goes on drawing from
  // where the first one stopped. That gives another order, and the fixed seed makes the comparison
  // come out alike on every run.
  const auto firstOrder = DeckOrder();
  gm().currentState = GameState::ENDGAME;
  Frames();
  gm().RestartGame();
  Frames();
  EXPECT_EQ(gm().currentState, GameState::MAIN_MENU);
  // ENDGAME here is the value a new scene starts with, not a trace of the game that ended. It lets
  // the next frame run the main menu's entry action again.
  EXPECT_EQ(GameManagerPeer::oldState(gm()), GameState::ENDGAME) << "the first frame is yet to come";
  EXPECT_FALSE(GameManagerPeer::isMultiplayer(gm()));
  EXPECT_NE(DeckOrder(), firstOrder);
  EXPECT_EQ(scene().FindComponent<platform::InputField>("nameInputField")->text(), "Luz");
}

TEST_F(ShellFixture, AMissingSceneReferenceEndsOnlyThatOperation) {
  platform::log::Capture capture;
  gm().playAlone = nullptr;
  // Goes through the button, as a player would: the fault is logged there and the shell runs on.
  // Called directly, a shell operation lets its fault out to the caller, as the SetDifficulty test
  // expects.
  scene().FindComponent<platform::Button>("startSoloButton")->Click();  // bound to the start
  EXPECT_TRUE(capture.Contains("missing reference: playAlone"));
  Frames();
  EXPECT_EQ(gm().currentState, GameState::MAIN_MENU);
}

TEST(ElementoGiratorioTest, SpinsAtItsRateInFixedStepsAndClearsOtherAxes) {
  struct Case {
    float speed;
    int steps;
    float angle;  // turned so far
    float shown;  // the picture's angle, in whole steps of 1.5 degrees
  };
  // At 90 degrees a second one step of 0.02 s turns 1.8 degrees, shown as 1.5. At -45 it turns
  // -0.9, which is nearer to -1.5 than to 0, so the shown angle is rounded and not cut off.
  const Case cases[] = {{90, 1, 1.8f, 1.5f}, {90, 50, 90, 90}, {-45, 100, -90, -90},
                        {-45, 1, -0.9f, -1.5f}, {0, 10, 0, 0}};
  for (const Case& c : cases) {
    ElementoGiratorio* spin = nullptr;
    Engine engine(
        [&](Scene& s) {
          auto* go = s.Create("spinner", nullptr);
          // None of the starting angles is 0, so the checks show that x and y are cleared and that
          // z is replaced by the spinner's own angle, not added to the 50 set here.
          go->localEulerAngles = {30, 40, 50};
          spin = go->AddComponent<ElementoGiratorio>();
          spin->rotationSpeed = c.speed;
        },
        nullptr, nullptr);
    engine.LoadScene();
    for (int i = 0; i < c.steps; ++i) engine.Frame(0.02);
    const auto& e = spin->gameObject()->localEulerAngles;
    EXPECT_NEAR(spin->angle(), c.angle, 1e-3) << c.speed << " deg/s for " << c.steps << " steps";
    EXPECT_NEAR(e.z, c.shown, 1e-4) << c.speed << " deg/s for " << c.steps << " steps";
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
  }
}

TEST(ElementoGiratorioTest, KeepsItsAngleWhileHiddenAndResumesFromIt) {
  ElementoGiratorio* spin = nullptr;
  Engine engine(
      [&](Scene& s) { spin = s.Create("spinner", nullptr)->AddComponent<ElementoGiratorio>(); },
      nullptr, nullptr);
  engine.LoadScene();
  spin->rotationSpeed = 100;
  for (int i = 0; i < 10; ++i) engine.Frame(0.02);  // 20 degrees
  spin->gameObject()->SetActive(false);
  // At 100 degrees a second these ten frames would add another 20 degrees if a hidden spinner kept
  // turning. It stays at 20, and the five frames after it is shown again bring it to 30.
  for (int i = 0; i < 10; ++i) engine.Frame(0.02);
  EXPECT_NEAR(spin->angle(), 20, 1e-3);
  spin->gameObject()->SetActive(true);
  for (int i = 0; i < 5; ++i) engine.Frame(0.02);
  EXPECT_NEAR(spin->angle(), 30, 1e-3);
}

}  // namespace
