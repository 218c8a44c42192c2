// The game's modules: shared objects it loads only when it needs what they hold (the board
// printer, the sound), so that their libraries cost its start nothing. Installed, they are in
// lib/loteria/ beside bin/; in the build tree, beside the binary.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Where the module `name` of the game binary `executable` is; empty when it is in neither place.
std::filesystem::path ModuleFor(const std::filesystem::path& executable, std::string_view name);

// A module's entry point, or why there is none.
struct ModuleEntry {
  void* entry = nullptr;
  std::string error;  // empty when `entry` was found
};

// Loads the module `name` of the running game and finds `entry` in it. The module stays loaded
// for the rest of the run. `what` names the module in the error ("the board printer").
ModuleEntry LoadModuleEntry(std::string_view what, std::string_view name, const char* entry);
// The same for the module file at `module` (found by ModuleFor, or named by a test).
ModuleEntry LoadModuleEntryAt(std::string_view what, const std::filesystem::path& module,
                              const char* entry);

}  // namespace platform
