/*
 * Turns .po text into a map from source strings to translations, or refuses it with a reason.
 * LoadPo checks and reads the file, then hands its bytes to ParsePo, which checks size, encoding
 * and NUL bytes before a Reader walks the text once. The Reader gathers one entry at a time, and
 * Finish either stores it or drops it before the next begins. A failure discards the entries
 * already gathered, so callers get a whole catalogue or none.
 */
#include "platform/po.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/utf8.h"

namespace platform {

namespace {

// Reads one quoted piece starting at `s[i] == '"'`; false when it is left open or holds an
// escape we do not know.
bool ReadQuoted(std::string_view s, std::size_t& i, std::string& out) {
  ++i;  // the opening quote
  while (i < s.size()) {
    const char c = s[i++];
    if (c == '"') return true;
    if (c == '\n') return false;
    // Bytes of multi-byte UTF-8 characters pass through here unchanged, since none of them can
    // equal a quote, a backslash or a newline.
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= s.size()) return false;
    switch (s[i++]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      // Octal and hex escapes such as \x41 end here too, so the whole text is refused.
      default: return false;
    }
  }
  return false;
}

struct Entry {
  std::string msgid, msgstr;
  bool fuzzy = false;
  bool hasId = false, hasStr = false;
  bool plural = false;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  PoResult Run() {
    MessageCatalogue messages;
    std::string* target = nullptr;  // the string the next continuation piece joins
    while (pos_ < s_.size()) {
      SkipBlanks();
      if (pos_ >= s_.size()) break;
      const char c = s_[pos_];
      if (c == '\n') {
        ++pos_;
        ++line_;
        continue;
      }
      if (c == '#') {
        // Testing hasStr keeps a comment between msgid and msgstr from closing the entry, and lets
        // several comment lines in a row share one fuzzy flag.
        if (entry_.hasStr) Finish(messages);  // a comment opens the next entry
        if (s_.substr(pos_).starts_with("#,") && LineHas("fuzzy")) entry_.fuzzy = true;
        SkipLine();
        continue;
      }
      if (c == '"') {
        if (target == nullptr) return Fail("a string with no keyword before it");
        if (!ReadQuoted(s_, pos_, *target)) return Fail("a string left open");
        // The target stays set, so msgid "" followed by lines "Hel" and "lo" yields "Hello".
        continue;
      }
      const std::string_view word = Word();
      if (word == "msgctxt") {
        Finish(messages);
        target = &ignored_;
      } else if (word == "msgid") {
        if (entry_.hasId) Finish(messages);
        entry_.hasId = true;
        target = &entry_.msgid;
      } else if (word == "msgid_plural") {
        if (!entry_.hasId) return Fail("msgid_plural before msgid");
        entry_.plural = true;
        target = &ignored_;
      } else if (word == "msgstr" || word.starts_with("msgstr[")) {
        if (!entry_.hasId) return Fail("msgstr before msgid");
        entry_.hasStr = true;
        // Other plural forms go to a scratch string: they must still parse, but their text is
        // dropped.
        target = word == "msgstr" || word == "msgstr[0]" ? &entry_.msgstr : &ignored_;
      } else {
        return Fail("unknown keyword '" + std::string(word.substr(0, 40)) + "'");
      }
      SkipBlanks();
      // SkipBlanks stops at a newline, so the first piece must stand on the keyword's own line.
      if (pos_ >= s_.size() || s_[pos_] != '"') return Fail("a keyword with no string");
      if (!ReadQuoted(s_, pos_, *target)) return Fail("a string left open");
    }
    if (entry_.hasId && !entry_.hasStr) return Fail("an entry with no msgstr");
    // No later keyword or comment closes the last entry, so the end of the text does.
    Finish(messages);
    return PoResult{std::move(messages), ""};
  }

 private:
  void SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r')) ++pos_;
  }
  void SkipLine() {
    while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
  }
  bool LineHas(std::string_view what) const {
    const std::size_t end = s_.find('\n', pos_);
    return s_.substr(pos_, end == std::string_view::npos ? end : end - pos_).find(what) !=
           std::string_view::npos;
  }
  std::string_view Word() {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t' && s_[pos_] != '"' &&
           s_[pos_] != '\n' && s_[pos_] != '\r') {
      ++pos_;
    }
    return s_.substr(start, pos_ - start);
  }
  void Finish(MessageCatalogue& messages) {
    // The flags are judged only here, once the entry is complete. When a msgid comes twice, the
    // later translation wins.
    if (entry_.hasId && entry_.hasStr && !entry_.msgid.empty() && !entry_.msgstr.empty() &&
        !entry_.fuzzy && !entry_.plural) {
      messages.insert_or_assign(std::move(entry_.msgid), std::move(entry_.msgstr));
    }
    entry_ = Entry{};
    ignored_.clear();
  }
  PoResult Fail(const std::string& why) const {
    return PoResult{std::nullopt, "line " + std::to_string(line_) + ": " + why};
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  // Only Run advances this, at each newline outside a string. A string cannot span lines, so the
  // count stays right and an open string is reported on the line where it began.
  int line_ = 1;
  Entry entry_;
  std::string ignored_;
};

}  // namespace

PoResult ParsePo(std::string_view text) {
  if (text.size() > kMaxPoBytes) return PoResult{std::nullopt, "larger than 4 MiB"};
  if (ValidUtf8(text) != text) return PoResult{std::nullopt, "not UTF-8"};
  if (text.find('\0') != std::string_view::npos) return PoResult{std::nullopt, "holds a NUL byte"};
  return Reader(text).Run();
}

PoResult LoadPo(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    return PoResult{std::nullopt, std::filesystem::exists(path, ec) ? "not a regular file"
                                                                     : "no such file"};
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return PoResult{std::nullopt, "cannot read it"};
  // Checked before the buffer is sized from it, so a huge file costs no memory.
  if (size > kMaxPoBytes) return PoResult{std::nullopt, "larger than 4 MiB"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return PoResult{std::nullopt, "cannot read it"};
  std::string text;
  text.resize(static_cast<std::size_t>(size));
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // If the file shrank after it was measured, this cuts off the zero bytes that were never filled,
  // which ParsePo would refuse as NULs.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return ParsePo(text);
}

}  // namespace platform
