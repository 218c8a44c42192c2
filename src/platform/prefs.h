#pragma once
// The preference store: a small JSON object of text values in one file. Every write replaces
// the file atomically (a temporary file of its own, then rename), so it is never half written,
// also when two processes share it. A missing,
// unreadable or corrupt file gives an empty store and a log line, never a stop; a corrupt file
// is kept beside the new one as "<name>.corrupt" so nothing is silently lost.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

class PrefStore {
 public:
  // An empty path keeps the store in memory only.
  explicit PrefStore(std::filesystem::path path = {});

  // $XDG_CONFIG_HOME/loteria/prefs.json, or ~/.config/loteria/prefs.json.
  static std::filesystem::path DefaultPath();

  bool HasKey(const std::string& key) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  // Stores the value and writes the file at once. A failed write is logged; the value stays
  // in memory for this run.
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);

  const std::filesystem::path& path() const { return path_; }
  // Reads the file again, dropping what is in memory.
  void Reload();

 private:
  bool Save() const;

  std::filesystem::path path_;
  // Entries of other kinds than text are kept as they were found, so a write loses none.
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace platform
