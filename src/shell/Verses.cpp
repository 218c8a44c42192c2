/*
 * Works out what the caller says for a card and how long that takes, with the verse put before the
 * name when the option is on. VerseOf decides whether a card has a verse, and the call, its length
 * and the text shown all go through it after checking the option, so they agree with each other.
 * Start and Apply keep the option, its toggles and the stored text in step.
 */
#include "shell/Verses.h"

#include <algorithm>

#include "platform/engine.h"

namespace {

const char* Stored(bool on) { return on ? "true" : "false"; }

constexpr float kSecondsPerWord = 60.0f / 160.0f;
constexpr float kStopSeconds = 0.35f;  // the breath at a comma or a full stop
constexpr float kLeadSeconds = 0.3f;   // the voice's start and end

}  // namespace

float SpokenSeconds(const std::string& text, float pitch) {
  int words = 0, stops = 0;
  bool inWord = false;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t';
    // A word is counted at its first character, so runs of spaces add nothing.
    if (!space && !inWord) ++words;
    inWord = !space;
    if (c == ',' || c == '.' || c == ':' || c == ';' || c == '!' || c == '?') ++stops;
  }
  const float seconds = kLeadSeconds + kSecondsPerWord * static_cast<float>(words) +
                        kStopSeconds * static_cast<float>(stops);
  // A pitch that is not a sane positive number is taken as 1.
  const float p = pitch > 0.25f && pitch < 4 ? pitch : 1;
  // A pitch above 1 does not shorten the estimate, which keeps it from falling short.
  return seconds / std::min(p, 1.0f);
}

void VerseSetting::Start() {
  on_ = engine().prefs().GetString(kPrefKey) == Stored(true);
  for (std::size_t i = 0; i < toggles.size(); ++i) toggles[i]->SetIsOn(on_);
}

void VerseSetting::Apply(bool on) {
  on_ = on;
  for (std::size_t i = 0; i < toggles.size(); ++i) {
    // Turning only the toggles that differ lets the calls they send back here come to an end.
    if (toggles[i]->isOn() != on) toggles[i]->SetIsOn(on);
  }
  platform::PrefStore& prefs = engine().prefs();
  // Written only on a change: the start's own setting of the toggles writes nothing.
  if (prefs.GetString(kPrefKey) != Stored(on)) prefs.SetString(kPrefKey, Stored(on));
}

// Null stands for both a number outside the catalogue and an empty verse, so callers need one
// test. The string pointed to is not the caller's to keep or free.
const std::string* VerseSetting::VerseOf(std::int32_t id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= verses.size()) return nullptr;
  const std::string& verse = verses[static_cast<std::size_t>(id)];
  return verse.empty() ? nullptr : &engine().Tr(verse);
}

std::string VerseSetting::NameOf(std::int32_t id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= names.size()) return "";
  return engine().Tr(names[static_cast<std::size_t>(id)]);
}

platform::AudioClip VerseSetting::CallFor(const Card& card) const {
  const std::string* verse = on_ ? VerseOf(card.id) : nullptr;
  platform::AudioClip call = engine().Spoken(card.cardSound);
  if (verse == nullptr) return call;
  // The call with its verse gets a key of its own, so it is not taken for the name said alone.
  call.key += ":verse";
  call.speech = *verse + " " + call.speech;
  return call;
}

float VerseSetting::VerseSeconds(const Card& card, const platform::AudioSource& voice) const {
  const std::string* verse = on_ ? VerseOf(card.id) : nullptr;
  if (verse == nullptr) return 0;
  // The length covers the verse and the name, since it is the whole call that is measured.
  const platform::AudioClip call = CallFor(card);
  return voice.SecondsOf(call).value_or(SpokenSeconds(call.speech, voice.pitch()));
}

std::string VerseSetting::VerseShown(std::int32_t id) const {
  const std::string* verse = on_ ? VerseOf(id) : nullptr;
  return verse == nullptr ? "" : *verse;
}
