#include <dlfcn.h>

#include <mutex>
#include <system_error>

#include "platform/executable.h"
#include "print/PrinterModule.h"

namespace print {

std::filesystem::path PrinterModuleFor(const std::filesystem::path& executable) {
  if (executable.empty()) return {};
  const std::filesystem::path home = executable.parent_path();
  std::error_code ec;
  for (const std::filesystem::path& candidate :
       {(home / LOTERIA_PRINTER_FROM_BIN / kPrinterModuleName).lexically_normal(),
        home / kPrinterModuleName}) {
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

namespace {

// Loaded once and kept for the rest of the run; the error is kept too, so a missing module is
// reported the same way each time.
struct Loaded {
  PrinterEntry entry = nullptr;
  std::string error;
};

const Loaded& LoadPrinter() {
  static Loaded loaded;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::filesystem::path module = PrinterModuleFor(platform::ExecutablePath());
    if (module.empty()) {
      loaded.error = std::string("the board printer is missing: ") + kPrinterModuleName +
                     " is neither in the game's lib/loteria nor beside it";
      return;
    }
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = dlerror();
      loaded.error = "the board printer cannot be loaded: " + std::string(why ? why : module.string());
      return;
    }
    loaded.entry = reinterpret_cast<PrinterEntry>(dlsym(handle, kPrinterEntryName));
    if (loaded.entry == nullptr) {
      loaded.error = "the board printer " + module.string() + " has no " + kPrinterEntryName;
    }
  });
  return loaded;
}

}  // namespace

std::string PrintBoardsWithModule(const scene::CatalogueData& catalogue,
                                  const std::filesystem::path& pdf, const PrintOptions& options) {
  const Loaded& printer = LoadPrinter();
  if (printer.entry == nullptr) return printer.error;
  std::string error;
  printer.entry(catalogue, pdf, options, error);
  return error;
}

}  // namespace print
