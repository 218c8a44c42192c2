#pragma once
// The game's way to the board printer, which lives in a module loaded the first time it prints
// (print/PrinterModule.cpp is that module's entry; print/PrinterLoader.cpp finds and loads it).
#include <filesystem>
#include <string>

#include "print/BoardPrinter.h"

namespace print {

// The module's file name, and its entry point's.
inline constexpr const char* kPrinterModuleName = "loteria-print.so";
inline constexpr const char* kPrinterEntryName = "loteria_print_boards";
using PrinterEntry = void (*)(const scene::CatalogueData&, const std::filesystem::path&,
                              const PrintOptions&, std::string&);

// PrintBoards through the module (found as platform/module.h says); a module that cannot be
// found or loaded is the answer's error.
std::string PrintBoardsWithModule(const scene::CatalogueData& catalogue,
                                  const std::filesystem::path& pdf, const PrintOptions& options);

}  // namespace print
