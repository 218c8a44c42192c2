#pragma once
// The game's two languages and the texts in each. Every visible text is written in the code in
// Spanish, the language the game was made in, and looked up at its use: in Spanish it is shown
// as written (or as po/es.po words it), in English as po/en.po translates it. A text with no
// translation shows as written, so a missing entry never blanks a screen.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/po.h"

namespace platform {

enum class Language { kSpanish, kEnglish };

// "es" or "en": the code stored in the preferences, shown by `dump`, given to --lang.
const char* LanguageCode(Language language);
std::optional<Language> LanguageFromCode(std::string_view code);
// The language a system's locale asks for: the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG
// that is set and not empty (LANGUAGE's first choice of its list) decides: English for "en*",
// Spanish for anything else. `getenv` reads the environment (std::getenv in the game).
Language LanguageFromLocale(const std::function<const char*(const char*)>& getenv);

class Translations {
 public:
  void Set(Language language, MessageCatalogue messages);
  // `msgid` in `language`: its translation, or `msgid` itself when it has none.
  const std::string& Of(Language language, const std::string& msgid) const;

 private:
  MessageCatalogue spanish_, english_;
};

// "%s" in `pattern` replaced by `args` in order (gettext's c-format, strings only); "%%" is a
// percent sign. A %s with no argument left stays as it is.
std::string Fill(const std::string& pattern, const std::vector<std::string>& args);

// A text to translate where it is shown, marked for scripts/i18n-check.py: returns its argument.
constexpr const char* N_(const char* msgid) { return msgid; }

}  // namespace platform

// As gettext spells it, wherever a text is written.
using platform::N_;
