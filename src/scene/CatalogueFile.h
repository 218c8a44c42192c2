#pragma once
// The catalogue file every phone carries: the 54 cards in the traditional order and the printed
// boards. Card and board numbers on the wire are positions in this file.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace scene {

struct CatalogueData {
  struct CardInfo {
    int number = 0;                   // 1-based, as printed on the card
    std::string name;                 // "El gallo"
    std::optional<std::string> emoji;  // the picture's emoji; none where the art is drawn
    std::string speech;               // what the caller says
    std::string verse;                // the card's verse ("Con versos"); empty when it has none
  };
  std::vector<CardInfo> cards;
  std::vector<std::vector<int>> boards;  // card positions (0-based), one per cell
};

class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and checks the file; any problem raises CatalogueError with a message naming it.
CatalogueData LoadCatalogue(const std::filesystem::path& path);
CatalogueData ParseCatalogue(const std::string& text);

// The assets folder (catalogue.json and art/), found from where the running binary is:
// share/loteria of its prefix when installed (../share/loteria from bin/, so a moved prefix
// still works), else assets/ beside it (the build tree), else $LOTERIA_ASSETS.
std::filesystem::path AssetsDir();
// The same choice for a given binary path and value of $LOTERIA_ASSETS (null: unset).
std::filesystem::path AssetsDirFor(const std::filesystem::path& executable, const char* fromEnv);

}  // namespace scene
