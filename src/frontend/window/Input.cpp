/*
 * Turns SDL pointer, text and key events into actions on a scene's widgets. Handle lets one
 * pointer through at a time, maps its position to the canvas and passes it to Press, Move and
 * Release, which share pressed_ and dragging_. Text and keys go to the focused field; with no
 * field focused, a key goes to the first reachable button marked for it. Those pointers to widgets
 * outlive a single event, so Validate drops the ones no longer usable and Reset forgets them all.
 */
#include "frontend/window/Input.h"

#include <SDL.h>

#include <string>

namespace frontend {

using platform::GameObject;
using platform::Scene;

ViewMapping ViewMapping::ForOutput(int width, int height) {
  ViewMapping m;
  m.windowWidth = m.outputWidth = static_cast<float>(width);
  m.windowHeight = m.outputHeight = static_cast<float>(height);
  m.layout = Layout::Fit(width, height);
  return m;
}

// Window units become output pixels, then canvas units. With a window 800 wide, an output of 1600,
// an offset of 100 and a scale of 2, wx 400 becomes pixel 800 and then (800 - 100) / 2 = 350. A
// zero size or scale counts as a factor of 1, so nothing divides by zero.
void ViewMapping::ToCanvas(float wx, float wy, float* cx, float* cy) const {
  const float px = windowWidth > 0 ? wx * outputWidth / windowWidth : wx;
  const float py = windowHeight > 0 ? wy * outputHeight / windowHeight : wy;
  const float s = layout.scale > 0 ? layout.scale : 1;
  *cx = (px - layout.offsetX) / s;
  *cy = (py - layout.offsetY) / s;
}

namespace {

template <class T>
T* Live(GameObject* go) {
  if (go == nullptr) return nullptr;
  T* c = go->GetComponent<T>();
  return c != nullptr && c->enabled() ? c : nullptr;
}

bool Usable(const GameObject* go) { return go != nullptr && go->activeInHierarchy(); }

// Text a player may paste into a field: one line, no control characters.
std::string OneLine(const char* s) {
  std::string out;
  for (const char* p = s; *p != '\0'; ++p) {
    // Unsigned, because where char is signed the bytes of an accented letter would be negative and
    // fail the 0x20 test below.
    const auto ch = static_cast<unsigned char>(*p);
    if (ch == '\n' || ch == '\r' || ch == '\t') {
      out += ' ';
    } else if (ch >= 0x20 && ch != 0x7F) {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

}  // namespace

// Climbs from the object hit, so a label inside a button counts as the button. A widget that is
// enabled but not interactable is still returned, and so keeps the press from reaching a widget
// further up.
GameObject* InputHandler::WidgetAt(GameObject* hit) {
  for (GameObject* g = hit; g != nullptr; g = g->parent()) {
    if (Live<platform::Button>(g) || Live<platform::Toggle>(g) || Live<platform::Slider>(g) ||
        Live<platform::InputField>(g)) {
      return g;
    }
  }
  return nullptr;
}

bool InputHandler::Focus(platform::InputField* field, double now) {
  if (field == focused_) return false;
  const bool wasTyping = focused_ != nullptr;
  focused_ = field;
  focusSince_ = now;
  // Called only when typing starts or stops; moving from one field straight to another leaves text
  // input on.
  if (onTextInput && wasTyping != (field != nullptr)) onTextInput(field != nullptr);
  return true;
}

bool InputHandler::EndEditing() { return Focus(nullptr, focusSince_); }

bool InputHandler::Press(Scene& scene, float x, float y, double now) {
  GameObject* target = WidgetAt(scene.HitTest(x, y));
  bool changed = pressed_ != target;
  pressed_ = target;
  dragging_ = nullptr;
  auto* field = Live<platform::InputField>(target);
  if (field != nullptr && field->interactable()) {
    // Focus moves on the press, not the release. Pressing anything but an interactable field,
    // empty space included, ends typing.
    changed |= Focus(field, now);
  } else {
    changed |= Focus(nullptr, now);
  }
  if (auto* slider = Live<platform::Slider>(target); slider != nullptr && slider->interactable()) {
    dragging_ = slider;
    slider->SetValue(SliderTrack::Of(target->WorldRect()).ValueAt(*slider, x));
  }
  return changed;
}

bool InputHandler::Move(Scene&, float x, float) {
  if (dragging_ == nullptr) return false;
  GameObject* go = dragging_->gameObject();
  // The slider may have been hidden or disabled since the press. The drag is then over, and only a
  // new press starts another.
  if (!Usable(go) || !dragging_->interactable() || !dragging_->enabled()) {
    dragging_ = nullptr;
    return false;
  }
  dragging_->SetValue(SliderTrack::Of(go->WorldRect()).ValueAt(*dragging_, x));
  return false;
}

bool InputHandler::Release(Scene& scene, float x, float y) {
  GameObject* pressed = pressed_;
  // Cleared before the click, so whatever Click sets off finds no press in progress.
  pressed_ = nullptr;
  dragging_ = nullptr;
  if (pressed == nullptr) return false;
  // The release must land on the widget that was pressed; sliding off it before letting go cancels
  // the click.
  if (Usable(pressed) && WidgetAt(scene.HitTest(x, y)) == pressed) {
    if (auto* button = Live<platform::Button>(pressed); button != nullptr && button->interactable()) {
      button->Click();
    } else if (auto* toggle = Live<platform::Toggle>(pressed);
               toggle != nullptr && toggle->interactable()) {
      toggle->SetIsOn(!toggle->isOn());
    }
  }
  return true;
}

bool InputHandler::Type(const std::string& utf8, double now) {
  if (focused_ == nullptr || utf8.empty() || !focused_->interactable()) return false;
  focused_->SetText(focused_->text() + utf8);
  focusSince_ = now;  // the caret stays lit while typing
  return true;
}

bool InputHandler::Backspace(double now) {
  if (focused_ == nullptr || !focused_->interactable()) return false;
  std::string t = focused_->text();
  if (t.empty()) return false;
  // Steps back over UTF-8 continuation bytes to remove a whole code point: for "ñ" (C3 B1) cut
  // moves from B1 to C3 and both go, while "a" loses its one byte.
  std::size_t cut = t.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
  t.erase(cut);
  focused_->SetText(std::move(t));
  focusSince_ = now;
  return true;
}

bool InputHandler::PressKey(Scene& scene, bool enter) {
  return PressFirst(scene, [enter](const platform::Button& b) {
    return enter ? b.submits : b.cancels;
  });
}

bool InputHandler::PressShortcut(Scene& scene, char key) {
  // Zero means the key has no shortcut; without this test it would match any button whose shortcut
  // is 0.
  return key != 0 &&
         PressFirst(scene, [key](const platform::Button& b) { return b.shortcut == key; });
}

bool InputHandler::PressFirst(Scene& scene,
                              const std::function<bool(const platform::Button&)>& marked) {
  for (const auto& owned : scene.objects()) {
    GameObject* go = owned.get();
    auto* button = Live<platform::Button>(go);
    if (button == nullptr || !marked(*button)) continue;
    if (!button->interactable() || !Usable(go)) continue;
    // Only one a player could reach: nothing over its centre.
    const platform::Rect r = go->WorldRect();
    // A button covered at its centre, by another widget for instance, is passed over and the
    // search goes on.
    if (WidgetAt(scene.HitTest(r.CenterX(), r.CenterY())) != go) continue;
    button->Click();
    // Leaving at once also means the object list is not walked further after a click that may have
    // changed it.
    return true;
  }
  return false;
}

bool InputHandler::Validate() {
  bool changed = false;
  if (focused_ != nullptr &&
      (!Usable(focused_->gameObject()) || !focused_->enabled() || !focused_->interactable())) {
    changed |= EndEditing();
  }
  // Only being active counts here: a pressed widget that merely stopped being interactable stays
  // pressed, and Release declines to click it.
  if (pressed_ != nullptr && !Usable(pressed_)) {
    pressed_ = nullptr;
    dragging_ = nullptr;
    changed = true;
  }
  return changed;
}

void InputHandler::Reset() {
  if (focused_ != nullptr && onTextInput) onTextInput(false);
  focused_ = nullptr;
  pressed_ = nullptr;
  dragging_ = nullptr;
  // With both flags cleared, the release of a button or finger still held down is ignored when it
  // arrives.
  mouseDown_ = false;
  fingerDown_ = false;
}

bool InputHandler::Handle(const SDL_Event& e, Scene& scene, double now) {
  float x = 0, y = 0;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report touches as mouse events; the finger cases below handle those, and
      // taking both would act twice on one tap.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (fingerDown_) return false;
      mouseDown_ = true;
      mapping_.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y), &x, &y);
      return Press(scene, x, y, now);
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
      mapping_.ToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), &x, &y);
      return Move(scene, x, y);
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      if (!mouseDown_) return false;
      mouseDown_ = false;
      mapping_.ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y), &x, &y);
      return Release(scene, x, y);
    case SDL_FINGERDOWN:
      if (fingerDown_ || mouseDown_) return false;  // one pointer at a time
      fingerDown_ = true;
      finger_ = e.tfinger.fingerId;
      // SDL gives finger positions as fractions of the window, so 0.5 across an 800-wide window is
      // 400 before mapping.
      mapping_.ToCanvas(e.tfinger.x * mapping_.windowWidth, e.tfinger.y * mapping_.windowHeight, &x, &y);
      return Press(scene, x, y, now);
    case SDL_FINGERMOTION:
      if (!fingerDown_ || e.tfinger.fingerId != finger_) return false;
      mapping_.ToCanvas(e.tfinger.x * mapping_.windowWidth, e.tfinger.y * mapping_.windowHeight, &x, &y);
      return Move(scene, x, y);
    case SDL_FINGERUP:
      if (!fingerDown_ || e.tfinger.fingerId != finger_) return false;
      fingerDown_ = false;
      mapping_.ToCanvas(e.tfinger.x * mapping_.windowWidth, e.tfinger.y * mapping_.windowHeight, &x, &y);
      return Release(scene, x, y);
    case SDL_TEXTINPUT:
      return Type(OneLine(e.text.text), now);
    case SDL_KEYDOWN: {
      const SDL_Keycode key = e.key.keysym.sym;
      const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
      const bool back = key == SDLK_ESCAPE || key == SDLK_AC_BACK;
      if (focused_ == nullptr) {
        // A held key presses a button once. Repeats are let through while typing, so holding
        // Backspace keeps deleting.
        if (e.key.repeat != 0) return false;
        if (enter || back) return PressKey(scene, enter);
        // A button's own key: Space, or a letter.
        const char shortcut = key == SDLK_SPACE                  ? ' '
                              : key >= SDLK_a && key <= SDLK_z ? static_cast<char>(key)
                                                                : '\0';
        return PressShortcut(scene, shortcut);
      }
      if (key == SDLK_BACKSPACE) return Backspace(now);
      // Escape only leaves the field here; a second press is needed to reach a cancelling button.
      if (back) return EndEditing();
      if (enter) {
        // Typed, and on: Enter ends typing and goes on.
        EndEditing();
        PressKey(scene, true);
        return true;
      }
      if (key == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) != 0 && SDL_HasClipboardText()) {
        char* clip = SDL_GetClipboardText();
        const bool typed = clip != nullptr && Type(OneLine(clip), now);
        // SDL hands over the clipboard text as memory the caller must free; OneLine has made its
        // own copy by now.
        SDL_free(clip);
        return typed;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace frontend
