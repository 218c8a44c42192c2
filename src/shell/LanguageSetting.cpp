/*
 * Draws the language button's label and handles its press. Switch does not touch the label itself;
 * the languageChanged listener that Start registers redraws it.
 */
#include "shell/LanguageSetting.h"

#include "platform/engine.h"

using platform::Language;

void LanguageSetting::Start() {
  ShowLabel();
  scene().languageChanged.AddListener([this] { ShowLabel(); });
}

void LanguageSetting::Switch() {
  platform::Engine& e = engine();
  const Language next = e.language() == Language::kSpanish ? Language::kEnglish : Language::kSpanish;
  e.SetLanguage(next);
  platform::PrefStore& prefs = e.prefs();
  // Writes only when the stored code differs, so an unchanged choice causes no write.
  if (prefs.GetString(kPrefKey) != platform::LanguageCode(next)) {
    prefs.SetString(kPrefKey, platform::LanguageCode(next));
  }
}

void LanguageSetting::ShowLabel() {
  label->SetText(engine().language() == Language::kSpanish ? "English" : "Español");
}
