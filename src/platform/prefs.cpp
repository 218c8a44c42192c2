#include "platform/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/log.h"

namespace platform {

PrefStore::PrefStore(std::filesystem::path path) : path_(std::move(path)) { Reload(); }

std::filesystem::path PrefStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : ".") / ".config";
  }
  return base / "loteria" / "prefs.json";
}

void PrefStore::Reload() {
  values_ = nlohmann::json::object();
  if (path_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return;  // first run: nothing stored yet

  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    log::Line("preferences: cannot read " + path_.string() + ", starting empty");
    return;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    std::filesystem::path aside = path_;
    aside += ".corrupt";
    std::filesystem::rename(path_, aside, ec);
    log::Line("preferences: " + path_.string() + " is corrupt, starting empty" +
              (ec ? std::string() : " (old file kept as " + aside.string() + ")"));
    return;
  }
  values_ = std::move(doc);
}

bool PrefStore::HasKey(const std::string& key) const { return values_.contains(key); }

std::string PrefStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() || !it->is_string() ? fallback : it->get<std::string>();
}

void PrefStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  Save();
}

void PrefStore::DeleteKey(const std::string& key) {
  if (values_.erase(key) != 0) Save();
}

bool PrefStore::Save() const {
  if (path_.empty()) return true;
  // Invalid UTF-8 from outside must not stop the write: replace it.
  const std::string text =
      values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  // A temporary file of this write's own, so two writers never share one.
  std::string pattern = path_.string() + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  const std::filesystem::path tmp = pattern;
  if (fd < 0) {
    log::Line("preferences: cannot write beside " + path_.string() + ": " + std::strerror(errno));
    return false;
  }
  std::size_t written = 0;
  bool ok = true;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    log::Line("preferences: writing " + tmp.string() + " failed: " + std::strerror(errno));
    std::filesystem::remove(tmp, ec);
    return false;
  }
  std::filesystem::rename(tmp, path_, ec);
  if (ec) {
    log::Line("preferences: cannot replace " + path_.string() + ": " + ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace platform
