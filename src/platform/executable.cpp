/*
 * Asks Linux for the running binary through the /proc/self/exe link; a failed read gives an empty
 * path.
 */
#include "platform/executable.h"

#include <system_error>

namespace platform {

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : executable;
}

}  // namespace platform
