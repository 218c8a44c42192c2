#pragma once
// The preference store: a small JSON object of text values in one file. Every write replaces
// the file atomically (a temporary file of its own, then rename), so it is never half written,
// also when two processes share it.
//
// Reading never stops the game and never loses what the file held:
// - a missing file is a first run: an empty store;
// - a corrupt file (not a JSON object, too big, nested too deep) gives an empty store, a log
//   line, and is moved aside to "<name>.corrupt" (then ".corrupt.2", ".corrupt.3"...: a copy
//   never replaces an earlier one);
// - a file that cannot be read gives an empty store and a log line, and is moved aside to
//   "<name>.unreadable" (numbered the same way) just before the first write replaces it; when
//   it cannot be moved aside, nothing is written;
// - a path that is not a regular file (a FIFO, a device, a directory) is neither read nor
//   written: the store lives in memory for this run;
// - a path that is a symbolic link is read and written through the link: the file it points
//   to is replaced, keeping its mode, and the link stays (a link that cannot be read through
//   is moved aside itself, as above; a link of another user's, but root's, is not followed:
//   the store lives in memory for this run);
// - temporary files that a write killed half-way left beside the file ("<name>.XXXXXX", no
//   longer locked by a live writer) are removed when the store is opened.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace platform {

class PrefStore {
 public:
  // Larger files, or files nested deeper, are taken as corrupt: no real preference file comes
  // near either, and a deeper one would overflow the stack when written back.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;
  static constexpr int kMaxNesting = 64;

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
  // The file read and written: the path, or what it points to when it is a symbolic link.
  const std::filesystem::path& file() const { return file_; }
  // Reads the file again, dropping what is in memory.
  void Reload();

 private:
  enum class FileState {
    kOurs,          // missing or read: a write may replace it
    kSetAside,      // could not be read, or a corrupt file could not be moved: move it first
    kNotAFile,      // not a regular file: never read nor written
  };
  bool Save();
  // Renames the file to the first free "<path>.<kind>[.N]"; true when it is gone from the path.
  bool MoveAside(const char* kind);
  // Removes the temporary files of writes that were killed before they finished.
  void RemoveStaleTemporaries() const;

  std::filesystem::path path_;
  std::filesystem::path file_;
  FileState state_ = FileState::kOurs;
  const char* asideKind_ = "unreadable";
  // Entries of other kinds than text are kept as they were found, so a write loses none.
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace platform
