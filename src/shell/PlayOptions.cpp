/*
 * Keeps the player's ways to play in fields backed by text in the preference store, and hands them
 * out as the options of a game. Start loads the fields and brings the buttons and toggles in line
 * with them; Choose and the three setters then change field, widgets and store together. The
 * rotation's round has no field: it is read from the store when asked for, and TakeGame moves it
 * on.
 */
#include "shell/PlayOptions.h"

#include <string>

#include "platform/engine.h"
#include "platform/language.h"
#include "platform/parse.h"

namespace {

const char* Stored(bool on) { return on ? "true" : "false"; }

// Sets every toggle of `toggles` to `on`, and stores it under `key` when it changed.
void ShowAndStore(platform::RefArray<platform::Toggle>& toggles, bool on, const char* key,
                  platform::PrefStore& prefs) {
  for (std::size_t i = 0; i < toggles.size(); ++i) {
    // A toggle that already agrees is left alone, so a call that comes back from a turned toggle
    // finds less to turn and the exchange ends.
    if (toggles[i]->isOn() != on) toggles[i]->SetIsOn(on);
  }
  if (prefs.GetString(key) != Stored(on)) prefs.SetString(key, Stored(on));
}

}  // namespace

const char* PatternText(rules::Pattern p) {
  switch (p) {
    case rules::Pattern::kFull: return N_("Tabla llena");
    case rules::Pattern::kLine: return N_("Línea");
    case rules::Pattern::kCorners: return N_("Cuatro esquinas");
    case rules::Pattern::kCenter: return N_("Centro");
    case rules::Pattern::kFrame: return N_("Marco");
    case rules::Pattern::kCross: return N_("Equis");
  }
  // Reached by a value that is none of the enumerators; it reads as the full board.
  return N_("Tabla llena");
}

const char* ChoiceText(std::int32_t choice) {
  if (choice == rules::kRotatingChoice) return N_("Cambia cada ronda");
  return PatternText(rules::PatternFromNumber(choice).value_or(rules::Pattern::kFull));
}

void PlayOptions::Start() {
  platform::PrefStore& prefs = engine().prefs();
  const std::optional<double> stored = platform::ParseNumber(prefs.GetString(kPatternKey));
  // The range is checked on the parsed number, before the cast: text that is no number, -1 or
  // kChoiceCount itself all give choice 0.
  choice_ = stored && *stored >= 0 && *stored < rules::kChoiceCount
                ? static_cast<std::int32_t>(*stored)
                : 0;
  hint_ = prefs.GetString(kHintKey) == Stored(true);
  autoBeans_ = prefs.GetString(kAutoBeansKey) == Stored(true);
  quick_ = prefs.GetString(kQuickKey) == Stored(true);
  for (std::size_t i = 0; i < hintToggles.size(); ++i) hintToggles[i]->SetIsOn(hint_);
  for (std::size_t i = 0; i < autoBeansToggles.size(); ++i) autoBeansToggles[i]->SetIsOn(autoBeans_);
  for (std::size_t i = 0; i < quickToggles.size(); ++i) quickToggles[i]->SetIsOn(quick_);
  ShowChoice();
}

void PlayOptions::Choose(std::int32_t choice) {
  // A number outside the choices leaves the current choice, the buttons and the stored text as
  // they were.
  if (choice < 0 || choice >= rules::kChoiceCount) return;
  choice_ = choice;
  ShowChoice();
  platform::PrefStore& prefs = engine().prefs();
  const std::string value = std::to_string(choice);
  if (prefs.GetString(kPatternKey) != value) prefs.SetString(kPatternKey, value);
}

void PlayOptions::ShowChoice() {
  scene().Touch();
  for (const std::vector<platform::Button*>& row : choiceRows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      // A button's position is its choice number, so an empty place is skipped but still counts
      // for those after it.
      if (row[i] == nullptr || row[i]->image() == nullptr) continue;
      row[i]->image()->color =
          static_cast<std::int32_t>(i) == choice_ ? chosenColour : otherColour;
    }
  }
}

void PlayOptions::SetHint(bool on) {
  hint_ = on;
  ShowAndStore(hintToggles, on, kHintKey, engine().prefs());
}

void PlayOptions::SetAutoBeans(bool on) {
  autoBeans_ = on;
  ShowAndStore(autoBeansToggles, on, kAutoBeansKey, engine().prefs());
}

void PlayOptions::SetQuickRound(bool on) {
  quick_ = on;
  ShowAndStore(quickToggles, on, kQuickKey, engine().prefs());
}

std::int64_t PlayOptions::round() const {
  const std::optional<double> stored = platform::ParseNumber(engine().prefs().GetString(kRoundKey));
  // Written as a negation so that a NaN, which fails every such comparison, also gives 0. The
  // upper bound keeps the cast in range.
  if (!stored || !(*stored >= 0) || *stored > 1e9) return 0;
  return static_cast<std::int64_t>(*stored);
}

rules::Pattern PlayOptions::NextPattern() const {
  return rules::PatternOfRound(choice_, round());
}

GameOptions PlayOptions::TakeGame() {
  GameOptions game;
  // The pattern is read before the round moves on below; the other order would skip one.
  game.pattern = NextPattern();
  game.hint = hint_;
  game.autoBeans = autoBeans_;
  game.quickRound = quick_;
  if (choice_ == rules::kRotatingChoice) {
    // Kept small: the rotation only needs where it is.
    const auto next = (round() + 1) % static_cast<std::int64_t>(rules::Rotation().size());
    engine().prefs().SetString(kRoundKey, std::to_string(next));
  }
  return game;
}
