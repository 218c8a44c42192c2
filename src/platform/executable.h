// Where the running game's own binary is, for what it finds beside itself (its assets, its
// printer module), wherever it was installed or moved to.
#pragma once

#include <filesystem>

namespace platform {

// The running binary's path, or an empty path when the system does not say.
std::filesystem::path ExecutablePath();

}  // namespace platform
