// The printable boards, read back as a reader would: the PDF's pages and their size (pdfinfo),
// a page drawn back to pixels (pdftoppm) with each card of a board where the board puts it,
// and the answers when the file cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "print/BoardPrinter.h"
#include "scene/CardDesign.h"
#include "scene/CatalogueFile.h"
#include "scene/Game.h"
#include "../test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  scene::Rgb At(double x, double y) const {
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// Page `page` of `pdf` at 72 dpi: one pixel a point.
Pixels RenderPage(const fs::path& pdf, int page, const fs::path& dir) {
  const fs::path stem = dir / "page";
  Shell("pdftoppm -r 72 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) +
      " '" + pdf.string() + "' '" + stem.string() + "'");
  std::ifstream in(stem.string() + ".ppm", std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Pixels p;
  in >> magic >> p.width >> p.height >> maxValue;
  in.get();
  p.rgb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  if (magic != "P6" || !in) p.width = p.height = 0;
  return p;
}

struct PrintTest : ::testing::Test {
  testing_support::TempDir dir;
  scene::CatalogueData catalogue = scene::LoadCatalogue(scene::AssetsDir() / "catalogue.json");
  fs::path pdf = dir.path() / "tablas.pdf";

  void SetUp() override {
    ASSERT_FALSE(Shell("command -v pdftoppm pdfinfo").empty()) << "poppler-utils (install-deps.sh)";
  }
};

TEST_F(PrintTest, TwoBoardsAPageThenTheCardsOnPaperOfEitherSize) {
  struct Case {
    print::Paper paper;
    const char* size;  // as pdfinfo writes the first page's
  };
  for (const Case c : {Case{print::Paper::kA4, "841.89 x 595.276 pts (A4)"},
                       Case{print::Paper::kLetter, "792 x 612 pts (letter)"}}) {
    ASSERT_EQ(print::PrintBoards(catalogue, pdf, {.paper = c.paper, .artDir = {}}), "");
    const std::string info = Shell("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("Pages:           11"), std::string::npos) << info;
    EXPECT_NE(info.find(std::string("Page size:       ") + c.size), std::string::npos) << info;
    // The cards' page stands upright.
    const std::string last = Shell("pdfinfo -f 11 -l 11 '" + pdf.string() + "'");
    const print::PageSize upright = print::SizeOf(c.paper);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g x %g", upright.width, upright.height);
    EXPECT_NE(last.find(expected), std::string::npos) << last;
    EXPECT_FALSE(fs::exists(pdf.string() + ".part"));
  }
}

TEST_F(PrintTest, EveryCardOfABoardIsInItsCellWithItsOwnColour) {
  ASSERT_EQ(print::PrintBoards(catalogue, pdf), "");
  // Page 2 holds boards 3 and 4, side by side.
  const Pixels page = RenderPage(pdf, 2, dir.path());
  ASSERT_GT(page.width, 800);
  for (int slot = 0; slot < 2; ++slot) {
    const std::size_t board = 2 + static_cast<std::size_t>(slot);
    const print::Box box = print::BoardBox(print::Paper::kA4, slot);
    for (int i = 0; i < 16; ++i) {
      const print::Box cell = print::CellBox(box, i);
      const int number = catalogue.cards[static_cast<std::size_t>(catalogue.boards[board][static_cast<std::size_t>(i)])].number;
      // Low in the picture frame, left of the picture: the card's pastel.
      const double ux = cell.w / scene::kCardWidth, uy = cell.h / scene::kCardHeight;
      const scene::Rgb seen = page.At(cell.x + (scene::kFrameX + 10) * ux,
                                      cell.y + (scene::kFrameY + scene::kFrameH - 10) * uy);
      const scene::Rgb pastel = scene::PastelFor(number);
      EXPECT_NEAR(seen.r, pastel.r, 14) << "board " << board + 1 << " cell " << i;
      EXPECT_NEAR(seen.g, pastel.g, 14) << "board " << board + 1 << " cell " << i;
      EXPECT_NEAR(seen.b, pastel.b, 14) << "board " << board + 1 << " cell " << i;
    }
  }
}

// The boards print in the game's language: their titles, the cards' names and the cards page.
TEST_F(PrintTest, TheWordsPrintedAreInTheGamesLanguage) {
  const auto texts = scene::LoadTranslations(scene::AssetsDir());
  struct Case {
    platform::Language language;
    std::vector<std::string> printed;  // as pdftotext reads them back
    std::string title;                 // as pdfinfo does
  };
  const Case cases[] = {
      {platform::Language::kSpanish,
       {"Loteria 1", "Loteria 20", "El gallo", "La estrella", "Las cartas, para recortar y cantar"},
       "Lotería: tablas y cartas"},
      {platform::Language::kEnglish,
       {"Board 1", "Board 20", "The Rooster", "The Star", "The cards, to cut out and call"},
       "Lotería: boards and cards"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(print::PrintBoards(scene::InLanguage(catalogue, *texts, c.language), pdf,
                                 print::InLanguage({}, *texts, c.language)),
              "");
    const std::string words = Shell("pdftotext '" + pdf.string() + "' -");
    for (const std::string& w : c.printed) EXPECT_NE(words.find(w), std::string::npos) << w;
    EXPECT_NE(Shell("pdfinfo '" + pdf.string() + "'").find(c.title), std::string::npos) << c.title;
  }
}

TEST_F(PrintTest, AFileThatCannotBeWrittenIsSaidAndNothingIsLeftBehind) {
  // A pipe, a device and a folder are never written or replaced (nor waited on).
  const fs::path fifo = dir.path() / "pipe.pdf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder.pdf");
  for (const fs::path& bad : {fifo, fs::path("/dev/null"), dir.path() / "folder.pdf",
                              dir.path() / "no" / "such" / "folder" / "t.pdf"}) {
    const std::string error = print::PrintBoards(catalogue, bad);
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Nothing half written is left beside them.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder.pdf", "pipe.pdf"}));
  // A file already there is replaced whole, with a new file's permissions.
  { std::ofstream(pdf) << "old"; }
  ASSERT_EQ(print::PrintBoards(catalogue, pdf), "");
  EXPECT_GT(fs::file_size(pdf), 100000u);
  EXPECT_NE(fs::status(pdf).permissions() & fs::perms::owner_read, fs::perms::none);
  // Without the emoji font or the art, the boards still print (medallions on plain cards).
  print::PrintOptions bare;
  bare.emojiFont = (dir.path() / "none.ttf").string();
  bare.artDir = dir.path() / "no-art";
  EXPECT_EQ(print::PrintBoards(catalogue, pdf, bare), "");
  EXPECT_NE(Shell("pdfinfo '" + pdf.string() + "'").find("Pages:           11"), std::string::npos);
}

}  // namespace
