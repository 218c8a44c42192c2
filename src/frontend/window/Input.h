#pragma once
// Player input: turns SDL's mouse, touch and keyboard events into the widget operations a
// player makes. A press picks the topmost widget under it (Scene::HitTest, then up through the
// parents to the first Button, Toggle, Slider or InputField); a button clicks when the press is
// released over the same widget, a toggle flips, a slider follows the pointer, and an input
// field takes the keyboard until Enter, Escape or a press elsewhere. Enter goes on and Escape
// goes back: they press the screen's buttons marked for them. Typed text goes through
// InputField::SetText, so the field's change notification fires as for any edit.
#include <SDL.h>

#include <functional>
#include <string>

#include "frontend/paint/Layout.h"
#include "platform/scene.h"
#include "platform/widgets.h"

namespace frontend {

// How window coordinates reach the canvas. Mouse events come in window coordinates, touch
// events as fractions of the window; the renderer's output may have more pixels than the window
// has coordinates (high-DPI screens).
struct ViewMapping {
  float windowWidth = 1, windowHeight = 1;
  float outputWidth = 1, outputHeight = 1;
  Layout layout;

  // A mapping where window, output and canvas scale agree (a plain window of that pixel size).
  static ViewMapping ForOutput(int width, int height);
  void ToCanvas(float windowX, float windowY, float* canvasX, float* canvasY) const;
};

class InputHandler {
 public:
  // Called with true when typing starts and false when it ends (SDL_StartTextInput and
  // SDL_StopTextInput in the window; left empty in tests).
  std::function<void(bool typing)> onTextInput;

  void SetMapping(const ViewMapping& mapping) { mapping_ = mapping; }
  const ViewMapping& mapping() const { return mapping_; }

  // Handles one event at game time `now`. Returns true when the picture changes in a way the
  // scene's revision does not show (focus moved, a press began or ended).
  bool Handle(const SDL_Event& event, platform::Scene& scene, double now);

  // The operations, in canvas coordinates; Handle() is built on them.
  bool Press(platform::Scene& scene, float x, float y, double now);
  bool Move(platform::Scene& scene, float x, float y);
  bool Release(platform::Scene& scene, float x, float y);
  bool Type(const std::string& utf8, double now);
  bool Backspace(double now);
  bool EndEditing();
  // The keyboard's Enter (`enter`) or Escape: presses the first button marked for it that a
  // player could press now (Button::submits, Button::cancels). False when there is none.
  bool PressKey(platform::Scene& scene, bool enter);
  // A button's own key (Button::shortcut: ' ' for Space, a lower-case letter), pressed the
  // same way. False when there is none.
  bool PressShortcut(platform::Scene& scene, char key);

  // Lets go of a field or press whose widget has gone from the screen or cannot be used.
  // Call once a frame. Returns true when something was dropped.
  bool Validate();
  // Forgets every object (the scene was rebuilt).
  void Reset();

  platform::InputField* focused() const { return focused_; }
  const platform::GameObject* focusedObject() const {
    return focused_ ? focused_->gameObject() : nullptr;
  }
  double focusSince() const { return focusSince_; }
  const platform::GameObject* pressed() const { return pressed_; }

  // The widget a press at this object goes to: the object or its nearest parent holding a
  // Button, Toggle, Slider or InputField; null when none.
  static platform::GameObject* WidgetAt(platform::GameObject* hit);

 private:
  // Presses the first button `marked` picks that a player could press now.
  bool PressFirst(platform::Scene& scene,
                  const std::function<bool(const platform::Button&)>& marked);
  bool Focus(platform::InputField* field, double now);

  ViewMapping mapping_;
  platform::InputField* focused_ = nullptr;
  double focusSince_ = 0;
  platform::GameObject* pressed_ = nullptr;
  platform::Slider* dragging_ = nullptr;
  bool mouseDown_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
};

}  // namespace frontend
