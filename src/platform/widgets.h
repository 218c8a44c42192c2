#pragma once
// The widget kinds the game reads and writes: picture, text, text input, button, toggle and
// slider, plus the audio player. Widget state changes through setters, which bump the scene's
// revision so the front end redraws only when something changed. Notifications fire only on a
// real change of value, as a player's edit would.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/language.h"
#include "platform/object.h"

namespace platform {

// A picture, named by key; the front end turns keys into art ("card:12", "board:3", "ui:bean").
struct Sprite {
  std::string key;
  bool empty() const { return key.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

// A sound, named by key; `speech` is the text a caller speaks for it, if any, in `language`.
struct AudioClip {
  std::string key;
  std::string speech;
  Language language = Language::kSpanish;
  bool empty() const { return key.empty(); }
  friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

struct Color {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

enum class TextAlign { kLeft, kCenter, kRight };

// Base of the widgets: visible changes bump the scene revision.
class Widget : public Component {
 public:
  const Widget* AsWidget() const override { return this; }
  // Whether the player may use it now (a widget that takes no input always may).
  virtual bool interactable() const { return true; }

 protected:
  void Changed();
};

class Image : public Widget {
 public:
  const Sprite& sprite() const { return sprite_; }
  void SetSprite(Sprite s);
  Color color;            // tint, or the fill of a plain panel when there is no sprite
  float cornerRadius = 0;  // rounded corners of a plain panel, in canvas pixels
  bool raycastTarget = true;  // blocks presses on what lies below
  bool preserveAspect = true;

 private:
  Sprite sprite_;
};

class Text : public Widget {
 public:
  const std::string& text() const { return text_; }
  // A text as it stands (a name, a number): it stays as it is when the language changes.
  void SetText(std::string t);
  // A message in the code's Spanish, shown in the current language with `args` filling its
  // "%s" (platform/language.h); looked up again when the language changes.
  void SetMessage(std::string msgid, std::vector<std::string> args = {});
  // The message shown, or empty for a text set as it stands.
  const std::string& msgid() const { return msgid_; }
  void Retranslate();
  float fontSize = 48;  // canvas pixels
  Color color{40, 24, 16, 255};
  TextAlign align = TextAlign::kCenter;
  bool bold = false;
  bool wrap = true;

 private:
  void Show(std::string t);
  std::string text_;
  std::string msgid_;
  std::vector<std::string> args_;
};

class Button : public Widget {
 public:
  bool interactable() const override { return interactable_; }
  void SetInteractable(bool on);
  // The picture drawn for the button: the Image on the same object.
  Image* image() const;
  // A press as the input layer delivers it (the caller has checked shown and interactable).
  void Click() const { onClick.Invoke(); }

  Event<> onClick;
  Color normalColor{190, 40, 60, 255};
  // The keyboard's buttons: Enter presses the first button that `submits` a player could press
  // at that moment (shown, interactable, uncovered), Escape the first that `cancels`.
  bool submits = false;
  bool cancels = false;
  // A key of its own (' ' for Space, 'r' for R), pressed the same way; 0 for none.
  char shortcut = 0;

 private:
  bool interactable_ = true;
};

class Toggle : public Widget {
 public:
  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  bool interactable() const override { return interactable_; }
  void SetInteractable(bool on);
  // The picture shown while the toggle is on (a bean, a tick), if any.
  GameObject* graphic = nullptr;

  Event<bool> onValueChanged;

 private:
  bool isOn_ = false;
  bool interactable_ = true;
};

class Slider : public Widget {
 public:
  float value() const { return value_; }
  // Clamps into [minValue, maxValue], rounds when wholeNumbers; fires on a change.
  void SetValue(float v);
  void SetRange(float minValue, float maxValue, bool wholeNumbers);
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  bool interactable() const override { return interactable_; }
  void SetInteractable(bool on);

  Event<float> onValueChanged;

 private:
  float Constrain(float v) const;
  float value_ = 0;
  float min_ = 0;
  float max_ = 1;
  bool whole_ = false;
  bool interactable_ = true;
};

class InputField : public Widget {
 public:
  const std::string& text() const { return text_; }
  // Replaces the text, whatever sets it (a player's typing or paste, the game, a stored value):
  // cut to characterLimit characters, malformed UTF-8 replaced (platform/utf8.h), so the field
  // holds exactly what it shows. Fires onValueChanged on a change.
  void SetText(std::string t);
  bool interactable() const override { return interactable_; }
  void SetInteractable(bool on);

  int characterLimit = 0;  // the most characters the field holds; 0 is no limit
  // A field for a name (platform/names.h): the characters a name may not hold are ignored.
  bool holdsName = false;
  // The text display (a child object with a Text) and the placeholder shown when empty.
  GameObject* textComponent = nullptr;
  GameObject* placeholder = nullptr;

  Event<const std::string&> onValueChanged;

 private:
  void Mirror();
  std::string text_;
  bool interactable_ = true;
};

class AudioSink;

// An audio player. Plays through the engine's audio sink when there is one and keeps a short
// record of what it played, which headless runs and tests read.
class AudioSource : public Component {
 public:
  struct Played {
    AudioClip clip;
    float pitch;
    bool oneShot;
  };

  float pitch() const { return pitch_; }
  void SetPitch(float p);
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;  // plays `clip` when the scene starts (the menu music)
  AudioClip clip;

  void Start() override;

  void Play();
  void Stop();
  void PlayOneShot(const AudioClip& c);
  bool isPlaying() const { return playing_; }
  // How long `c` lasts played at this source's pitch, as its sink's sound of it lasts; empty
  // where there is no sound to ask (headless, no device, the clip not to be had).
  std::optional<float> SecondsOf(const AudioClip& c) const;

  const std::vector<Played>& history() const { return history_; }

 private:
  AudioSink* Sink() const;
  float pitch_ = 1;
  bool playing_ = false;
  std::vector<Played> history_;
};

// What the front end supplies to make sound. Absent (headless, no device) the game is silent.
// A one-shot never cuts off what is playing; Stop ends everything the source started.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void PlayOneShot(const AudioSource& source, const AudioClip& clip, float pitch,
                           float volume) = 0;
  virtual void PlayLoop(const AudioSource& source, const AudioClip& clip, float pitch,
                        float volume) = 0;
  virtual void Stop(const AudioSource& source) = 0;
  // Ends every sound: the scene that started them is going away.
  virtual void StopAll() = 0;
  // Silences all output (what plays and what comes) until unmuted.
  virtual void SetMuted(bool muted) = 0;
  // Called once a frame, on the main loop (sounds made in the background start here).
  virtual void Update() {}
  // How long `clip` lasts at `pitch`, in seconds of the sound itself; empty when this sink
  // cannot tell (it has no sound of the clip, or none yet).
  virtual std::optional<float> ClipSeconds(const AudioClip& clip, float pitch) {
    (void)clip;
    (void)pitch;
    return std::nullopt;
  }
};

}  // namespace platform
