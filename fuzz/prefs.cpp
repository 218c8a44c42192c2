// The preference file with any bytes in it: the store opens it (or sets it aside), the name it
// holds comes back cleaned, and a name written is read back the same by a new store.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "platform/names.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(fuzzing::ScratchDir(), ec)) {
    std::filesystem::remove_all(e.path(), ec);
  }
  const std::filesystem::path path = fuzzing::ScratchDir() / "prefs.json";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                              static_cast<std::streamsize>(size));
  platform::PrefStore prefs(path);
  const std::string name = platform::names::Cleaned(prefs.GetString("name"));
  prefs.SetString("name", name + "!");
  if (platform::PrefStore(path).GetString("name") != name + "!") fuzzing::Broken();
  return 0;
}
