/*
 * Picks a language from a code or the environment, looks texts up in that language's catalogue and
 * fills in their arguments. Lookup and filling are separate steps, so a translation can carry its
 * own %s marks. Spanish is the fallback wherever a language has to be chosen.
 */
#include "platform/language.h"

namespace platform {

const char* LanguageCode(Language language) {
  return language == Language::kEnglish ? "en" : "es";
}

std::optional<Language> LanguageFromCode(std::string_view code) {
  if (code == "es") return Language::kSpanish;
  if (code == "en") return Language::kEnglish;
  return std::nullopt;
}

Language LanguageFromLocale(const std::function<const char*(const char*)>& getenv) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    // An empty variable counts as unset: LANGUAGE="" with LANG="en_GB" gives English, while
    // LC_ALL="C" ends the search at Spanish.
    if (value == nullptr || value[0] == '\0') continue;
    const std::string_view v(value);
    return v.starts_with("en") ? Language::kEnglish : Language::kSpanish;
  }
  return Language::kSpanish;
}

void Translations::Set(Language language, MessageCatalogue messages) {
  (language == Language::kEnglish ? english_ : spanish_) = std::move(messages);
}

const std::string& Translations::Of(Language language, const std::string& msgid) const {
  const MessageCatalogue& messages = language == Language::kEnglish ? english_ : spanish_;
  const auto it = messages.find(msgid);
  // A missing entry returns the caller's own string by reference, so `msgid` must outlive the
  // result.
  return it == messages.end() ? msgid : it->second;
}

std::string Fill(const std::string& pattern, const std::vector<std::string>& args) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      // With the single argument "3", "%s of %s%%" becomes "3 of %s%".
      if (pattern[i + 1] == 's' && next != args.end()) {
        out += *next++;
        ++i;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace platform
