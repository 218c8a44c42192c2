#pragma once
// The small constructors every screen is laid out with, in the game's palette. Each screen of
// the scene has its own file (Screens.h); they all build through a Builder.
#include <string>

#include "platform/scene.h"
#include "platform/language.h"
#include "platform/widgets.h"
#include "scene/Palette.h"

namespace scene {

struct Builder {
  platform::Scene& scene;

  // An object with no widget: a container or a component's home.
  platform::GameObject* Group(const std::string& name, platform::GameObject* parent,
                              platform::Rect r);
  // A plain filled panel, optionally with rounded corners.
  platform::Image* Panel(const std::string& name, platform::GameObject* parent, platform::Rect r,
                         platform::Color c, float radius = 0);
  // A picture named by key; it lets presses through unless it blocks.
  platform::Image* Picture(const std::string& name, platform::GameObject* parent,
                           platform::Rect r, const std::string& sprite, bool blocks = false);
  // Texts given to a label, a button, a field's placeholder or a sheet are messages, shown in
  // the current language (Text::SetMessage).
  platform::Text* Label(const std::string& name, platform::GameObject* parent, platform::Rect r,
                        const std::string& text, float size, platform::Color c = kInk,
                        bool bold = false, platform::TextAlign align = platform::TextAlign::kCenter);
  // A rounded button with a bold white label (object "<name>.label").
  platform::Button* MakeButton(const std::string& name, platform::GameObject* parent,
                               platform::Rect r, const std::string& label, platform::Color c = kRosa,
                               float size = 64);
  platform::InputField* Input(const std::string& name, platform::GameObject* parent,
                              platform::Rect r, const std::string& placeholder, int limit);
  platform::Slider* MakeSlider(const std::string& name, platform::GameObject* parent,
                               platform::Rect r, float min, float max, bool whole);
  // A picture that is also a panel: drawn from its art, untinted.
  platform::Image* Framed(const std::string& name, platform::GameObject* parent,
                          platform::Rect r, const std::string& sprite);
  // A sheet over a shade that takes every press: the exit menu, the end panels, the caller's
  // question. The sheet's papel picado runs along its top; the title, the text and the buttons
  // go below it. Hidden until shown.
  static constexpr platform::Rect kSheet{110, 600, 860, 640};
  struct Sheet {
    platform::GameObject* panel;
    platform::GameObject* sheet;
  };
  Sheet ModalSheet(const std::string& name, platform::GameObject* parent,
                   const std::string& title, platform::Color titleColour,
                   const std::string& text);
};

// "[3]": the index suffix of the objects of an array field.
std::string Index(int i);

// A picture that is also a panel: drawn from its art, untinted.
platform::Image* Framed(Builder& b, const std::string& name, platform::GameObject* parent,
                        platform::Rect r, const std::string& sprite);

// A sheet over a shade that covers the whole canvas and takes every press: the exit menu, the
// end panels and the lobby's notices. The sheet's papel picado runs along its top; the title,
// the text and the buttons (at y 410 and below, inside kSheet's width) go below it. Hidden.
inline constexpr platform::Rect kSheet{110, 600, 860, 640};
struct Sheet {
  platform::GameObject* panel;
  platform::GameObject* sheet;
};
Sheet ModalSheet(Builder& b, const std::string& name, platform::GameObject* parent,
                 const std::string& title, platform::Color titleColour, const std::string& text);

}  // namespace scene
