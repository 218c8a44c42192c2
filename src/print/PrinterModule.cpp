// The board printer as a module of its own: the game loads it (and cairo, librsvg, pango and
// the rest of their stack) only when it prints, so that none of them is loaded at its start.
#include "print/PrinterModule.h"

#include <exception>

#include "print/BoardPrinter.h"

extern "C" __attribute__((visibility("default"))) void loteria_print_boards(
    const scene::CatalogueData& catalogue, const std::filesystem::path& pdf,
    const print::PrintOptions& options, std::string& error) {
  // Nothing thrown here may cross into the game: it becomes the answer's error.
  try {
    error = print::PrintBoards(catalogue, pdf, options);
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "the board printer failed";
  }
}
