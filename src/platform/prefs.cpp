#include "platform/prefs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/json_nesting.h"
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

namespace {

constexpr int kMaxAsideCopies = 1000;

// A write's temporary file: the file's name, a dot and mkstemp's six letters or digits.
constexpr std::size_t kTemporarySuffix = 6;
// A temporary file younger than this may be a live writer's that has not locked it yet.
constexpr int kStaleAfterSeconds = 2;

bool IsTemporaryOf(const std::string& name, const std::string& file) {
  if (name.size() != file.size() + 1 + kTemporarySuffix || name.compare(0, file.size(), file) != 0 ||
      name[file.size()] != '.') {
    return false;
  }
  for (std::size_t i = file.size() + 1; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c)) return false;
  }
  return true;
}

// What `path` names in the end: its symbolic links followed (a loop, or one too many: the path
// itself, so the write fails or replaces the link rather than going round). Only links of this
// user's or root's are followed: one that another user planted (in /tmp, say) could point the
// write at any file of ours. Empty when such a link is on the way.
std::filesystem::path Resolved(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return {};
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(at, ec);
    if (ec) return path;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return path;
}

enum class Read { kMissing, kRead, kUnreadable, kNotAFile, kTooBig };

// Reads a regular file of at most `limit` bytes. Opening does not wait (a FIFO with no writer
// would block the start forever), and only a regular file is read.
Read ReadRegularFile(const std::filesystem::path& path, std::size_t limit, std::string& out,
                     std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Read::kMissing;
    why = std::strerror(errno);
    return Read::kUnreadable;
  }
  struct stat st {};
  Read result = Read::kRead;
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
    result = Read::kUnreadable;
  } else if (!S_ISREG(st.st_mode)) {
    result = Read::kNotAFile;
  } else {
    char buffer[1 << 16];
    while (true) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::strerror(errno);
        result = Read::kUnreadable;
        break;
      }
      if (n == 0) break;
      if (out.size() + static_cast<std::size_t>(n) > limit) {
        result = Read::kTooBig;
        break;
      }
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

void PrefStore::Reload() {
  values_ = nlohmann::json::object();
  state_ = FileState::kOurs;
  if (path_.empty()) return;
  file_ = Resolved(path_);
  if (file_.empty()) {
    file_ = path_;
    state_ = FileState::kNotAFile;
    log::Line("preferences: " + path_.string() +
              " is a symbolic link of another user's; nothing is read through it or written");
    return;
  }
  RemoveStaleTemporaries();

  std::string text, why;
  switch (ReadRegularFile(file_, kMaxFileBytes, text, why)) {
    case Read::kMissing:
      return;  // first run: nothing stored yet
    case Read::kNotAFile:
      state_ = FileState::kNotAFile;
      log::Line("preferences: " + file_.string() +
                " is not a regular file; nothing is read from it or written to it");
      return;
    case Read::kUnreadable:
      state_ = FileState::kSetAside;
      asideKind_ = "unreadable";
      // A link that cannot be read through is set aside itself, as any unreadable file is.
      file_ = path_;
      log::Line("preferences: cannot read " + file_.string() + " (" + why +
                "), starting empty; it is moved aside before anything is written");
      return;
    case Read::kTooBig:
      why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
      break;
    case Read::kRead:
      if (JsonNesting(text, kMaxNesting) > kMaxNesting) {
        why = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
        break;
      }
      if (auto doc = nlohmann::json::parse(text, nullptr, false); !doc.is_discarded() &&
                                                                   doc.is_object()) {
        values_ = std::move(doc);
        return;
      }
      why = "not a JSON object";
      break;
  }
  log::Line("preferences: " + file_.string() + " is corrupt (" + why + "), starting empty");
  asideKind_ = "corrupt";
  if (!MoveAside(asideKind_)) state_ = FileState::kSetAside;
}

bool PrefStore::MoveAside(const char* kind) {
  for (int n = 1; n <= kMaxAsideCopies; ++n) {
    std::string aside = file_.string() + "." + kind;
    if (n > 1) aside += "." + std::to_string(n);
    // Never over an earlier copy: a rename that refuses to replace, or a new link.
    int rc = ::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      rc = ::link(file_.c_str(), aside.c_str());  // a file system without no-replace renames
      if (rc == 0 && ::unlink(file_.c_str()) != 0) {
        const int err = errno;
        ::unlink(aside.c_str());
        errno = err;
        rc = -1;
      }
    }
    if (rc == 0) {
      log::Line("preferences: the old file is kept as " + aside);
      return true;
    }
    if (errno == EEXIST) continue;
    if (errno == ENOENT) return true;  // already gone: nothing there to lose
    log::Line("preferences: cannot move " + file_.string() + " aside: " + std::strerror(errno));
    return false;
  }
  log::Line("preferences: cannot move " + file_.string() + " aside: " +
            std::to_string(kMaxAsideCopies) + " earlier copies are in the way");
  return false;
}

void PrefStore::RemoveStaleTemporaries() const {
  const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : ".";
  const std::string name = file_.filename().string();
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return;
  const auto now = std::chrono::system_clock::now();
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string entry = it->path().filename().string();
    if (!IsTemporaryOf(entry, name)) continue;
    // Only a regular file of this user's, not a link, that no live writer holds.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                      now - std::chrono::system_clock::from_time_t(st.st_mtime) >
                          std::chrono::seconds(kStaleAfterSeconds);
    if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(it->path().c_str()) == 0) {
      log::Line("preferences: removed " + it->path().string() + ", left by a write that never finished");
    }
    ::close(fd);
  }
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

bool PrefStore::Save() {
  if (path_.empty() || state_ == FileState::kNotAFile) return true;  // kept in memory
  if (state_ == FileState::kSetAside) {
    if (!MoveAside(asideKind_)) {
      log::Line("preferences: " + file_.string() + " is not replaced; the change is kept for this run");
      return false;
    }
    state_ = FileState::kOurs;
  }
  // Invalid UTF-8 from outside must not stop the write: replace it.
  const std::string text =
      values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // A temporary file of this write's own, so two writers never share one.
  std::string pattern = file_.string() + ".XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  const std::filesystem::path tmp = pattern;
  if (fd < 0) {
    log::Line("preferences: cannot write beside " + file_.string() + ": " + std::strerror(errno));
    return false;
  }
  // Locked while it is written: a game that starts meanwhile leaves it alone.
  ::flock(fd, LOCK_EX);
  // The file keeps its mode (a new one is for its owner only, as mkostemp makes it).
  struct stat existing {};
  if (::stat(file_.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);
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
  std::filesystem::rename(tmp, file_, ec);
  if (ec) {
    log::Line("preferences: cannot replace " + file_.string() + ": " + ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace platform
