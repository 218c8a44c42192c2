/*
 * Builds a screen's objects: the helpers create an object under the given parent, add its widget
 * and set its look, then hand back the object or widget for the caller to fill in and connect.
 * Larger helpers stand on smaller ones: buttons and input fields put their texts on child objects
 * through Label, and a modal sheet is a panel, a framed picture and two labels. A child's name is
 * its owner's name plus a suffix, and its rectangle is measured from its parent's corner.
 */
#include "scene/Builder.h"

namespace scene {

using platform::Color;
using platform::GameObject;
using platform::Rect;
using platform::Sprite;
using platform::TextAlign;

GameObject* Builder::Group(const std::string& name, GameObject* parent, Rect r) {
  return scene.Create(name, parent, r);
}

platform::Image* Builder::Panel(const std::string& name, GameObject* parent, Rect r, Color c,
                                float radius) {
  GameObject* go = scene.Create(name, parent, r);
  auto* img = go->AddComponent<platform::Image>();
  img->color = c;
  img->cornerRadius = radius;
  return img;
}

platform::Image* Builder::Picture(const std::string& name, GameObject* parent, Rect r,
                                  const std::string& sprite, bool blocks) {
  GameObject* go = scene.Create(name, parent, r);
  auto* img = go->AddComponent<platform::Image>();
  img->SetSprite(Sprite{sprite});
  img->raycastTarget = blocks;
  return img;
}

platform::Text* Builder::Label(const std::string& name, GameObject* parent, Rect r,
                               const std::string& text, float size, Color c, bool bold,
                               TextAlign align) {
  GameObject* go = scene.Create(name, parent, r);
  auto* t = go->AddComponent<platform::Text>();
  // An empty text sets no message; such labels get their words later, as the caller screen's count
  // does.
  if (!text.empty()) t->SetMessage(text);
  t->fontSize = size;
  t->color = c;
  t->bold = bold;
  t->align = align;
  return t;
}

platform::Button* Builder::MakeButton(const std::string& name, GameObject* parent, Rect r,
                                      const std::string& label, Color c, float size) {
  GameObject* go = scene.Create(name, parent, r);
  auto* img = go->AddComponent<platform::Image>();
  img->color = c;
  // Half the height rounds the ends fully: a button 110 high gets a radius of 55.
  img->cornerRadius = r.h / 2;
  auto* b = go->AddComponent<platform::Button>();
  b->normalColor = c;
  // The caption covers the whole button. Its suffix is relied on: the caller screen finds
  // "callerPauseButton.label" by that name.
  Label(name + ".label", go, Rect{0, 0, r.w, r.h}, label, size, kWhite, true);
  return b;
}

platform::InputField* Builder::Input(const std::string& name, GameObject* parent, Rect r,
                                     const std::string& placeholder, int limit) {
  GameObject* go = scene.Create(name, parent, r);
  auto* img = go->AddComponent<platform::Image>();
  img->color = kCream;
  img->cornerRadius = 28;
  auto* field = go->AddComponent<platform::InputField>();
  field->characterLimit = limit;
  // Keeps 36 free at either side, so a field 800 wide leaves 728. The typed text and the
  // placeholder share this rectangle and so lie in the same spot.
  const Rect inner{36, 0, r.w - 72, r.h};
  field->textComponent = Label(name + ".text", go, inner, "", 60, kInk, true)->gameObject();
  field->placeholder =
      Label(name + ".placeholder", go, inner, placeholder, 56, Color{150, 120, 110, 255})
          ->gameObject();
  return field;
}

platform::Slider* Builder::MakeSlider(const std::string& name, GameObject* parent, Rect r,
                                      float min, float max, bool whole) {
  GameObject* go = scene.Create(name, parent, r);
  auto* s = go->AddComponent<platform::Slider>();
  s->SetRange(min, max, whole);
  return s;
}

platform::Image* Builder::Framed(const std::string& name, GameObject* parent, Rect r,
                                 const std::string& sprite) {
  platform::Image* img = Panel(name, parent, r, kWhite);
  img->SetSprite(Sprite{sprite});
  return img;
}

Builder::Sheet Builder::ModalSheet(const std::string& name, GameObject* parent,
                                   const std::string& title, Color titleColour,
                                   const std::string& text) {
  GameObject* panel =
      Panel(name, parent, {0, 0, platform::Scene::kCanvasWidth, platform::Scene::kCanvasHeight},
            kShade)->gameObject();
  // The sheet is a child of the shade, so switching the panel shows or hides both, along with the
  // buttons a caller adds to the sheet.
  GameObject* sheet = Framed(name + ".sheet", panel, kSheet, "ui:sheet")->gameObject();
  Label(name + ".title", sheet, {0, 92, kSheet.w, 120}, title, 96, titleColour, true);
  // The text ends at 220 + 182 = 402, just above the caller screen's buttons, which start at 410.
  Label(name + ".text", sheet, {70, 220, kSheet.w - 140, 182}, text, 50);
  panel->SetActive(false);
  return {panel, sheet};
}

std::string Index(int i) { return "[" + std::to_string(i) + "]"; }

platform::Image* Framed(Builder& b, const std::string& name, GameObject* parent, Rect r,
                        const std::string& sprite) {
  platform::Image* img = b.Panel(name, parent, r, kWhite);
  img->SetSprite(platform::Sprite{sprite});
  return img;
}

// Gives the same objects as Builder::ModalSheet but reads scene::kSheet, not Builder::kSheet. The
// two hold equal numbers, so moving the sheet everywhere means changing both.
Sheet ModalSheet(Builder& b, const std::string& name, GameObject* parent,
                 const std::string& title, Color titleColour, const std::string& text) {
  constexpr float W = platform::Scene::kCanvasWidth;
  constexpr float H = platform::Scene::kCanvasHeight;
  GameObject* panel = b.Panel(name, parent, {0, 0, W, H}, kShade)->gameObject();
  GameObject* sheet = Framed(b, name + ".sheet", panel, kSheet, "ui:sheet")->gameObject();
  b.Label(name + ".title", sheet, {0, 92, kSheet.w, 120}, title, 96, titleColour, true);
  b.Label(name + ".text", sheet, {70, 220, kSheet.w - 140, 182}, text, 50);
  panel->SetActive(false);
  return {panel, sheet};
}

}  // namespace scene
