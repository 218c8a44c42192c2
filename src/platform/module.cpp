/*
 * Finds a shared object near the game's executable, loads it and looks up one symbol in it.
 * LoadModuleEntry joins the two steps, ModuleFor and LoadModuleEntryAt; whichever fails, the
 * caller gets a null entry and a sentence in `error`.
 */
#include "platform/module.h"

#include <dlfcn.h>

#include <mutex>
#include <system_error>

#include "platform/executable.h"

namespace platform {

std::filesystem::path ModuleFor(const std::filesystem::path& executable, std::string_view name) {
  if (executable.empty() || name.empty()) return {};
  const std::filesystem::path home = executable.parent_path();
  std::error_code ec;
  for (const std::filesystem::path& candidate :
       {(home / LOTERIA_MODULES_FROM_BIN / name).lexically_normal(), home / name}) {
    // With the error code passed in, a path that cannot be examined counts as absent instead of
    // throwing. The first hit wins, so the modules directory goes before the executable's own.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

ModuleEntry LoadModuleEntryAt(std::string_view what, const std::filesystem::path& module,
                              const char* entry) {
  ModuleEntry found;
  std::error_code ec;
  if (module.empty() || !std::filesystem::is_regular_file(module, ec)) {
    found.error = std::string(what) + " is missing: " +
                  (module.empty() ? std::string("no module") : module.string() + " is no file");
    return found;
  }
  // dlerror's answer belongs to the thread that asks, but a module may be loaded on any thread
  // and dlerror is not promised to be safe beside another thread's dlopen: one load at a time.
  static std::mutex loading;
  std::lock_guard<std::mutex> lock(loading);
  // RTLD_NOW resolves the module's functions here, so an unresolved one fails with a message now
  // and not at a later call; RTLD_LOCAL keeps its symbols from modules loaded afterwards.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    found.error = std::string(what) + " cannot be loaded: " + (why ? why : module.string());
    return found;
  }
  // The handle is never closed, since that could unmap the code `entry` points into.
  found.entry = dlsym(handle, entry);
  if (found.entry == nullptr) found.error = std::string(what) + " " + module.string() + " has no " + entry;
  return found;
}

ModuleEntry LoadModuleEntry(std::string_view what, std::string_view name, const char* entry) {
  const std::filesystem::path module = ModuleFor(ExecutablePath(), name);
  if (module.empty()) {
    ModuleEntry missing;
    missing.error = std::string(what) + " is missing: " + std::string(name) +
                    " is neither in the game's lib/loteria nor beside it";
    return missing;
  }
  return LoadModuleEntryAt(what, module, entry);
}

}  // namespace platform
