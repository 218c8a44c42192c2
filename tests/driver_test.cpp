// The headless driver on the real scene: the menus played from scripts, the answers to bad
// commands, the JSON of `dump`, the game clock under `wait` and `until`, the input loop, and the
// real binary in two processes sharing one preference file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/Headless.h"
#include "platform/log.h"
#include "rules/Pattern.h"
#include "scene/Game.h"
#include "test_support.h"

namespace {

using nlohmann::json;

constexpr double kFrame = 1.0 / 60.0;

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// A fresh game on the real scene with its own preference file, driven as fast as it will go.
class HeadlessDriver : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override { Stop(); }

  // Throws the game away and starts a new one with no stored preferences.
  void Restart() {
    Stop();
    std::filesystem::remove(prefsPath());
    scene::GameOptions options;
    options.prefsPath = prefsPath();
    options.seed = 7;
    options.ip = testing_support::PhoneAddress(1);
    options.network = std::make_shared<platform::MemoryNetwork>();
    options.assetsDir = std::filesystem::path(LOTERIA_SOURCE_DIR) / "assets";
    game_ = scene::MakeGame(options);
    driver_ = std::make_unique<driver::Headless>(*game_.engine,
                                                 driver::Options{1, false, kFrame});
  }

  std::string Do(const std::string& line) { return driver_->Execute(line); }

  // Runs set-up commands that must all succeed.
  void Prepare(const std::vector<std::string>& lines) {
    for (const auto& line : lines) ASSERT_TRUE(StartsWith(Do(line), "ok")) << line;
  }

  // `dump [NAME]` parsed; a failed dump fails the test.
  json Dump(const std::string& name = "") {
    const std::string answer = Do(name.empty() ? "dump" : "dump " + name);
    EXPECT_TRUE(StartsWith(answer, "ok {")) << answer;
    if (!StartsWith(answer, "ok ")) return json::object();
    return json::parse(answer.substr(3), nullptr, false);
  }

  double GameTime() { return Dump().value("time", -1.0); }

  std::filesystem::path prefsPath() const { return dir_.path() / "prefs.json"; }
  driver::Headless& driver() { return *driver_; }

 private:
  void Stop() {
    driver_.reset();  // it holds the engine by reference
    game_ = {};
  }

  testing_support::TempDir dir_;
  scene::Game game_;
  std::unique_ptr<driver::Headless> driver_;
};

// One line of a script: the command, how its answer starts, and what else it must contain.
struct Step {
  std::string command;
  std::string answerStart;
  std::vector<std::string> contains = {};
};

// Feeds the script to `execute` and checks every answer.
void Play(const std::vector<Step>& script,
          const std::function<std::string(const std::string&)>& execute) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    const Step& step = script[i];
    SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.command);
    const std::string answer = execute(step.command);
    EXPECT_TRUE(StartsWith(answer, step.answerStart))
        << "answer: " << answer << "\nexpected to start with: " << step.answerStart;
    for (const auto& fragment : step.contains) {
      EXPECT_NE(answer.find(fragment), std::string::npos)
          << "answer: " << answer << "\nmissing: " << fragment;
    }
  }
}

TEST_F(HeadlessDriver, PlaysTheMenusFromAScript) {
  const std::vector<Step> script = {
      {"state", "ok MAIN_MENU"},
      {"type nameInputField José", "ok"},
      {"dump playButton", "ok {", {R"("interactable":true)", R"("shown":true)"}},
      {"press playButton", "ok"},
      // The play-mode choice is still a menu: the state stays, the screen changes.
      {"state", "ok MAIN_MENU"},
      {"dump uiAnimator", "ok {", {R"("animatorState":"PlayMode")"}},
      {"dump nameInputField", "ok {", {R"("text":"Jos\u00e9")", R"("interactable":false)"}},
      {"dump friendsButton", "ok {", {R"("shown":true)", R"("interactable":true)"}},
      {"press soloButton", "ok"},
      {"until GAMEPLAY 1", "ok GAMEPLAY"},
      {"dump soloPanel", "ok {", {R"("shown":true)"}},
      {"dump difficultyValueText", "ok {", {R"("text":"Normal: una carta cada 5,5 s")"}},
      {"slide singlePlayerSlider 2", "ok"},
      {"dump singlePlayerSlider", "ok {", {R"("value":2.0)"}},
      {"dump difficultyValueText", "ok {", {R"("text":"Dif\u00edcil: una carta cada 4 s")"}},
      {"slide singlePlayerSlider 0", "ok"},
      {"dump difficultyValueText", "ok {", {R"("text":"F\u00e1cil: una carta cada 7,5 s")"}},
      {"press soloBackButton", "ok"},
      {"state", "ok MAIN_MENU"},
      {"dump uiAnimator", "ok {", {R"("animatorState":"PlayMode")"}},
      {"press playModeBackButton", "ok"},
      {"dump uiAnimator", "ok {", {R"("animatorState":"MainMenu")"}},
      {"dump nameInputField", "ok {", {R"("interactable":true)"}},
      // Instructions: five pages, no "next" on the last one, no "back" on the first.
      {"press instructionsButton", "ok"},
      {"dump instructionsPage[0]", "ok {", {R"("shown":true)"}},
      {"dump previousInstructionsButton", "ok {", {R"("shown":false)"}},
      {"dump nameInputField.text", "ok {", {R"("shown":false)"}},
      {"press nextInstructionsButton", "ok"},
      {"dump instructionsPage[0]", "ok {", {R"("shown":false)"}},
      {"dump instructionsPage[1]", "ok {", {R"("shown":true)"}},
      {"press nextInstructionsButton", "ok"},
      {"dump instructionsPage[2]", "ok {", {R"("shown":true)"}},
      {"press nextInstructionsButton", "ok"},
      {"dump instructionsPage[3]", "ok {", {R"("shown":true)"}},
      // A page back, and on again.
      {"press previousInstructionsButton", "ok"},
      {"dump instructionsPage[2]", "ok {", {R"("shown":true)"}},
      {"dump instructionsPage[3]", "ok {", {R"("shown":false)"}},
      {"press nextInstructionsButton", "ok"},
      {"press nextInstructionsButton", "ok"},
      {"dump instructionsPage[4]", "ok {", {R"("shown":true)"}},
      {"dump instructionsPageTitle[4]", "ok {", {R"("text":"Cantar para la mesa")"}},
      {"dump previousInstructionsButton", "ok {", {R"("shown":true)"}},
      {"dump nextInstructionsButton", "ok {", {R"("shown":false)"}},
      {"press nextInstructionsButton", "error: nextInstructionsButton is not shown"},
      {"press closeInstructionsButton", "ok"},
      {"dump instructionsPanel", "ok {", {R"("shown":false)"}},
      {"dump uiAnimator", "ok {", {R"("animatorState":"MainMenu")"}},
      // The name comes back three game seconds after the sheet closes.
      {"wait 2.9", "ok"},
      {"dump nameInputField.text", "ok {", {R"("shown":false)"}},
      {"wait 0.2", "ok"},
      {"dump nameInputField.text", "ok {", {R"("shown":true)", R"("text":"Jos\u00e9")"}},
      {"press playButton", "ok"},
      {"dump uiAnimator", "ok {", {R"("animatorState":"PlayMode")"}},
  };
  Play(script, [this](const std::string& line) { return Do(line); });

  std::ifstream stored(prefsPath());
  const json prefs = json::parse(stored, nullptr, false);
  EXPECT_EQ(prefs.value("name", ""), "José");
}

TEST_F(HeadlessDriver, DumpLobbyShowsTheLobbyAsAPlayerSeesIt) {
  const std::vector<Step> script = {
      {"type nameInputField Ana", "ok"},
      {"press playButton", "ok"},
      {"press friendsButton", "ok"},
      {"dump lobby", "ok {", {R"("roomList":{"rooms":[],"shown":true})", R"("waitRoom":{"button":"")"}},
      {"press createRoomOpenButton", "ok"},
      {"type newRoomName Sala de Ana", "ok"},
      {"press maxPlayerIncrementButton", "ok"},
      {"dump lobby", "ok {", {R"("createRoom":{"name":"Sala de Ana","shown":true,"size":"3 Jugadores"})"}},
      {"press createRoomButton", "ok"},
      {"wait 0.1", "ok"},
      {"dump lobby", "ok {",
       {R"("button":"start","count":"1 / 3","players":[{"mark":"ready","name":"Ana","row":0}],"shown":true,"startedWithoutYou":false,"title":"Sala de Ana")",
        R"("roomClosed":false,"roomFull":false)"}},
      // Back on the create-room screen the wait room is hidden, as it was left.
      {"press waitRoomBackButton", "ok"},
      {"dump lobby", "ok {", {R"("createRoom":{"name":"Sala de Ana","shown":true)", R"("shown":false,"startedWithoutYou":false,"title":"Sala de Ana")"}},
  };
  Play(script, [this](const std::string& line) { return Do(line); });
}

// The table's caller played from commands, as a player presses it: the caller screen, the
// record and the board check each read back through their own dump.
TEST_F(HeadlessDriver, DumpCallerRecordAndCheckShowTheTablesCallerAsAPlayerSeesIt) {
  Prepare({"type nameInputField Ana", "press playButton", "wait 0.5", "press callerButton",
           "wait 1.5"});
  json caller = Dump("caller");
  EXPECT_EQ(caller["shown"], true);
  EXPECT_EQ(caller["countdown"], "2");
  EXPECT_EQ(caller["count"], "0 de 54");
  EXPECT_EQ(caller["card"], nullptr);
  Prepare({"wait 2"});
  caller = Dump("caller");
  EXPECT_EQ(caller["count"], "1 de 54");
  EXPECT_EQ(caller["countdown"], nullptr);
  const std::string first = caller["card"];
  EXPECT_EQ(caller["name"], first);
  Prepare({"press callerPauseButton"});
  EXPECT_EQ(Dump("caller")["paused"], true);
  Prepare({"wait 30"});
  EXPECT_EQ(Dump("caller")["called"], 1);

  Prepare({"press callerRecordButton"});
  json record = Dump("record");
  EXPECT_EQ(record["open"], true);
  EXPECT_EQ(record["order"], json::array({first}));
  EXPECT_EQ(record["lit"].size(), 1u);
  Prepare({"press recordGridButton"});
  EXPECT_EQ(Dump("record")["view"], "grid");
  // The caller screen's buttons are covered while the record is up.
  EXPECT_EQ(Do("press callerPauseButton").rfind("error: callerPauseButton is covered", 0), 0u);
  Prepare({"press recordCloseButton", "press callerCheckButton", "type checkBoardNumber 7",
           "press checkBoardButton"});
  json check = Dump("check");
  EXPECT_EQ(check["open"], true);
  EXPECT_EQ(check["board"], "Loteria 7");
  ASSERT_EQ(check["cells"].size(), 16u);
  for (const json& cell : check["cells"]) EXPECT_EQ(cell["marked"], cell["card"] == first);
  EXPECT_EQ(check["verdict"].get<std::string>().rfind("Faltan ", 0), 0u);
  Prepare({"type checkBoardNumber 21", "press checkBoardButton"});
  EXPECT_EQ(Dump("check")["verdict"], "No hay tabla con ese número: van del 1 al 20");
  EXPECT_EQ(Dump("check")["cells"], json::array());
  Prepare({"press checkCloseButton", "press callerExitButton"});
  EXPECT_EQ(Dump("caller")["asking"], true);
  Prepare({"press callerEndButton", "wait 0.1"});
  EXPECT_EQ(Dump("caller")["shown"], false);
}

TEST_F(HeadlessDriver, ABlankNameCannotPlay) {
  // The text is everything after the space that ends the name: every case is blank, none empty.
  const std::vector<std::string> blanks = {"    ", "\t", "\t \t", "\xC2\xA0\xE3\x80\x80"};
  for (const auto& blank : blanks) {
    SCOPED_TRACE("blank name '" + blank + "'");
    Restart();
    Prepare({"type nameInputField Ana"});
    EXPECT_EQ(Dump("playButton").value("interactable", false), true);

    EXPECT_EQ(Do("type nameInputField " + blank), "ok");
    EXPECT_EQ(Dump("playButton").value("interactable", true), false);
    const std::string press = Do("press playButton");
    EXPECT_EQ(press, "error: playButton is not interactable");
    EXPECT_EQ(Dump("uiAnimator").value("animatorState", ""), "MainMenu");
    EXPECT_EQ(Do("state"), "ok MAIN_MENU");
  }
}

// A refused or unreadable command answers with one error line and leaves the game as it was,
// game clock included.
TEST_F(HeadlessDriver, RefusedCommandsAnswerOneErrorAndChangeNothing) {
  const std::vector<std::string> atPlayMode = {"type nameInputField Ana", "press playButton"};
  const std::vector<std::string> atSolo = {"type nameInputField Ana", "press playButton",
                                           "press soloButton"};
  const std::vector<std::string> atCreateRoom = {"type nameInputField Ana", "press playButton",
                                                 "press friendsButton",
                                                 "press createRoomOpenButton"};
  struct Case {
    std::vector<std::string> before;
    std::string command;
    std::string says;
  };
  const std::vector<Case> cases = {
      // Widgets a player could not use.
      {{}, "press soloButton", "soloButton is not shown"},
      {{}, "slide singlePlayerSlider 1", "singlePlayerSlider is not shown"},
      {{"press instructionsButton"}, "press playButton", "playButton is not shown"},
      {{"press instructionsButton"}, "type nameInputField Ana",
       "nameInputField is covered by instructionsSheet"},
      {atCreateRoom, "press createRoomButton", "createRoomButton is not interactable"},
      {atCreateRoom, "press roomJoinButton[0]", "roomJoinButton[0] is not shown"},
      {atPlayMode, "type nameInputField Eva", "nameInputField is not interactable"},
      {atSolo, "press loteriaButton", "loteriaButton is not shown"},
      // Names that are not there, or not that kind of widget.
      {{}, "press nosuchButton", "no object named nosuchButton"},
      {{}, "dump nosuchButton", "no object named nosuchButton"},
      {{}, "type playButton Ana", "playButton is not a text input"},
      {{}, "slide playButton 1", "playButton is not a slider"},
      {{}, "press titleText", "titleText is not a button or a toggle"},
      // Commands that do not parse.
      {{}, "frobnicate", "unknown command 'frobnicate'"},
      {{}, "", "empty command"},
      {{}, "   ", "empty command"},
      {{}, "press", "usage: press NAME"},
      {{}, "press playButton now", "usage: press NAME"},
      {{}, "type", "usage: type NAME TEXT"},
      {{}, "slide singlePlayerSlider", "usage: slide NAME VALUE"},
      {atSolo, "slide singlePlayerSlider x", "slide needs a number, not 'x'"},
      {atSolo, "slide singlePlayerSlider 1x", "slide needs a number"},
      {atSolo, "slide singlePlayerSlider inf", "slide needs a number"},
      {atSolo, "slide singlePlayerSlider nan", "slide needs a number"},
      {{}, "wait abc", "usage: wait SECONDS"},
      {{}, "wait -1", "usage: wait SECONDS"},
      {{}, "wait", "usage: wait SECONDS"},
      {{}, "wait 1 2", "usage: wait SECONDS"},
      {{}, "wait nan", "usage: wait SECONDS"},
      {{}, "wait 1e9", "usage: wait SECONDS"},
      {{}, "until GAMEPLAY", "usage: until STATE SECONDS"},
      {{}, "until GAMEPLAY -1", "usage: until STATE SECONDS"},
      {{}, "until NOWHERE 1", "unknown state NOWHERE"},
      {{}, "state now", "usage: state"},
      {{}, "dump playButton soloButton", "usage: dump [NAME]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("command '" + c.command + "'");
    Restart();
    Prepare(c.before);
    const std::string before = Do("dump");
    const std::string answer = Do(c.command);
    EXPECT_EQ(answer.rfind("error: ", 0), 0u) << answer;
    EXPECT_NE(answer.find(c.says), std::string::npos) << answer;
    EXPECT_EQ(answer.find('\n'), std::string::npos) << answer;
    EXPECT_EQ(Do("dump"), before);
    EXPECT_FALSE(driver().quitRequested());
  }
}

TEST_F(HeadlessDriver, DumpIsOneLineOfAsciiJson) {
  Prepare({"type nameInputField José"});
  const std::string answer = Do("dump");
  ASSERT_TRUE(StartsWith(answer, "ok {")) << answer.substr(0, 200);
  for (const char ch : answer) {
    ASSERT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7F)
        << "byte " << static_cast<int>(static_cast<unsigned char>(ch)) << " in the dump";
  }
  EXPECT_NE(answer.find(R"("text":"Jos\u00e9")"), std::string::npos);

  const json all = json::parse(answer.substr(3), nullptr, false);
  ASSERT_FALSE(all.is_discarded());
  EXPECT_EQ(all.value("state", ""), "MAIN_MENU");
  EXPECT_TRUE(all.at("time").is_number());
  ASSERT_TRUE(all.at("objects").is_array());

  std::set<std::string> names;
  for (const json& object : all.at("objects")) {
    ASSERT_TRUE(object.contains("name") && object.contains("shown")) << object.dump();
    EXPECT_TRUE(names.insert(object.at("name").get<std::string>()).second)
        << "two objects named " << object.at("name");
  }
  EXPECT_TRUE(names.count("nameInputField") && names.count("roomJoinButton[4]") &&
              names.count("closeInstructionsButton"));

  // What each kind of object carries, in the full dump and alone.
  struct Case {
    std::string name;
    std::vector<std::string> fields;
    json kind;
  };
  const std::vector<Case> cases = {
      {"nameInputField", {"text", "interactable"}, "input"},
      {"playButton", {"interactable"}, "button"},
      {"singlePlayerSlider", {"value", "interactable"}, "slider"},
      {"playButton.label", {"text"}, nullptr},
      {"difficultyValueText", {"text"}, nullptr},
      {"background", {"sprite"}, nullptr},
      {"uiAnimator", {"animatorState"}, nullptr},
      {"errorName", {"text"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json one = Dump(c.name);
    EXPECT_EQ(one.value("name", ""), c.name);
    for (const char* field : {"shown", "active", "rect"}) EXPECT_TRUE(one.contains(field)) << field;
    for (const auto& field : c.fields) EXPECT_TRUE(one.contains(field)) << field;
    if (c.kind.is_null()) {
      EXPECT_FALSE(one.contains("kind"));
    } else {
      EXPECT_EQ(one.value("kind", ""), c.kind);
    }
    bool inFull = false;
    for (const json& object : all.at("objects")) {
      if (object.value("name", "") == c.name) {
        EXPECT_EQ(object, one);
        inFull = true;
      }
    }
    EXPECT_TRUE(inFull);
  }
  EXPECT_EQ(Dump("nameInputField").value("text", ""), "José");
  EXPECT_EQ(Dump("errorName").value("shown", true), false);
}

TEST_F(HeadlessDriver, DumpStaysValidJsonWhateverWasTyped) {
  // A cut UTF-8 sequence and a stray continuation byte, as a broken terminal might send.
  for (const std::string typed : {"Jos\xC3", "\x80\x80", "Ana\xFF"}) {
    SCOPED_TRACE(testing::PrintToString(typed));
    Prepare({"type nameInputField " + typed});
    const std::string answer = Do("dump nameInputField");
    ASSERT_TRUE(StartsWith(answer, "ok {")) << answer;
    const json one = json::parse(answer.substr(3), nullptr, false);
    EXPECT_FALSE(one.is_discarded()) << answer;
    EXPECT_FALSE(json::parse(Do("dump").substr(3), nullptr, false).is_discarded());
  }
}

TEST_F(HeadlessDriver, WaitAndUntilRunTheGameClock) {
  struct Case {
    std::vector<std::string> before;
    std::string command;
    std::string answerStart;
    double advancesAtLeast;  // game seconds
    double advancesAtMost;
  };
  const std::vector<Case> cases = {
      {{}, "until MAIN_MENU 1", "ok MAIN_MENU", 0, 0},
      {{}, "until ENDGAME 0.5", "error: state is MAIN_MENU, not ENDGAME", 0.5, 0.5 + kFrame},
      {{}, "until GAMEPLAY 0", "error: state is MAIN_MENU, not GAMEPLAY", 0, 0},
      {{}, "wait 0", "ok", 0, 0},
      {{}, "wait 0.25", "ok", 0.25, 0.25 + kFrame},
      // Pressing runs exactly one frame after the click.
      {{}, "press instructionsButton", "ok", kFrame / 2, kFrame * 1.5},
      // The state changes on the frame after the press: until finds it at once.
      {{"type nameInputField Ana", "press playButton", "press soloButton"}, "until GAMEPLAY 5",
       "ok GAMEPLAY", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Restart();
    Prepare(c.before);
    const double start = GameTime();
    const std::string answer = Do(c.command);
    EXPECT_TRUE(StartsWith(answer, c.answerStart)) << answer;
    const double advanced = GameTime() - start;
    EXPECT_GE(advanced, c.advancesAtLeast - 1e-6);
    EXPECT_LE(advanced, c.advancesAtMost + 1e-6);
  }
}

TEST_F(HeadlessDriver, QuitIsAnsweredAndRequested) {
  EXPECT_FALSE(driver().quitRequested());
  EXPECT_EQ(Do("quit"), "ok");
  EXPECT_TRUE(driver().quitRequested());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(HeadlessDriver, RunAnswersEveryLineAndReturnsAtTheEndOfInput) {
  std::istringstream in(
      "state\n"
      "\n"
      "frobnicate\n"
      "type nameInputField Ana\r\n"
      "dump nameInputField\n"
      "press soloButton");  // the last line has no newline
  std::ostringstream out;
  EXPECT_EQ(driver().Run(in, out), 0);

  const std::vector<std::string> answers = Lines(out.str());
  ASSERT_EQ(answers.size(), 6u) << out.str();
  EXPECT_EQ(answers[0], "ok MAIN_MENU");
  EXPECT_TRUE(StartsWith(answers[1], "error: empty command"));
  EXPECT_TRUE(StartsWith(answers[2], "error: unknown command"));
  EXPECT_EQ(answers[3], "ok");
  EXPECT_NE(answers[4].find(R"("text":"Ana")"), std::string::npos) << answers[4];
  EXPECT_EQ(answers[5], "error: soloButton is not shown");
  EXPECT_FALSE(driver().quitRequested());
}

TEST_F(HeadlessDriver, RunStopsAtQuit) {
  // Run may leave its reader on a stream that is still open after quit, so this stream lives
  // to the end of the process: never destroyed, not even by the exit handlers, which run while
  // the reader may still be reading it (as std::cin is never destroyed).
  static auto* streams = new std::deque<std::istringstream>;
  std::istringstream& in = streams->emplace_back("state\nquit\nstate\ndump\n");
  std::ostringstream out;
  EXPECT_EQ(driver().Run(in, out), 0);
  EXPECT_EQ(out.str(), "ok MAIN_MENU\nok\n");
  EXPECT_TRUE(driver().quitRequested());
}

TEST_F(HeadlessDriver, ALineTooLongIsAnsweredSkippedToItsEndAndTheSessionGoesOn) {
  const std::size_t limit = driver::Headless::kMaxLineBytes;
  const std::string command = "type nameInputField ";
  auto line = [&](std::size_t bytes, char fill) {
    return command + std::string(bytes - command.size(), fill);
  };
  std::istringstream in("state\n" + line(limit, 'A') + "\n" +  // exactly the limit: taken
                        line(limit + 1, 'B') + "\n" +            // one byte over
                        line(10'000'000, 'C') + "\r\n" +
                        "dump nameInputField\n" +
                        line(limit + 1, 'D'));  // over, at the end of input with no newline
  std::ostringstream out;
  EXPECT_EQ(driver().Run(in, out), 0);
  const std::vector<std::string> answers = Lines(out.str());
  ASSERT_EQ(answers.size(), 6u) << out.str().substr(0, 2000);
  EXPECT_EQ(answers[0], "ok MAIN_MENU");
  EXPECT_EQ(answers[1], "ok");
  for (std::size_t i : {2u, 3u, 5u}) {
    EXPECT_TRUE(StartsWith(answers[i], "error: line too long")) << i << ": " << answers[i].substr(0, 80);
  }
  EXPECT_NE(answers[4].find(R"("text":")" + std::string(16, 'A') + "\""), std::string::npos)
      << answers[4];
}

// Gives its lines one read at a time, each after a pause, and says all along that more has been
// sent: a script already written to a pipe, read by a reader that falls behind (as on a loaded
// machine).
class SlowlyReadScript : public std::streambuf {
 public:
  explicit SlowlyReadScript(std::vector<std::string> lines) : lines_(std::move(lines)) {}

 protected:
  int_type underflow() override {
    if (next_ == lines_.size()) return traits_type::eof();
    // Not a measure of anything: however long the reader lags, no game time may pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::string& line = lines_[next_++];
    setg(line.data(), line.data(), line.data() + line.size());
    return traits_type::to_int_type(line[0]);
  }
  std::streamsize showmanyc() override { return next_ < lines_.size() ? 1 : -1; }

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

TEST_F(HeadlessDriver, CommandsAlreadySentRunBackToBackWhateverTheReadersPace) {
  Prepare({"type nameInputField Ana", "press playButton", "press soloButton",
           "press startSoloButton"});
  SlowlyReadScript script({"dump\n", "dump\n", "wait 1\n", "dump\n", "dump\n"});
  std::istream in(&script);
  std::ostringstream out;
  EXPECT_EQ(driver().Run(in, out), 0);
  const std::vector<std::string> answers = Lines(out.str());
  ASSERT_EQ(answers.size(), 5u) << out.str();
  std::vector<double> times;
  for (std::size_t i : {0u, 1u, 3u, 4u}) {
    ASSERT_TRUE(StartsWith(answers[i], "ok {")) << answers[i];
    times.push_back(json::parse(answers[i].substr(3)).value("time", -1.0));
  }
  EXPECT_EQ(times[1], times[0]) << "game time passed between two commands already sent";
  EXPECT_NEAR(times[2], times[1] + 1, kFrame);
  EXPECT_EQ(times[3], times[2]);
}

// Gives its text, then fails the way a broken pipe or a read error does.
class FailingInput : public std::streambuf {
 public:
  explicit FailingInput(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  std::string text_;
};

TEST_F(HeadlessDriver, RunAnswersWhatCameAndFailsWhenReadingFails) {
  FailingInput buffer("state\ndump nosuch\n");
  std::istream in(&buffer);
  std::ostringstream out;
  platform::log::Capture log;
  EXPECT_EQ(driver().Run(in, out), 1);
  EXPECT_EQ(Lines(out.str()), (std::vector<std::string>{"ok MAIN_MENU",
                                                        "error: no object named nosuch"}));
  EXPECT_TRUE(log.Contains("reading the commands failed"));
}

// The real binary -----------------------------------------------------------------------------

struct Finished {
  bool exited = false;
  int code = -1;
  bool timedOut = false;
  std::string out;
  std::string err;
};

// Runs the binary with `input` on its standard input and collects both outputs. A run that
// hangs is killed after `limit` so that a fault here cannot stall the suite: a safety net far
// beyond what a run takes on a loaded machine, never a measure of speed.
Finished RunBinary(const std::vector<std::string>& args, const std::string& input,
                   std::chrono::seconds limit = std::chrono::seconds(300)) {
  Finished result;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execv(argv[0], argv.data());
    // Only async-signal-safe calls between fork and exit.
    const char* parts[] = {"cannot run ", argv[0], "\n"};
    for (const char* part : parts) (void)!write(2, part, std::strlen(part));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(in[1]);
    close(out[0]);
    close(err[0]);
    return result;
  }

  // The script is far smaller than a pipe holds; a child that dies early must not kill us.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  std::size_t written = 0;
  while (written < input.size()) {
    const ssize_t n = write(in[1], input.data() + written, input.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  close(in[1]);
  sigaction(SIGPIPE, &previous, nullptr);

  const auto deadline = std::chrono::steady_clock::now() + limit;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exited = WIFEXITED(status);
  result.code = result.exited ? WEXITSTATUS(status) : -1;
  return result;
}

// The binary's arguments for a headless run as phone `host` of this test process's own
// loopback subnet, with its own preference file.
std::vector<std::string> HeadlessArgs(const std::string& binary, const std::string& prefs,
                                      int host, const std::string& timeScale) {
  return {binary, "--headless", "--ip", testing_support::PhoneAddress(host), "--prefs",
          prefs,  "--seed",     "7",    "--time-scale", timeScale};
}

// Runs the script in a fresh process and checks every answer.
void PlayInAProcess(const std::vector<std::string>& args, const std::vector<Step>& script) {
  std::string input;
  for (const Step& step : script) input += step.command + "\n";
  const Finished run = RunBinary(args, input);
  ASSERT_FALSE(run.timedOut) << "stdout:\n" << run.out << "stderr:\n" << run.err;
  EXPECT_TRUE(run.exited && run.code == 0) << "exit " << run.code << "\nstderr:\n" << run.err;
  const std::vector<std::string> answers = Lines(run.out);
  ASSERT_EQ(answers.size(), script.size()) << "stdout:\n" << run.out << "stderr:\n" << run.err;
  std::size_t next = 0;
  Play(script, [&](const std::string&) { return answers[next++]; });
  EXPECT_EQ(run.err.find("fault"), std::string::npos) << run.err;
}

TEST(HeadlessProcess, TheNameSurvivesANewProcess) {
  const std::string binary = LOTERIA_BINARY;
  if (binary.empty()) GTEST_SKIP() << "the loteria binary is not built here";
  testing_support::TempDir dir;
  const std::string prefs = (dir.path() / "prefs.json").string();
  const std::vector<std::string> args = HeadlessArgs(binary, prefs, 2, "50");

  const std::vector<Step> first = {
      {"state", "ok MAIN_MENU"},
      {"type nameInputField Ana", "ok"},
      {"press playButton", "ok"},
      {"dump uiAnimator", "ok {", {R"("animatorState":"PlayMode")"}},
      {"press soloButton", "ok"},
      {"until GAMEPLAY 5", "ok GAMEPLAY"},
      {"wait 1", "ok"},
      {"press nosuchButton", "error: no object named nosuchButton"},
      {"state", "ok GAMEPLAY"},
      {"quit", "ok"},
  };
  const std::vector<Step> second = {
      {"dump nameInputField", "ok {", {R"("text":"Ana")", R"("interactable":true)"}},
      {"state", "ok MAIN_MENU"},
      {"quit", "ok"},
  };

  for (const auto* script : {&first, &second}) {
    SCOPED_TRACE(script == &first ? "first process" : "second process");
    PlayInAProcess(args, *script);
  }
}

// The real binary: the main menu's language comes back in the next process; --lang chooses for
// one run and leaves the stored choice alone.
TEST(HeadlessProcess, TheLanguageSurvivesANewProcessAndLangChoosesForOneRun) {
  const std::string binary = LOTERIA_BINARY;
  if (binary.empty()) GTEST_SKIP() << "the loteria binary is not built here";
  testing_support::TempDir dir;
  const std::string prefs = (dir.path() / "prefs.json").string();
  std::vector<std::string> args = HeadlessArgs(binary, prefs, 2, "50");
  PlayInAProcess(args, {{"dump playButton.label", "ok {", {R"("text":"Jugar")"}},
                        {"press languageButton", "ok"},
                        {"dump", "ok {", {R"("language":"en")"}},
                        {"quit", "ok"}});
  PlayInAProcess(args, {{"dump playButton.label", "ok {", {R"("text":"Play")"}}, {"quit", "ok"}});
  std::vector<std::string> spanish = args;
  spanish.insert(spanish.end(), {"--lang", "es"});
  PlayInAProcess(spanish, {{"dump playButton.label", "ok {", {R"("text":"Jugar")"}},
                           {"quit", "ok"}});
  PlayInAProcess(args, {{"dump playButton.label", "ok {", {R"("text":"Play")"}}, {"quit", "ok"}});
}

// The real binary's input at its edges: a line far over the limit is refused and the session
// goes on, standard input that cannot be read ends the run with status 1, and a time scale out
// of range is refused before anything runs.
TEST(HeadlessProcess, ALongLineAFailedInputAndAnOutOfRangeTimeScale) {
  const std::string binary = LOTERIA_BINARY;
  if (binary.empty()) GTEST_SKIP() << "the loteria binary is not built here";
  testing_support::TempDir dir;
  const std::string prefs = (dir.path() / "prefs.json").string();
  const std::vector<std::string> base = {binary, "--headless", "--ip",
                                         testing_support::PhoneAddress(4), "--prefs", prefs};

  {
    SCOPED_TRACE("a 20 MB line");
    const Finished run =
        RunBinary(base, "state\ntype nameInputField " + std::string(20'000'000, 'x') + "\nstate\n");
    ASSERT_FALSE(run.timedOut) << run.err;
    EXPECT_TRUE(run.exited && run.code == 0) << "exit " << run.code << "\n" << run.err;
    const auto answers = Lines(run.out);
    ASSERT_EQ(answers.size(), 3u) << run.out.substr(0, 2000);
    EXPECT_TRUE(StartsWith(answers[1], "error: line too long")) << answers[1].substr(0, 80);
    EXPECT_EQ(answers[2], "ok MAIN_MENU");
  }
  {
    SCOPED_TRACE("standard input that cannot be read (a directory)");
    std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$@\" < /", "sh"};
    args.insert(args.end(), base.begin(), base.end());
    const Finished run = RunBinary(args, "");
    ASSERT_FALSE(run.timedOut) << run.err;
    EXPECT_TRUE(run.exited && run.code == 1) << "exit " << run.code << "\n" << run.err;
    EXPECT_NE(run.err.find("reading the commands failed"), std::string::npos) << run.err;
  }
  for (const char* scale : {"1e-300", "1e-11", "0.0099", "0", "-1", "nan", "inf", "2e6"}) {
    SCOPED_TRACE(std::string("--time-scale ") + scale);
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--time-scale", scale});
    const Finished run = RunBinary(args, "state\nwait 1\n");
    ASSERT_FALSE(run.timedOut) << run.err;
    EXPECT_TRUE(run.exited && run.code == 2) << "exit " << run.code;
    EXPECT_NE(run.err.find("--time-scale needs a number from 0.01 to 1000000"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
  for (const char* scale : {"0.01", "1000000"}) {
    SCOPED_TRACE(std::string("--time-scale ") + scale);
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--time-scale", scale});
    const Finished run = RunBinary(args, "state\nquit\n");
    ASSERT_FALSE(run.timedOut) << run.err;
    EXPECT_TRUE(run.exited && run.code == 0) << "exit " << run.code << "\n" << run.err;
    EXPECT_EQ(run.out, "ok MAIN_MENU\nok\n");
  }
}

// A malformed option ends the program before anything starts, with its complaint and the usage.
TEST(HeadlessProcess, MalformedOptionsAreRefused) {
  const std::string binary = LOTERIA_BINARY;
  if (binary.empty()) GTEST_SKIP() << "the loteria binary is not built here";
  testing_support::TempDir dir;
  const std::string prefs = (dir.path() / "prefs.json").string();
  struct Case {
    std::vector<std::string> option;
    const char* complaint;
  };
  const Case cases[] = {
      {{"--frames", "nan"}, "--frames needs a whole number above 0"},
      {{"--frames", "inf"}, "--frames needs a whole number above 0"},
      {{"--frames", "0"}, "--frames needs a whole number above 0"},
      {{"--frames"}, "--frames needs a whole number above 0"},
      {{"--ip", "127.0.0.1x"}, "--ip needs an IPv4 address such as 127.0.0.2"},
      {{"--ip", "256.0.0.1"}, "--ip needs an IPv4 address such as 127.0.0.2"},
      {{"--ip", "::1"}, "--ip needs an IPv4 address such as 127.0.0.2"},
      {{"--ip", "localhost"}, "--ip needs an IPv4 address such as 127.0.0.2"},
      {{"--seed", "-1"}, "--seed needs a whole number"},
      {{"--seed", "99999999999999999999999"}, "--seed is too large"},
      {{"--prefs", ""}, "--prefs needs a file path"},
      {{"--headless", "--commands"}, "--headless and --commands do not go together"},
      {{"--no-such-option"}, "unknown option --no-such-option"},
      {{"--lang", "fr"}, "--lang is es or en"},
      {{"--lang", "EN"}, "--lang is es or en"},
      {{"--lang"}, "--lang is es or en"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& word : c.option) shown += word + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> args = {binary, "--headless", "--ip", testing_support::PhoneAddress(5),
                                     "--prefs", prefs};
    if (c.option.front() == "--headless") args.erase(args.begin() + 1);
    args.insert(args.end(), c.option.begin(), c.option.end());
    const Finished run = RunBinary(args, "state\n");
    ASSERT_FALSE(run.timedOut) << run.err;
    EXPECT_TRUE(run.exited && run.code == 2) << "exit " << run.code << "\n" << run.err;
    EXPECT_NE(run.err.find(std::string("loteria: ") + c.complaint), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Usage: loteria"), std::string::npos);
    EXPECT_EQ(run.out, "");
  }
}

// Whole solo games in the real binary, sped up: a loss when the deck runs out, a loss by an
// early claim, a win by a claim once every card has been called, and the way back to the menu.
TEST(HeadlessProcess, WholeSoloGamesEndAsTheirClaimsDeserve) {
  const std::string binary = LOTERIA_BINARY;
  if (binary.empty()) GTEST_SKIP() << "the loteria binary is not built here";
  testing_support::TempDir dir;
  const std::string prefs = (dir.path() / "prefs.json").string();
  const std::vector<std::string> args = HeadlessArgs(binary, prefs, 3, "400");
  // Difficulty 2 calls a card every 2.5 + 1.5 s: the 54th comes 3 + 53 * 4 = 215 s after the
  // start (a little later, as every wait ends on a frame), the deck-end loss 6.5 s after that.
  const std::vector<Step> start = {
      {"type nameInputField Ana", "ok"},
      {"press playButton", "ok"},
      {"press soloButton", "ok"},
      {"slide singlePlayerSlider 2", "ok"},
      {"press startSoloButton", "ok"},
      {"dump gameplayUI", "ok {", {R"("shown":true)"}},
      {"dump boardTitle", "ok {", {R"("text":"Loteria )"}},
      {"dump board", "ok {", {R"("sprite":"board:)"}},
      {"dump loteriaButton", "ok {", {R"("shown":false)"}},
  };
  std::vector<Step> fillBoard = {{"wait 3.5", "ok"},
                                 {"dump card", "ok {", {R"("sprite":"card:)", R"("shown":true)"}}};
  for (int i = 0; i < 16; ++i) {
    fillBoard.push_back({"press beansToggles[" + std::to_string(i) + "]", "ok"});
  }
  fillBoard.push_back({"dump beansToggles[7].bean", "ok {", {R"("shown":true)"}});
  fillBoard.push_back({"dump beansCounter[15]", "ok {", {R"("enabled":false)"}});
  fillBoard.push_back({"dump loteriaButton", "ok {", {R"("shown":true)"}});

  struct Game {
    const char* what;
    std::vector<Step> play;
  };
  const Game games[] = {
      {"the deck runs out",
       {{"wait 220", "ok"},
        {"state", "ok GAMEPLAY"},
        {"until ENDGAME 10", "ok ENDGAME"},
        {"dump losePanel", "ok {", {R"("shown":true)"}},
        {"dump winPanel", "ok {", {R"("shown":false)"}},
        {"press loseButton", "ok"},
        {"wait 0.1", "ok"},
        {"state", "ok MAIN_MENU"}}},
      {"an early claim",
       {{"press loteriaButton", "ok"},
        {"state", "ok ENDGAME"},
        {"dump losePanel", "ok {", {R"("shown":true)"}},
        {"dump winPanel", "ok {", {R"("shown":false)"}},
        {"press beansToggles[0]", "error: beansToggles[0] is covered by losePanel"},
        {"press loseButton", "ok"},
        {"wait 0.1", "ok"},
        {"state", "ok MAIN_MENU"}}},
      {"a claim once every card was called",
       {{"wait 215", "ok"},
        {"dump losePanel", "ok {", {R"("shown":false)"}},
        {"press loteriaButton", "ok"},
        {"state", "ok ENDGAME"},
        {"dump winPanel", "ok {", {R"("shown":true)"}},
        {"dump losePanel", "ok {", {R"("shown":false)"}},
        {"wait 10", "ok"},
        {"dump losePanel", "ok {", {R"("shown":false)"}},
        {"press winRestartButton", "ok"},
        {"wait 0.1", "ok"},
        {"state", "ok MAIN_MENU"},
        {"dump nameInputField", "ok {", {R"("text":"Ana")"}}}},
  };
  for (const Game& game : games) {
    SCOPED_TRACE(game.what);
    std::vector<Step> script = start;
    if (std::string(game.what) != "the deck runs out") {
      script.insert(script.end(), fillBoard.begin(), fillBoard.end());
    }
    script.insert(script.end(), game.play.begin(), game.play.end());
    script.push_back({"quit", "ok"});
    PlayInAProcess(args, script);
  }
}

}  // namespace

// ---- Ways to play ------------------------------------------------------------------------------

namespace {

// The solo screen with a pattern chosen and the options given pressed, from the main menu.
std::vector<std::string> SoloWith(int choice, const std::vector<std::string>& toggles) {
  std::vector<std::string> lines = {"type nameInputField Ana", "press playButton",
                                    "press soloButton", "slide singlePlayerSlider 2",
                                    "press patternChoice[" + std::to_string(choice) + "]"};
  for (const std::string& t : toggles) lines.push_back("press " + t);
  return lines;
}

}  // namespace

// A solo game won with each pattern, the beans placing themselves: the claim button is shown in
// every step exactly when the beans cover the pattern, and the claim it makes is won.
TEST_F(HeadlessDriver, SoloGamesAreWonWithEachPatternTheClaimShownWhenItIsCovered) {
  for (int n = 0; n < rules::kPatternCount; ++n) {
    const rules::Pattern pattern = *rules::PatternFromNumber(n);
    SCOPED_TRACE(rules::PatternName(pattern));
    Restart();
    Prepare(SoloWith(n, {"autoBeansToggle"}));
    EXPECT_EQ(Dump().value("pattern", ""), rules::PatternName(pattern));
    Prepare({"press startSoloButton"});
    // The pattern's name is up for the countdown, and then goes.
    EXPECT_EQ(Dump("patternBanner").value("shown", false), pattern != rules::Pattern::kFull);
    Prepare({"wait 3.2"});
    EXPECT_FALSE(Dump("patternBanner").value("shown", true));
    bool won = false;
    for (int step = 0; step < 120 && !won; ++step) {
      Prepare({"wait 2"});
      rules::Cells beans, figure;
      for (int i = 0; i < rules::Cells::kCount; ++i) {
        const std::string cell = "[" + std::to_string(i) + "]";
        if (Dump("beansToggles" + cell).value("isOn", false)) beans = beans.With(i);
        if (!Dump("patternCells" + cell).value("enabled", true)) figure = figure.With(i);
      }
      // The figure drawn is the pattern's nearest the beans (the cells outside it dimmed, none
      // for the full board).
      if (pattern == rules::Pattern::kFull) {
        EXPECT_EQ(figure, rules::Cells::All());
      } else {
        EXPECT_EQ(figure, rules::NearestFigure(pattern, beans));
      }
      const bool shown = Dump("loteriaButton").value("shown", false);
      ASSERT_EQ(shown, rules::Covers(pattern, beans)) << "step " << step;
      if (!shown) continue;
      Prepare({"press loteriaButton"});
      EXPECT_EQ(Do("state"), "ok ENDGAME");
      EXPECT_TRUE(Dump("winPanel").value("shown", false));
      won = true;
    }
    EXPECT_TRUE(won);
  }
}

// Placed by hand, the beans of a pattern whose cards were not called bring the claim button up;
// the claim is lost. The "¡La tienes!" hint lights a called card's cell 2 s after its call, and
// only while it has no bean; a quick round ends, lost, after its 30th card.
TEST_F(HeadlessDriver, HandBeansTheHintAndTheQuickRound) {
  Prepare(SoloWith(rules::Number(rules::Pattern::kCorners), {"hintToggle", "quickRoundToggle"}));
  Prepare({"press startSoloButton", "wait 3.05"});  // the first card is called
  // Which cell holds the card on screen: the one that glows 2 s on.
  auto glowing = [&] {
    std::vector<int> lit;
    for (int i = 0; i < rules::Cells::kCount; ++i) {
      if (Dump("hintGlows[" + std::to_string(i) + "]").value("enabled", false)) lit.push_back(i);
    }
    return lit;
  };
  EXPECT_TRUE(glowing().empty());
  for (int i : {0, 3, 12, 15}) Prepare({"press beansToggles[" + std::to_string(i) + "]"});
  EXPECT_TRUE(Dump("loteriaButton").value("shown", false));
  // Play on until some called card of the board still has no bean: it glows after 2 s.
  std::vector<int> lit;
  for (int step = 0; step < 60 && lit.empty(); ++step) {
    Prepare({"wait 1"});
    lit = glowing();
  }
  ASSERT_FALSE(lit.empty());
  Prepare({"press beansToggles[" + std::to_string(lit[0]) + "]"});
  EXPECT_EQ(std::count(glowing().begin(), glowing().end(), lit[0]), 0);
  // The quick round: 30 cards at 4 s after the 3 s countdown, then the last wait of 2.5 s.
  Prepare({"until ENDGAME 130"});
  EXPECT_TRUE(Dump("losePanel").value("shown", false));
  EXPECT_LT(GameTime(), 3 + 30 * 4 + 3);
}

// The choices are remembered: a new game on the same store shows them, and "Cambia cada ronda"
// plays the next pattern of the rotation in each game.
TEST_F(HeadlessDriver, TheChoicesAreKeptAndTheRotationMovesOnEachGame) {
  Prepare(SoloWith(rules::kRotatingChoice, {"hintToggle"}));
  for (const rules::Pattern expected : rules::Rotation()) {
    SCOPED_TRACE(rules::PatternName(expected));
    EXPECT_TRUE(Dump("hintToggle").value("isOn", false));
    Prepare({"press startSoloButton"});
    EXPECT_EQ(Dump().value("pattern", ""), rules::PatternName(expected));
    EXPECT_EQ(Dump("patternBanner").value("text", ""), rules::PatternName(expected));
    Prepare({"press exitButton", "press exitLeaveButton", "wait 0.1", "press playButton",
             "press soloButton"});
  }
}
