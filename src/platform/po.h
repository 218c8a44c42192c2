#pragma once
// Message catalogues in gettext's .po form, the one translators' tools read and write: entries
// of `msgid "..."` and `msgstr "..."`, each string in one or more quoted pieces that join, with
// C escapes (\" \\ \n \t). Comments (#...), msgctxt and plural forms are read past; an entry
// with an empty msgstr (untranslated) or marked fuzzy is left out, so its text shows as written
// in the code. The header entry (empty msgid) is left out too.
//
// A catalogue file is outside input: a file that is too big, not UTF-8, or broken (a string
// left open, a keyword out of place) is refused whole with the line it broke on.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using MessageCatalogue = std::map<std::string, std::string, std::less<>>;

struct PoResult {
  std::optional<MessageCatalogue> messages;  // empty when the file was refused
  std::string error;                          // why, with its line ("line 12: ...")
};

inline constexpr std::size_t kMaxPoBytes = 4u << 20;

PoResult ParsePo(std::string_view text);
// Reads a regular file of at most kMaxPoBytes and parses it.
PoResult LoadPo(const std::filesystem::path& path);

}  // namespace platform
