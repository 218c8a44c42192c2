#pragma once
// The widgets as they are drawn: pictures (sprite art or rounded panels), text, sliders,
// toggles without a picture of their own, the focus ring and the caret of the field being
// typed in. A widget that cannot be used is drawn in flat grey, its text dimmed; a held press
// darkens a picture a little.
#include <cstdint>

#include "frontend/art/Art.h"
#include "frontend/paint/Painter.h"
#include "frontend/paint/TextCache.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace frontend {

// The widget that stops the object (or, through its parents, its children) from being used:
// a Button, Toggle, Slider or InputField that is not interactable, or null.
const platform::Component* DisabledBy(const platform::GameObject& go);
// Whether the object's own widget cannot be used (not its parents'); *by gets that widget.
bool OwnWidgetDisabled(const platform::GameObject& go, const platform::Component** by);

struct WidgetPainters {
  Painter& painter;
  Art& art;
  TextCache& texts;
  std::uint64_t update;  // the renderer's update, for what the caches keep

  void Image(const platform::Image& image, const Placement& p, bool pressed);
  void Text(const platform::Text& text, const Placement& p);
  void Slider(const platform::Slider& slider, const Placement& p);
  void ToggleBox(const platform::Toggle& toggle, const Placement& p);
  void FocusRing(const Placement& p, float radius);
  // The caret after `text` (or at the start of a field without one), placed as its holder is.
  void Caret(const platform::Text* text, const Placement& p);
};

}  // namespace frontend
