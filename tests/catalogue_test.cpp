// The catalogue file and its preparation: numbering, sorted copies and the two shuffles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/utf8.h"
#include "platform/widgets.h"
#include "scene/CatalogueFile.h"
#include "shell/Catalogue.h"
#include "test_support.h"

using testing_support::ScriptedRandom;

namespace {

// Checks the catalogue in three ways. The installed catalogue.json is loaded and its deck and
// boards are measured; small JSON texts and temporary folders then exercise parsing and the search
// for the assets folder; last, a generated Deck is run through the preparation steps. The
// preparation tests rely on order: numbering sets the ids, the sorted copies capture them, and
// only then do the shuffles rearrange the working lists. ScriptedRandom records each requested
// range and can supply chosen draws, so permutations and record identity can be checked exactly.
std::size_t CodePoints(const std::string& s) { return platform::CodePointCount(s); }

TEST(CatalogueFileTest, HoldsTheTraditionalDeckWithTheTwoReplacements) {
  const auto data = scene::LoadCatalogue(scene::AssetsDir() / "catalogue.json");
  // Must stop the test on failure: the fixed indexes below go up to 53 and would read past the end
  // of a shorter deck.
  ASSERT_EQ(data.cards.size(), 54u);
  std::set<std::string> names;
  for (std::size_t i = 0; i < data.cards.size(); ++i) {
    const auto& c = data.cards[i];
    EXPECT_EQ(c.number, static_cast<int>(i) + 1);
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_FALSE(c.speech.empty()) << c.name;
    if (c.name == "El arpa") {
      EXPECT_FALSE(c.emoji.has_value()) << "the harp is drawn, the font has no harp";
    } else {
      // Asserted, not just expected, because the next line dereferences the optional.
      ASSERT_TRUE(c.emoji.has_value()) << c.name;
      // Counts code points, not bytes or visible symbols: an emoji followed by a variation
      // selector is two code points and would fail.
      EXPECT_EQ(CodePoints(*c.emoji), 1u) << c.name;
    }
  }
  EXPECT_EQ(data.cards[0].name, "El gallo");
  EXPECT_EQ(data.cards[25].name, "La piñata");
  EXPECT_EQ(data.cards[37].name, "El maíz");
  EXPECT_EQ(data.cards[53].name, "La rana");
}

TEST(CatalogueFileTest, BoardsAreDistinctFullAndSpreadEvenlyOverTheDeck) {
  const auto data = scene::LoadCatalogue(scene::AssetsDir() / "catalogue.json");
  ASSERT_GE(data.boards.size(), 16u);
  std::map<int, int> appearances;
  std::set<std::vector<int>> distinct;
  for (const auto& board : data.boards) {
    ASSERT_EQ(board.size(), 16u);
    EXPECT_EQ(std::set<int>(board.begin(), board.end()).size(), 16u);
    // Sorting a copy makes position irrelevant, so two boards with the same cards in a different
    // layout still collide in the set.
    std::vector<int> sorted = board;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(distinct.insert(sorted).second) << "two boards hold the same cards";
    for (int id : board) ++appearances[id];
  }
  // The map gains an entry only when an id is seen, so a card on no board shows up here as a
  // missing entry; the least count below could not reveal it.
  ASSERT_EQ(appearances.size(), 54u) << "every card is on some board";
  int least = 1 << 30, most = 0;
  for (const auto& [id, n] : appearances) {
    least = std::min(least, n);
    most = std::max(most, n);
  }
  // Equal counts are possible only when the slots divide by 54. With 20 boards, 320 slots over 54
  // cards means 50 cards appear six times and 4 appear five times.
  EXPECT_LE(most - least, 1);
}

TEST(CatalogueFileTest, BrokenFilesAreRefusedWithAMessageNamingTheProblem) {
  const std::string card = R"({"number":1,"name":"El gallo","emoji":"x","speech":"El gallo"})";
  auto board = [](const std::string& ids) { return R"({"number":1,"ids":[)" + ids + "]}"; };
  // The right length, and 0 is a valid id in a one-card deck, so only the repetition is left to be
  // refused.
  const std::string sixteen = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
  struct Case {
    std::string text;
    std::string message;
  };
  // Each text is broken so that one particular message must come out. The board holding just id 1
  // is both too short and out of range; expecting "outside the 1 cards" pins the range check as
  // the one reported first.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"boards":[]})", "no \"cards\""},
      {R"({"cards":[)" + card + R"(],"boards":[)" + board("0") + "]}", "16 cards"},
      {R"({"cards":[)" + card + R"(],"boards":[)" + board("1") + "]}", "outside the 1 cards"},
      {R"({"cards":[)" + card + R"(],"boards":[)" + board(sixteen) + "]}", "repeats card 0"},
      {R"({"cards":[)" + card + R"(],"boards":[]})", "no boards"},
      {R"({"cards":[{"number":1}],"boards":[]})", "card 1 has no name"},
      {R"({"cards":[{"number":1e300,"name":"x"}],"boards":[]})", "card 1 has a number that is not one"},
      {R"({"cards":[{"number":"1","name":"x"}],"boards":[]})", "card 1 has a number that is not one"},
      {R"({"cards":[{"number":2.5,"name":"x"}],"boards":[]})", "card 1 has a number that is not one"},
  };
  for (const Case& c : cases) {
    try {
      scene::ParseCatalogue(c.text);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const scene::CatalogueError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << e.what() << " for " << c.text;
    }
  }
}

TEST(CatalogueFileTest, AVerseIsReadWhereItIsTextAndLeftEmptyOtherwise) {
  // Builds a valid file of 16 cards and one board holding ids 0 to 15. The verse is pasted in as
  // raw JSON on every card, so a malformed value breaks the whole text, not just one field.
  auto file = [](const std::string& verse) {
    std::string ids;
    for (int i = 0; i < 16; ++i) ids += (i ? "," : "") + std::to_string(i);
    std::string cards;
    for (int i = 0; i < 16; ++i) {
      cards += std::string(i ? "," : "") + R"({"name":"C)" + std::to_string(i) + R"(")" +
               (verse.empty() ? "" : R"(,"verse":)" + verse) + "}";
    }
    return R"({"cards":[)" + cards + R"(],"boards":[{"ids":[)" + ids + "]}]}";
  };
  struct Case {
    std::string verse;  // the JSON value, or empty for no key
    // The verse expected on the card, or "(refused)" where parsing must throw. NaN is not JSON and
    // is refused, while a number, null or an array is valid JSON of the wrong type and reads as
    // empty.
    std::string read;
  };
  const std::string huge(1 << 20, 'a');
  const Case cases[] = {
      {"", ""},
      {R"("Canta al alba.")", "Canta al alba."},
      {"5", ""},
      {"null", ""},
      {"NaN", "(refused)"},
      {R"(["a"])", ""},
      {std::string(200, '[') + std::string(200, ']'), ""},
      {"\"" + huge + "\"", huge},
  };
  for (const Case& c : cases) {
    try {
      const scene::CatalogueData data = scene::ParseCatalogue(file(c.verse));
      // This also catches a text accepted by mistake: its verse would be compared with "(refused)"
      // and differ. Only 40 characters go into the message, which keeps the megabyte verse out of
      // the log.
      EXPECT_EQ(data.cards[3].verse, c.read) << c.verse.substr(0, 40);
    } catch (const scene::CatalogueError&) {
      EXPECT_EQ(c.read, "(refused)") << c.verse.substr(0, 40);
    }
  }
}

// A small catalogue as a scene would supply it, with scene ids that numbering ignores.
struct Deck {
  std::vector<CardRef> cards;
  std::vector<BoardRef> boards;
  std::vector<CardRef> sortedCards;
  std::vector<BoardRef> sortedBoards;
  // Keeps the very arrays handed to the boards, so a test can tell a shared array from an equal
  // copy by comparing pointers.
  std::vector<std::shared_ptr<CardIds>> sceneIds;

  // Ids start at 100 for cards and are -7 for every board, so a test expecting 0, 1, 2 passes only
  // if numbering replaced them. Sprite and sound keys carry the original index, which lets
  // contents be traced after a shuffle.
  Deck(int nCards, int nBoards) {
    for (int i = 0; i < nCards; ++i) {
      cards.push_back(std::make_shared<Card>(Card{
          100 + i, platform::Sprite{"card:" + std::to_string(i)},
          platform::AudioClip{"sound:" + std::to_string(i), "carta " + std::to_string(i)}}));
    }
    for (int i = 0; i < nBoards; ++i) {
      // Board 2 holds 2, 3, 4. The ids may run past the deck, as in Deck(1, 1), where the board
      // holds 0, 1, 2 beside a single card.
      auto ids = std::make_shared<CardIds>(CardIds{i, i + 1, i + 2});
      sceneIds.push_back(ids);
      boards.push_back(std::make_shared<Board>(
          Board{-7, ids, platform::Sprite{"board:" + std::to_string(i)},
                platform::Sprite{"bg:" + std::to_string(i)}}));
    }
  }

  // The order matters: copying before numbering would keep the scene's ids in the sorted lists,
  // and copying after a shuffle would lose their order. Cards are shuffled before boards, which
  // fixes the sequence of draws.
  void Prepare(platform::RandomSource& random) {
    catalogue::Number(cards, boards);
    catalogue::CopyCardsAndBoards(cards, boards, sortedCards, sortedBoards);
    catalogue::ShuffleCards(cards, random);
    catalogue::ShuffleBoards(boards, random);
  }
};

// Where a binary finds its assets: its prefix's share/loteria when installed, else assets/
// beside it (the build tree), else $LOTERIA_ASSETS; a folder counts only if it holds a
// catalogue file.
TEST(CatalogueFileTest, AssetsAreFoundFromWhereTheBinaryIs) {
  testing_support::TempDir tmp;
  const std::filesystem::path root = tmp.path();
  // An empty JSON object is enough here, because the search looks for the file and does not judge
  // its contents.
  auto holdCatalogue = [](const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "catalogue.json") << "{}";
  };
  // An installed prefix that also has assets/ beside its binary: the prefix's own wins.
  holdCatalogue(root / "both/share/loteria");
  holdCatalogue(root / "both/bin/assets");
  // A build tree.
  holdCatalogue(root / "build/assets");
  // Folders named right whose catalogue is not a file.
  std::filesystem::create_directories(root / "hollow/share/loteria/catalogue.json");
  std::filesystem::create_directories(root / "hollow/bin/assets/catalogue.json");
  // This folder is never created, so the cases expecting it also show that the environment's value
  // is returned unchecked.
  const std::string env = (root / "from-env").string();

  struct Case {
    const char* what;
    std::filesystem::path executable;
    const char* fromEnv;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"installed", root / "both/bin/loteria", env.c_str(), root / "both/share/loteria"},
      {"the build tree", root / "build/loteria", env.c_str(), root / "build/assets"},
      {"neither: the environment", root / "hollow/bin/loteria", env.c_str(), env},
      {"an unknown binary: the environment", {}, env.c_str(), env},
      {"nothing: the installed place, for the error to name",
       root / "hollow/bin/loteria", nullptr, root / "hollow/share/loteria"},
      {"an empty variable counts as unset", root / "hollow/bin/loteria", "",
       root / "hollow/share/loteria"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(scene::AssetsDirFor(c.executable, c.fromEnv), c.expected);
  }
}

// $LOTERIA_ASSETS is taken as it stands when nothing is found beside the binary; whatever it
// names, the start fails with a message instead of hanging or reading without end.
TEST(CatalogueFileTest, AnAssetsFolderFromTheEnvironmentThatCannotServeFailsTheStart) {
  testing_support::TempDir tmp;
  const std::filesystem::path root = tmp.path();
  // Neither share/loteria nor bin/assets exists under this root, so the search has to fall through
  // to the environment value.
  const std::filesystem::path executable = root / "bin/loteria";
  auto folder = [&](const std::string& name) {
    std::filesystem::create_directories(root / name);
    return root / name;
  };
  const auto fifo = folder("fifo");
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that simply
  // opened the path would hang here.
  ASSERT_EQ(mkfifo((fifo / "catalogue.json").c_str(), 0600), 0);
  const auto device = folder("device");
  // Reading /dev/zero never reaches an end of file, and the link makes it look like an ordinary
  // catalogue path.
  std::filesystem::create_symlink("/dev/zero", device / "catalogue.json");
  const auto nested = folder("nested");
  std::filesystem::create_directories(nested / "catalogue.json");
  const std::string values[] = {
      fifo.string(),
      device.string(),
      nested.string(),
      (root / "missing").string(),
      std::string(100000, 'a'),
      (root / "\xff\xfe\xc3(").string(),
  };
  for (const std::string& value : values) {
    SCOPED_TRACE(value.substr(0, 80));
    const std::filesystem::path dir = scene::AssetsDirFor(executable, value.c_str());
    EXPECT_EQ(dir, value);
    EXPECT_THROW(scene::LoadCatalogue(dir / "catalogue.json"), scene::CatalogueError);
  }
}

TEST(CataloguePreparationTest, MakesExactlyNDrawsTheKthFromKToNCardsFirst) {
  for (auto [nCards, nBoards] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{0, 0},
                                 std::pair{54, 20}}) {
    Deck deck(nCards, nBoards);
    ScriptedRandom random;
    deck.Prepare(random);
    // Pairs of first index and count, the count itself being out of range. Five cards and three
    // boards give (0,5) to (4,5), then (0,3) to (2,3): eight draws. The last draw of each shuffle
    // has one possible value but must still be made.
    std::vector<std::pair<int, int>> expected;
    for (int k = 0; k < nCards; ++k) expected.emplace_back(k, nCards);
    for (int k = 0; k < nBoards; ++k) expected.emplace_back(k, nBoards);
    EXPECT_EQ(random.calls, expected) << nCards << " cards, " << nBoards << " boards";
    EXPECT_EQ(deck.sortedCards.size(), static_cast<std::size_t>(nCards));
    EXPECT_EQ(deck.sortedBoards.size(), static_cast<std::size_t>(nBoards));
  }
}

TEST(CataloguePreparationTest, ScriptedDrawsGiveTheForwardFisherYatesPermutation) {
  Deck deck(4, 0);
  ScriptedRandom random({2, 3, 2, 3});
  deck.Prepare(random);
  // [0 1 2 3] -> swap(0,2) [2 1 0 3] -> swap(1,3) [2 3 0 1] -> swap(2,2) -> swap(3,3)
  std::vector<int> ids;
  for (const auto& c : deck.cards) ids.push_back(c->id);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 0, 1}));
  for (const auto& c : deck.cards) {
    // Pictures and sounds travel with their id.
    EXPECT_EQ(c->cardSprite, deck.sortedCards[static_cast<std::size_t>(c->id)]->cardSprite);
    // An id equals the card's position in the sorted list, so indexing by id finds the untouched
    // original of each shuffled card.
    EXPECT_EQ(c->cardSound, deck.sortedCards[static_cast<std::size_t>(c->id)]->cardSound);
  }
}

TEST(CataloguePreparationTest, ShuffleMovesFieldValuesKeepingPositionKsRecordObject) {
  Deck deck(3, 0);
  catalogue::Number(deck.cards, deck.boards);
  // Copies the pointers, not the cards, so the records can be compared by identity after the
  // shuffle.
  const std::vector<CardRef> before = deck.cards;
  ScriptedRandom random({2, 1, 2});  // swap(0,2), then k == a twice
  catalogue::ShuffleCards(deck.cards, random);
  EXPECT_EQ(deck.cards[0], before[0]) << "position 0 keeps its object, with new contents";
  EXPECT_EQ(deck.cards[0]->id, 2);
  EXPECT_NE(deck.cards[1], before[1]) << "k == a leaves a fresh record";
  EXPECT_EQ(deck.cards[1]->id, 1);
  EXPECT_NE(deck.cards[2], before[2]) << "the record that was at a left the array";
  EXPECT_EQ(deck.cards[2]->id, 0);
}

TEST(CataloguePreparationTest, SortedRecordsAreTheirOwnAndShuffledBoardsShareTheSceneArrays) {
  Deck deck(6, 4);
  // The checks below hold for any permutation, so they don't depend on which one this generator
  // yields.
  platform::SharedRandom random(3);
  deck.Prepare(random);
  std::set<int> cardIds, boardIds;
  for (std::size_t i = 0; i < deck.sortedCards.size(); ++i) {
    EXPECT_EQ(deck.sortedCards[i]->id, static_cast<int>(i)) << "the scene's ids are ignored";
    // Compares pointers: no working record may also be a sorted record, or a later change to one
    // would show in the other.
    for (const auto& c : deck.cards) EXPECT_NE(c, deck.sortedCards[i]);
    cardIds.insert(deck.cards[i]->id);
  }
  EXPECT_EQ(cardIds.size(), 6u);
  for (std::size_t i = 0; i < deck.sortedBoards.size(); ++i) {
    const Board& sorted = *deck.sortedBoards[i];
    EXPECT_EQ(sorted.id, static_cast<int>(i));
    EXPECT_EQ(*sorted.ids, *deck.sceneIds[i]);
    // The line above compares contents and this one compares pointers: equal ids in a separate
    // array.
    EXPECT_NE(sorted.ids, deck.sceneIds[i]) << "a sorted board owns a copy of its ids";
    EXPECT_EQ(sorted.boardSprite.key, "board:" + std::to_string(i));
    boardIds.insert(deck.boards[i]->id);
  }
  EXPECT_EQ(boardIds.size(), 4u);
  for (const auto& b : deck.boards) {
    const auto id = static_cast<std::size_t>(b->id);
    EXPECT_EQ(b->ids, deck.sceneIds[id]) << "the shuffle moves array references";
    EXPECT_EQ(b->boardBackground, deck.sortedBoards[id]->boardBackground);
  }
  // Changing the working lists afterwards leaves the sorted ones alone.
  deck.boards[0]->ids->push_back(99);
  deck.cards[0]->cardSprite = platform::Sprite{"changed"};
  // The id pushed above went into an array shared with the scene; the sorted boards keep three ids
  // because theirs are copies.
  for (const auto& b : deck.sortedBoards) EXPECT_EQ(b->ids->size(), 3u);
  for (const auto& c : deck.sortedCards) EXPECT_NE(c->cardSprite.key, "changed");
}

TEST(CataloguePreparationTest, ASingleCardAndASingleBoardComeOutUnchanged) {
  Deck deck(1, 1);
  // No seed is needed: with one card and one board, each draw can only give 0.
  platform::SharedRandom random;
  deck.Prepare(random);
  EXPECT_EQ(deck.cards[0]->id, 0);
  EXPECT_EQ(deck.cards[0]->cardSprite.key, "card:0");
  EXPECT_EQ(deck.boards[0]->id, 0);
  EXPECT_EQ(deck.boards[0]->ids, deck.sceneIds[0]);
}

}  // namespace
