#include <mutex>

#include "platform/module.h"
#include "print/PrinterModule.h"

namespace print {

namespace {

// Loaded once and kept for the rest of the run; the error is kept too, so a missing module is
// reported the same way each time.
const platform::ModuleEntry& LoadPrinter() {
  static platform::ModuleEntry loaded;
  static std::once_flag once;
  std::call_once(once, [] {
    loaded = platform::LoadModuleEntry("the board printer", kPrinterModuleName, kPrinterEntryName);
  });
  return loaded;
}

}  // namespace

std::string PrintBoardsWithModule(const scene::CatalogueData& catalogue,
                                  const std::filesystem::path& pdf, const PrintOptions& options) {
  const platform::ModuleEntry& printer = LoadPrinter();
  if (printer.entry == nullptr) return printer.error;
  std::string error;
  reinterpret_cast<PrinterEntry>(printer.entry)(catalogue, pdf, options, error);
  return error;
}

}  // namespace print
