/*
 * Setters for the widgets follow one path: compare with the stored value, return if equal, store,
 * then call Changed, which bumps the scene's revision. Where a widget has a value event, it is
 * raised last, so listeners already read the new state, and one that sets the same value again
 * ends at the comparison. Text funnels both plain strings and translated messages through Show.
 * AudioSource records a play first and then passes it to the engine's sink if there is one.
 */
#include "platform/widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/names.h"
#include "platform/scene.h"
#include "platform/utf8.h"

namespace platform {

void Widget::Changed() {
  // A widget not yet on an object has no scene to touch.
  if (gameObject() != nullptr) scene().Touch();
}

void Image::SetSprite(Sprite s) {
  if (sprite_ == s) return;
  sprite_ = std::move(s);
  Changed();
}

void Text::SetText(std::string t) {
  // Without a msgid, Retranslate returns early and leaves this text alone.
  msgid_.clear();
  args_.clear();
  Show(std::move(t));
}

void Text::SetMessage(std::string msgid, std::vector<std::string> args) {
  msgid_ = std::move(msgid);
  args_ = std::move(args);
  Retranslate();
}

void Text::Retranslate() {
  if (msgid_.empty()) return;
  const std::string& pattern = engine().Tr(msgid_);
  Show(args_.empty() ? pattern : Fill(pattern, args_));
}

void Text::Show(std::string t) {
  if (text_ == t) return;
  text_ = std::move(t);
  Changed();
}

void Button::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  Changed();
}

Image* Button::image() const { return gameObject()->GetComponent<Image>(); }

void Toggle::SetIsOn(bool on) {
  // Done before the comparison, so a graphic assigned later is brought into line even when the
  // value stays the same.
  if (graphic != nullptr) graphic->SetActive(on);
  if (isOn_ == on) return;
  isOn_ = on;
  Changed();
  onValueChanged.Invoke(on);
}

void Toggle::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  Changed();
}

float Slider::Constrain(float v) const {
  // NaN would pass through the clamp and, never equal to itself, count as a change on every call.
  if (std::isnan(v)) v = min_;
  // std::clamp needs its bounds in order, so a range given as 10 to 0 is clamped as 0 to 10.
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (whole_) v = std::round(v);
  return v;
}

void Slider::SetValue(float v) {
  v = Constrain(v);
  if (v == value_) return;
  value_ = v;
  Changed();
  onValueChanged.Invoke(v);
}

void Slider::SetRange(float minValue, float maxValue, bool wholeNumbers) {
  min_ = minValue;
  max_ = maxValue;
  whole_ = wholeNumbers;
  // The value may move here without onValueChanged being raised.
  value_ = Constrain(value_);
  Changed();
}

void Slider::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  Changed();
}

void InputField::SetText(std::string t) {
  if (holdsName) t = names::Typed(t);
  // Cutting first is enough: a malformed byte already counts as one character and becomes one
  // U+FFFD, so the replacement adds bytes but no characters.
  if (characterLimit > 0) t = TruncateCodePoints(t, static_cast<std::size_t>(characterLimit));
  t = ValidUtf8(t);
  if (t == text_) {
    // The display may have been attached or altered since the last change.
    Mirror();
    return;
  }
  text_ = std::move(t);
  Mirror();
  Changed();
  onValueChanged.Invoke(text_);
}

void InputField::Mirror() {
  if (textComponent != nullptr) {
    if (auto* display = textComponent->GetComponent<Text>()) display->SetText(text_);
  }
  if (placeholder != nullptr) placeholder->SetActive(text_.empty());
}

void InputField::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  Changed();
}

AudioSink* AudioSource::Sink() const { return gameObject() ? engine().audio : nullptr; }

void AudioSource::SetPitch(float p) { pitch_ = p; }

void AudioSource::Start() {
  if (playOnAwake) Play();
}

void AudioSource::Play() {
  playing_ = true;
  history_.push_back({clip, pitch_, false});
  if (AudioSink* s = Sink()) s->PlayLoop(*this, clip, pitch_, volume);
}

void AudioSource::Stop() {
  playing_ = false;
  if (AudioSink* s = Sink()) s->Stop(*this);
}

std::optional<float> AudioSource::SecondsOf(const AudioClip& c) const {
  AudioSink* s = Sink();
  return s != nullptr ? s->ClipSeconds(c, pitch_) : std::nullopt;
}

void AudioSource::PlayOneShot(const AudioClip& c) {
  history_.push_back({c, pitch_, true});
  if (history_.size() > 256) history_.erase(history_.begin());
  if (AudioSink* s = Sink()) s->PlayOneShot(*this, c, pitch_, volume);
}

}  // namespace platform
