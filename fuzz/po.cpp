// A message catalogue with any bytes in it: the reader takes it or refuses it whole; what it
// takes, written back as gettext writes it, reads back the same; the texts' "%s" fill with
// any words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/language.h"
#include "platform/po.h"

namespace {

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::PoResult read = platform::ParsePo(text);
  if (!read.messages) {
    if (read.error.empty()) fuzzing::Broken();
    return 0;
  }
  std::string again;
  for (const auto& [msgid, msgstr] : *read.messages) {
    again += "msgid " + Quoted(msgid) + "\nmsgstr " + Quoted(msgstr) + "\n\n";
  }
  const platform::PoResult reread = platform::ParsePo(again);
  if (!reread.messages || *reread.messages != *read.messages) fuzzing::Broken();
  platform::Translations texts;
  texts.Set(platform::Language::kEnglish, *read.messages);
  for (const auto& [msgid, msgstr] : *read.messages) {
    if (texts.Of(platform::Language::kEnglish, msgid) != msgstr) fuzzing::Broken();
    (void)platform::Fill(msgstr, {msgid, msgstr, "3"});
  }
  return 0;
}
