#pragma once
// The printable boards: a PDF of the catalogue's boards, two to a page, each titled as the game
// titles it ("Loteria 7"), every card with its picture, number and name, crop marks to cut by,
// and a last page of the deck's cards for a caller without a screen. Drawn with cairo from the
// same card stock and pictures as the screen's art: vector where the art is vector (the stock,
// the harp, the text), the emoji pictures at 300 dpi.
#include <filesystem>
#include <string>

#include "platform/language.h"

namespace scene {
struct CatalogueData;
}

namespace print {

enum class Paper { kA4, kLetter };

struct PrintOptions {
  Paper paper = Paper::kA4;
  std::filesystem::path artDir;  // the SVG parts' folder (empty: the game's assets/art)
  std::string emojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // The printed words, in the language printed (the catalogue's names come in it too):
  // a board's title with "%s" for its number, the cards page's title, the document's title.
  struct Words {
    std::string boardTitle = N_("Loteria %s");
    std::string cardsTitle = N_("Las cartas, para recortar y cantar");
    std::string documentTitle = N_("Lotería: tablas y cartas");
  } words = {};
};

// The paper's size in points (1/72 inch), portrait.
struct PageSize {
  double width, height;
};
PageSize SizeOf(Paper paper);

// Where a board goes on its page (points): board `slot` (0 or 1) of a landscape page.
struct Box {
  double x, y, w, h;
};
Box BoardBox(Paper paper, int slot);
// Cell `i` (row by row) of a board drawn in `board`.
Box CellBox(const Box& board, int i);

// `options` with its words in `language`.
inline PrintOptions InLanguage(PrintOptions options, const platform::Translations& texts,
                               platform::Language language) {
  for (std::string* words : {&options.words.boardTitle, &options.words.cardsTitle,
                             &options.words.documentTitle}) {
    *words = texts.Of(language, *words);
  }
  return options;
}

// Writes the PDF; returns empty, or what went wrong (the file is then not left half written).
std::string PrintBoards(const scene::CatalogueData& catalogue, const std::filesystem::path& pdf,
                        const PrintOptions& options = {});

}  // namespace print
