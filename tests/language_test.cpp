// The game in Spanish and in English: the .po reader, the choice of language (locale, stored
// choice, command line), and the texts a player reads from the real scene through `dump` in
// each language: the main menu, a solo game, the caller screen and its check, a table of an
// English and a Spanish phone.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "driver/Headless.h"
#include "net/Discovery.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/po.h"
#include "net_support.h"
#include "scene/Game.h"
#include "test_support.h"

namespace {

using nlohmann::json;
using platform::Language;

// ---- The .po reader ------------------------------------------------------------------------

TEST(PoReader, ReadsTheEntriesAsGettextWritesThem) {
  struct Case {
    const char* what;
    std::string text;
    platform::MessageCatalogue messages;
  };
  // An entry that is left out is no failure: the parse still succeeds, with a map that lacks it.
  // So the plural case and the empty file both expect a catalogue that is present but has nothing
  // in it.
  const Case cases[] = {
      {"one entry", "msgid \"Jugar\"\nmsgstr \"Play\"\n", {{"Jugar", "Play"}}},
      {"the header is no entry",
       "msgid \"\"\nmsgstr \"\"\n\"Language: en\\n\"\n\nmsgid \"Sí\"\nmsgstr \"Yes\"\n",
       {{"Sí", "Yes"}}},
      {"pieces join, escapes read",
       "msgid \"\"\n\"El gritón espera.\\n\"\n\"¿Sigues?\"\nmsgstr \"a \\\"b\\\" \\\\ \\t\"\n",
       {{"El gritón espera.\n¿Sigues?", "a \"b\" \\ \t"}}},
      {"comments and a context are read past",
       "# a note\n#: src/x.cpp\nmsgctxt \"menu\"\nmsgid \"Salir\"\nmsgstr \"Leave\"\n",
       {{"Salir", "Leave"}}},
      {"untranslated and fuzzy entries are left out",
       "msgid \"a\"\nmsgstr \"\"\n\n#, fuzzy\nmsgid \"b\"\nmsgstr \"B\"\n\nmsgid \"c\"\nmsgstr \"C\"\n",
       {{"c", "C"}}},
      {"plural forms are left out",
       "msgid \"carta\"\nmsgid_plural \"cartas\"\nmsgstr[0] \"card\"\nmsgstr[1] \"cards\"\n", {}},
      {"CRLF lines and no final line break", "msgid \"x\"\r\nmsgstr \"y\"", {{"x", "y"}}},
      {"the later of two entries wins", "msgid \"x\"\nmsgstr \"1\"\nmsgid \"x\"\nmsgstr \"2\"\n",
       {{"x", "2"}}},
      {"an empty file", "", {}},
  };
  for (const Case& c : cases) {
    const platform::PoResult read = platform::ParsePo(c.text);
    // ASSERT rather than EXPECT, because the next check dereferences the result, which holds no
    // catalogue when the parse fails.
    ASSERT_TRUE(read.messages.has_value()) << c.what << ": " << read.error;
    EXPECT_EQ(*read.messages, c.messages) << c.what;
  }
}

TEST(PoReader, RefusesABrokenFileWholeNamingItsLine) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"msgid \"open\nmsgstr \"x\"\n", "line 1: a string left open"},
      {"msgid \"x\"\nmsgstr \"y\\", "line 2: a string left open"},
      {"msgid \"x\"\nmsgstr \"\\q\"\n", "line 2: a string left open"},
      {"msgid \"x\"\nmsgstr \"y\"\n\"z\"\nmsgtxt \"a\"\n", "line 4: unknown keyword 'msgtxt'"},
      {"\"stray\"\n", "line 1: a string with no keyword before it"},
      {"msgstr \"y\"\n", "line 1: msgstr before msgid"},
      {"msgid\n", "line 1: a keyword with no string"},
      {"msgid \"x\"\n", "an entry with no msgstr"},
      {"msgid \"\xff\xfe\"\nmsgstr \"y\"\n", "not UTF-8"},
      {std::string("msgid \"a\0b\"\nmsgstr \"y\"\n", 23), "holds a NUL byte"},
      {std::string(platform::kMaxPoBytes + 1, '#'), "larger than 4 MiB"},
  };
  for (const Case& c : cases) {
    const platform::PoResult read = platform::ParsePo(c.text);
    EXPECT_FALSE(read.messages.has_value()) << c.error;
    // A substring is enough: the text around the expected words may change without breaking the
    // test.
    EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error << " / " << c.error;
  }
}

TEST(PoReader, ReadsOnlyARegularFileOfASaneSize) {
  testing_support::TempDir dir;
  const std::filesystem::path good = dir.path() / "good.po", fifo = dir.path() / "fifo.po",
                              huge = dir.path() / "huge.po";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before LoadPo reads it. The huge file below relies on the same.
  std::ofstream(good) << "msgid \"Jugar\"\nmsgstr \"Play\"\n";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(huge) << std::string(platform::kMaxPoBytes + 1, '#');
  // A failed load holds no catalogue and compares unequal to any, so this one check covers both
  // success and contents.
  EXPECT_EQ(platform::LoadPo(good).messages, platform::MessageCatalogue({{"Jugar", "Play"}}));
  const std::pair<std::filesystem::path, const char*> refused[] = {
      {fifo, "not a regular file"},  // never opened: a FIFO would hold the start
      {dir.path(), "not a regular file"},
      {dir.path() / "none.po", "no such file"},
      {huge, "larger than 4 MiB"},
  };
  for (const auto& [path, error] : refused) {
    const platform::PoResult read = platform::LoadPo(path);
    EXPECT_FALSE(read.messages.has_value()) << path;
    // Here the whole message must match, so LoadPo's error does not carry the path. The log lines
    // checked in ABrokenTextsFileLeavesItsLanguageInTheCodesSpanish do name the file.
    EXPECT_EQ(read.error, error) << path;
  }
}

TEST(Language, TheLocaleAsksForEnglishOnlyWithEn) {
  struct Case {
    std::map<std::string, std::string> env;
    Language language;
  };
  // Together the cases fix the order of the variables: LANGUAGE goes before LC_ALL, LC_ALL before
  // LC_MESSAGES, and LC_MESSAGES before LANG. LANGUAGE may be a list, and in "en:es" the first
  // entry decides. A locale that is neither English nor Spanish, "C" included, gives Spanish.
  const Case cases[] = {
      {{}, Language::kSpanish},
      {{{"LANG", "en_US.UTF-8"}}, Language::kEnglish},
      {{{"LANG", "es_MX.UTF-8"}}, Language::kSpanish},
      {{{"LANG", "fr_FR.UTF-8"}}, Language::kSpanish},
      {{{"LANG", "C"}}, Language::kSpanish},
      {{{"LANG", "es_MX.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, Language::kEnglish},
      {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LC_ALL", "es_ES.UTF-8"}}, Language::kSpanish},
      {{{"LC_ALL", "es_ES.UTF-8"}, {"LANGUAGE", "en:es"}}, Language::kEnglish},
      {{{"LANGUAGE", ""}, {"LANG", "en_CA.UTF-8"}}, Language::kEnglish},  // empty is unset
  };
  for (const Case& c : cases) {
    // The lookup is passed in, so the cases do not depend on the environment of the test process.
    // A missing name gives null as getenv does, while a variable set to nothing gives "", which
    // LanguageFromLocale itself has to treat as unset.
    const Language got = platform::LanguageFromLocale([&c](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, c.language) << json(c.env).dump();
  }
}

TEST(Language, FillPutsTheWordsInOrderAndLeavesTheRest) {
  EXPECT_EQ(platform::Fill("%s de %s", {"3", "54"}), "3 de 54");
  EXPECT_EQ(platform::Fill("%s of %s", {"3"}), "3 of %s");
  // "%%" gives one percent sign and uses up no word, so "a" goes to the "%s" after it; the surplus
  // "b" is ignored. In the next check neither "%d" nor a lone "%" at the end is a placeholder, and
  // both stay as written.
  EXPECT_EQ(platform::Fill("100%% %s", {"a", "b"}), "100% a");
  EXPECT_EQ(platform::Fill("%d %", {"a"}), "%d %");
}

// ---- The scene in each language --------------------------------------------------------------

constexpr double kFrame = 1.0 / 60.0;

class Languages : public ::testing::Test {
 protected:
  void TearDown() override { Stop(); }

  // A game with this test's preference file (kept across starts), in `language` if given.
  void Start(std::optional<Language> language = std::nullopt,
             const std::filesystem::path& assets = std::filesystem::path(LOTERIA_SOURCE_DIR) /
                                                   "assets") {
    Stop();
    scene::GameOptions options;
    options.prefsPath = dir_.path() / "prefs.json";
    // The same seed at each start repeats the same random choices, so the texts of two starts can
    // be compared and differ by language alone.
    options.seed = 7;
    options.ip = testing_support::PhoneAddress(1);
    // A network in memory, new for each start: without it the game would open real UDP sockets.
    options.network = std::make_shared<platform::MemoryNetwork>();
    options.assetsDir = assets;
    // With no value here the game picks its language itself, from the stored choice and then the
    // locale. The tests of both depend on being able to leave it out.
    options.language = language;
    game_ = scene::MakeGame(options);
    driver_ = std::make_unique<driver::Headless>(*game_.engine, driver::Options{1, false, kFrame});
  }

  // The game is stopped first, so none is alive to write the file again after it is removed.
  // Removing a file that does not exist is no error.
  void ForgetPrefs() {
    Stop();
    std::filesystem::remove(dir_.path() / "prefs.json");
  }

  void Do(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      const std::string answer = driver_->Execute(line);
      // `rfind(x, 0) == 0` asks whether the string starts with x. A failed ASSERT leaves only this
      // helper, not the test that called it: the remaining lines are skipped and the test goes on.
      ASSERT_EQ(answer.rfind("ok", 0), 0u) << line << ": " << answer;
    }
  }
  json Dump(const std::string& what = "") {
    const std::string answer = driver_->Execute(what.empty() ? "dump" : "dump " + what);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The answer is "ok
    // " followed by the JSON, so dropping three characters leaves the text from its opening brace;
    // the last argument of parse turns its exceptions off.
    EXPECT_EQ(answer.rfind("ok {", 0), 0u) << answer;
    return json::parse(answer.substr(3), nullptr, false);
  }
  // The "?" stands for an object whose dump has no text, and so keeps it apart from one whose text
  // is empty.
  std::string Text(const std::string& name) { return Dump(name).value("text", "?"); }
  // Every object's text, shown or not, by object name.
  // The entries where two sets of texts differ, for a failure's message.
  static std::string Differences(const std::map<std::string, std::string>& got,
                                 const std::map<std::string, std::string>& want) {
    // Each name in `want` is looked up in `got`, and a name not found there is reported as
    // '(none)'. An empty result means that every wanted text was there, which is why the tests
    // compare it with "": a failure then prints just the lines that differ, not two whole maps.
    std::string out;
    for (const auto& [name, text] : want) {
      const auto it = got.find(name);
      if (it == got.end() || it->second != text) {
        out += name + ": '" + (it == got.end() ? "(none)" : it->second) + "', not '" + text + "'\n";
      }
    }
    return out;
  }
  std::map<std::string, std::string> AllTexts() {
    std::map<std::string, std::string> texts;
    const json all = Dump();
    for (const json& o : all["objects"]) {
      if (o.contains("text")) texts[o["name"]] = o["text"];
    }
    return texts;
  }
  platform::Engine& Engine() { return *game_.engine; }
  // The object must exist and have an AudioSource, since the pointer is not checked. The history
  // belongs to the running game, so the reference must not be used after another Start.
  const std::vector<platform::AudioSource::Played>& Sounds(const std::string& object) {
    return game_.engine->scene().FindComponent<platform::AudioSource>(object)->history();
  }

 private:
  void Stop() {
    // The driver was built on a reference to the game's engine, so it has to go before the game
    // does. With nothing started yet both lines do nothing, which lets Start call this every time.
    driver_.reset();
    game_ = {};
  }
  // The order of these members matters: they are destroyed from the last to the first, so the
  // driver goes before the game and the folder with the preferences goes last. Each test gets a
  // fixture of its own, and with it an empty folder.
  testing_support::TempDir dir_;
  scene::Game game_;
  std::unique_ptr<driver::Headless> driver_;
};

TEST_F(Languages, TheMainMenuInEachLanguage) {
  struct Case {
    Language language;
    const char* code;
    std::map<std::string, std::string> texts;
  };
  // The language button names the language it would switch to, in that language, so its label is
  // "English" in the Spanish menu and "Español" in the English one. The title is the same in both.
  const Case cases[] = {
      {Language::kSpanish, "es",
       {{"titleText", "Lotería"}, {"subtitleText", "¡Corre y se va!"},
        {"nameLabel", "¿Cómo te llamas?"}, {"nameInputField.placeholder", "Escribe tu nombre"},
        {"playButton.label", "Jugar"}, {"instructionsButton.label", "Cómo jugar"},
        {"muteToggle.label", "Sin sonido"}, {"languageButton.label", "English"}}},
      {Language::kEnglish, "en",
       {{"titleText", "Lotería"}, {"subtitleText", "Off it goes!"},
        {"nameLabel", "What's your name?"}, {"nameInputField.placeholder", "Type your name"},
        {"playButton.label", "Play"}, {"instructionsButton.label", "How to play"},
        {"muteToggle.label", "No sound"}, {"languageButton.label", "Español"}}},
  };
  for (const Case& c : cases) {
    Start(c.language);
    EXPECT_EQ(Dump().value("language", ""), c.code);
    for (const auto& [name, text] : c.texts) {
      EXPECT_EQ(Text(name), text) << c.code << " " << name;
      EXPECT_TRUE(Dump(name).value("shown", false)) << name;
    }
  }
}

// The button changes every text of the scene in the frame it is pressed, shown or not, to what a
// game started in that language shows; the choice is stored, and the next start takes it.
TEST_F(Languages, SwitchingOnTheMainMenuChangesEveryTextAtOnceAndIsRemembered) {
  Start(Language::kEnglish);
  const std::map<std::string, std::string> english = AllTexts();
  Start(Language::kSpanish);
  const std::map<std::string, std::string> spanish = AllTexts();
  // If the two sets were equal, each comparison below would pass whether or not the button did
  // anything.
  ASSERT_NE(english, spanish);

  Start();  // nothing stored: the tests' locale, Spanish
  EXPECT_EQ(Differences(AllTexts(), spanish), "");
  Do({"press languageButton"});
  EXPECT_EQ(Dump().value("language", ""), "en");
  EXPECT_EQ(Differences(AllTexts(), english), "");
  Start();
  EXPECT_EQ(Differences(AllTexts(), english), "") << "the choice did not survive a restart";
  Do({"press languageButton"});
  EXPECT_EQ(Differences(AllTexts(), spanish), "");
  Start();
  EXPECT_EQ(Differences(AllTexts(), spanish), "");
}

// A texts file that is broken, missing or not a file never stops the game: it is logged, and its
// language shows the texts as the code writes them.
TEST_F(Languages, ABrokenTextsFileLeavesItsLanguageInTheCodesSpanish) {
  testing_support::TempDir assets;
  const std::filesystem::path source = std::filesystem::path(LOTERIA_SOURCE_DIR) / "assets";
  std::filesystem::copy_file(source / "catalogue.json", assets.path() / "catalogue.json");
  std::filesystem::create_directory(assets.path() / "po");
  std::ofstream(assets.path() / "po" / "en.po") << "msgid \"Jugar\"\nmsgstr \"Play";  // left open
  ASSERT_EQ(mkfifo((assets.path() / "po" / "es.po").c_str(), 0600), 0);
  // The capture has to begin before the games start, because the texts files are read, and their
  // errors logged, during the start.
  platform::log::Capture log;
  for (const Language language : {Language::kEnglish, Language::kSpanish}) {
    Start(language, assets.path());
    EXPECT_EQ(Text("playButton.label"), "Jugar");
  }
  EXPECT_TRUE(log.Contains("en.po: line 2: a string left open"));
  EXPECT_TRUE(log.Contains("es.po: not a regular file"));
}

// A component that asks for another language while it is told of a change gets it after that
// change, whole: no change runs inside another, and the texts end in the last one asked for.
TEST_F(Languages, AChangeAskedForDuringAChangeComesAfterIt) {
  Start(Language::kEnglish);
  const std::map<std::string, std::string> english = AllTexts();
  Start(Language::kSpanish);
  platform::Engine& engine = Engine();
  int told = 0;
  // The listener runs inside the change to English and asks for Spanish, then English. Both wait
  // until that change is over, and only the last counts; it is the current language, so no second
  // change follows and `told` stays at 1. Were changes nested, the inner change to English would
  // call this listener again, which would ask again, without end.
  engine.scene().languageChanged.AddListener([&engine, &told] {
    ++told;
    if (engine.language() == Language::kEnglish) {
      engine.SetLanguage(Language::kSpanish);  // straight back, twice over
      engine.SetLanguage(Language::kEnglish);
    }
  });
  engine.SetLanguage(Language::kEnglish);
  EXPECT_EQ(engine.language(), Language::kEnglish);
  EXPECT_EQ(told, 1) << "the last asked was the language already there: nothing more to tell";
  EXPECT_EQ(Differences(AllTexts(), english), "");
}

TEST_F(Languages, TheCommandLineOutranksTheStoredChoiceForOneRunAndTheLocaleComesLast) {
  Start();
  Do({"press languageButton"});  // English stored
  Start(Language::kSpanish);     // --lang es
  EXPECT_EQ(Text("playButton.label"), "Jugar");
  Start();
  EXPECT_EQ(Text("playButton.label"), "Play") << "--lang wrote the stored choice";

  // The locale's English, under a stored Spanish and with nothing stored.
  Do({"press languageButton"});  // Spanish stored again
  const char* before = std::getenv("LANGUAGE");
  // The value is copied because a later setenv may invalidate the pointer that getenv returned.
  const std::string saved = before != nullptr ? before : "";
  // LANGUAGE goes before the other locale variables, so this asks for English whatever the test
  // process has in LANG or LC_ALL.
  setenv("LANGUAGE", "en_US", 1);
  Start();
  EXPECT_EQ(Text("playButton.label"), "Jugar") << "the locale outranked the stored choice";
  ForgetPrefs();
  Start();
  EXPECT_EQ(Text("playButton.label"), "Play");
  // If the variable was unset before, it is now set to the empty string, which the choice of
  // language reads as unset.
  setenv("LANGUAGE", saved.c_str(), 1);
}

TEST_F(Languages, ASoloGameWithVersesInEnglish) {
  Start(Language::kEnglish);
  Do({"type nameInputField Ann", "press playButton", "press soloButton"});
  EXPECT_EQ(Text("difficultyValueText"), "Normal: a card every 5.5 s");
  Do({"slide singlePlayerSlider 0"});
  EXPECT_EQ(Text("difficultyValueText"), "Easy: a card every 7.5 s");
  Do({"press soloVersesToggle", "press startSoloButton", "until GAMEPLAY 5", "wait 4.2"});
  // Only the start is checked, since the number that follows depends on the board dealt.
  EXPECT_EQ(Text("boardTitle").rfind("Board ", 0), 0u) << Text("boardTitle");
  const std::vector<platform::AudioSource::Played>& sounds = Sounds("gameManager");
  // `back()` on an empty vector is undefined, so the test stops here if no sound has been played.
  ASSERT_FALSE(sounds.empty());
  const platform::AudioClip& call = sounds.back().clip;
  EXPECT_EQ(call.language, Language::kEnglish);
  // The verse and the name, both in English: "... the day. The Rooster".
  EXPECT_EQ(call.speech.rfind(Text("cardVerse"), 0), 0u) << call.speech;
  // The space before "The" looks for a name that comes after other words, not at the start of the
  // speech. One English name, "Death", has no article; the fixed seed keeps the called card the
  // same from run to run.
  EXPECT_NE(call.speech.find(" The "), std::string::npos) << call.speech;
  EXPECT_EQ(Text("loteriaHint"), "Tap a card that was called to put a bean on it");
}

TEST_F(Languages, TheCallerScreenItsRecordAndItsCheckInEnglish) {
  Start(Language::kEnglish);
  Do({"type nameInputField Ann", "press playButton", "press callerButton", "wait 3.1"});
  json caller = Dump("caller");
  EXPECT_EQ(caller["count"], "1 of 54");
  EXPECT_EQ(caller["pace"], "A card every 5.5 s");
  EXPECT_EQ(caller["name"].get<std::string>().rfind("The ", 0) == 0 || caller["name"] == "Death",
            true)
      << caller["name"];
  // The label says what the next press will do: "Pause" while cards are being called, "Go on" once
  // the calling is paused.
  EXPECT_EQ(Text("callerPauseButton.label"), "Pause");
  Do({"press callerPauseButton"});
  EXPECT_EQ(Text("callerPauseButton.label"), "Go on");
  Do({"press callerCheckButton"});
  // The check is tried in three states: no number typed, 30, which is outside 1 to 20, and 7, a
  // real board. With the calling paused near its start that board cannot be full, so its verdict
  // lists the cards it lacks.
  EXPECT_EQ(Dump("check")["verdict"], "Type the board's number");
  Do({"type checkBoardNumber 30", "press checkBoardButton"});
  EXPECT_EQ(Dump("check")["verdict"], "No board has that number: they go from 1 to 20");
  Do({"type checkBoardNumber 7", "press checkBoardButton"});
  const json check = Dump("check");
  EXPECT_EQ(check["board"], "Board 7");
  EXPECT_NE(check["verdict"].get<std::string>().find(" missing: The "), std::string::npos)
      << check["verdict"];
}

// ---- A table of an English and a Spanish phone -----------------------------------------------

// Ana's phone in English hosts; Beto's in Spanish joins. Returns every datagram sent.
std::vector<platform::MemoryNetwork::Datagram> PlayAMixedTable(Language host, Language player,
                                                               std::string* hostTitle,
                                                               std::string* playerTitle,
                                                               std::vector<platform::AudioClip>* calls) {
  testing_support::Lan lan;
  // The seeds are the same in each call, so two tables played in different languages deal the same
  // boards and the same deck, and their datagrams can be compared one by one.
  testing_support::Phone& ana = lan.Add(testing_support::PhoneAddress(2), 11, {}, host);
  testing_support::Phone& beto = lan.Add(testing_support::PhoneAddress(3), 22, {}, player);
  auto press = [&lan](testing_support::Phone& p, const std::string& name) {
    // A click runs its handlers outside Step, which leaves the class-wide instances on the last
    // phone it ran, Beto's. Without the switch, a press on Ana's phone could act on his game.
    // `type` needs it for the same reason.
    lan.Use(p);
    p.engine().scene().FindComponent<platform::Button>(name)->Click();
    lan.Step();
  };
  auto type = [&lan](testing_support::Phone& p, const std::string& name, const std::string& text) {
    lan.Use(p);
    p.engine().scene().FindComponent<platform::InputField>(name)->SetText(text);
    lan.Step();
  };
  auto text = [](testing_support::Phone& p, const std::string& name) {
    return p.engine().scene().FindComponent<platform::Text>(name)->text();
  };
  for (auto [p, name] : {std::pair{&ana, "Ana"}, std::pair{&beto, "Beto"}}) {
    type(*p, "nameInputField", name);
    press(*p, "playButton");
    press(*p, "friendsButton");
  }
  press(ana, "createRoomOpenButton");
  type(ana, "newRoomName", "Mesa");
  press(ana, "createRoomButton");
  // The 12 seconds are game time, at most 720 frames, and the wait ends at the first frame in
  // which the room heads Beto's list. He can only press its join button once the row is there.
  lan.StepUntil([&] { return text(beto, "roomName[0]") == "Mesa"; }, 12);
  press(beto, "roomJoinButton[0]");
  // Network time moves only as frames run, so these frames carry the join between the phones
  // before the next press.
  lan.Step(5);
  press(beto, "waitRoomButton");
  lan.Step(5);
  press(ana, "waitRoomButton");
  lan.RunFor(12);
  *hostTitle = text(ana, "boardTitle");
  *playerTitle = text(beto, "boardTitle");
  // The clips are copied out, and so are the datagrams returned below, because the phones and
  // their histories end with this call.
  for (const auto& played : ana.gm().gameObject()->GetComponent<platform::AudioSource>()->history()) {
    calls->push_back(played.clip);
  }
  return lan.network->sent;
}

// A datagram with its room's id and its seats' tokens left out: every room draws its own.
std::string WithoutTokens(const platform::MemoryNetwork::Datagram& d) {
  // Only the value goes: `"seat":"0f3a"` becomes `"seat":""`, and the key stays, so a record that
  // lacks it still differs. The pattern is compiled once, as this runs for every datagram of two
  // games.
  static const std::regex token(R"re("(room|seat)":"[0-9a-f]*")re");
  return d.from + " " + d.to + " " +
         std::regex_replace(std::string(d.bytes.begin(), d.bytes.end()), token, "\"$1\":\"\"");
}

TEST(MixedTable, EachPhoneShowsItsOwnLanguageTheHostSpeaksItsOwnAndTheWireIsTheSame) {
  std::string hostTitle, playerTitle;
  std::vector<platform::AudioClip> calls;
  const auto mixed =
      PlayAMixedTable(Language::kEnglish, Language::kSpanish, &hostTitle, &playerTitle, &calls);
  EXPECT_EQ(hostTitle.rfind("Board ", 0), 0u) << hostTitle;
  EXPECT_EQ(playerTitle.rfind("Loteria ", 0), 0u) << playerTitle;
  // With no calls the loop below would check nothing and pass.
  ASSERT_FALSE(calls.empty());
  for (const platform::AudioClip& call : calls) {
    EXPECT_EQ(call.language, Language::kEnglish) << call.key;
    EXPECT_EQ(call.speech.rfind("The ", 0) == 0 || call.speech == "Death", true) << call.speech;
  }

  std::string spanishHost, spanishPlayer;
  std::vector<platform::AudioClip> spanishCalls;
  const auto spanish = PlayAMixedTable(Language::kSpanish, Language::kSpanish, &spanishHost,
                                       &spanishPlayer, &spanishCalls);
  // The sizes must agree before the loop, which uses one index for both lists. Sender, receiver,
  // order and contents are all compared, so a translated word that got into a message would show
  // up here.
  ASSERT_EQ(mixed.size(), spanish.size());
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    EXPECT_EQ(WithoutTokens(mixed[i]), WithoutTokens(spanish[i])) << "datagram " << i;
  }
  // The word for the board differs by language but its number must not: from the first space on,
  // "Board 7" and "Loteria 7" both leave " 7".
  EXPECT_EQ(spanishHost.substr(spanishHost.find(' ')), hostTitle.substr(hostTitle.find(' ')));
}

}  // namespace
