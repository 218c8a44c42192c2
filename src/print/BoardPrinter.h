#pragma once
// The printable boards: a PDF of the catalogue's boards, two to a page, each titled as the game
// titles it ("Loteria 7"), every card with its picture, number and name, crop marks to cut by,
// and a last page of the deck's cards for a caller without a screen. Drawn with cairo from the
// same card stock and pictures as the screen's art: vector where the art is vector (the stock,
// the harp, the text), the emoji pictures at 300 dpi.
#include <filesystem>
#include <string>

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

// Writes the PDF; returns empty, or what went wrong (the file is then not left half written).
std::string PrintBoards(const scene::CatalogueData& catalogue, const std::filesystem::path& pdf,
                        const PrintOptions& options = {});

}  // namespace print
