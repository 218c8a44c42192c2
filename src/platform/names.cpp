#include "platform/names.h"

#include "platform/utf8.h"

namespace platform::names {

namespace {

// `text` with each character a name may not hold replaced by `replacement` (which may be
// empty). Malformed bytes pass as they are.
std::string Keep(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    if (c.valid && !Allowed(c.codePoint)) {
      out.append(replacement);
    } else {
      out.append(text.substr(i, c.size));
    }
    i += c.size;
  }
  return out;
}

}  // namespace

bool Allowed(std::uint32_t codePoint) {
  return !(codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F));
}

std::string Typed(std::string_view text) { return Keep(text, ""); }

std::string Cleaned(std::string_view text) { return Keep(text, "?"); }

std::string Received(std::string_view text, std::size_t limit) {
  return TruncateCodePoints(Cleaned(text), limit);
}

}  // namespace platform::names
