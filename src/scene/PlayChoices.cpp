// The widgets of the ways to play, laid out the same on every screen that offers them: a row of
// pattern buttons, each a small 4x4 figure over its name, and the option boxes.
#include <string>

#include "rules/Pattern.h"
#include "scene/SceneBuilder.h"
#include "scene/Screens.h"
#include "shell/PlayOptions.h"

namespace scene {

using platform::GameObject;
using platform::Rect;

namespace {

constexpr platform::Color kCellOn = kWarning;
constexpr platform::Color kCellOff{255, 255, 255, 56};

// The figure a choice's button draws: its pattern's, or for the rotating one a checkerboard,
// every pattern in turn.
rules::Cells ChoiceFigure(std::int32_t choice) {
  if (choice != rules::kRotatingChoice) {
    return rules::Figure(rules::PatternFromNumber(choice).value_or(rules::Pattern::kFull));
  }
  rules::Cells c;
  for (int i = 0; i < rules::Cells::kCount; ++i) {
    if ((i / 4 + i % 4) % 2 == 0) c = c.With(i);
  }
  return c;
}

}  // namespace

void PatternFigure(Builder& b, const std::string& name, GameObject* parent, Rect r,
                   rules::Cells figure) {
  const float gap = r.w / 24;
  const float cell = (r.w - 3 * gap) / 4;
  for (int i = 0; i < rules::Cells::kCount; ++i) {
    const Rect at{r.x + static_cast<float>(i % 4) * (cell + gap),
                  r.y + static_cast<float>(i / 4) * (cell + gap), cell, cell};
    platform::Image* c = b.Panel(name + Index(i), parent, at,
                                 figure.Has(i) ? kCellOn : kCellOff, cell / 5);
    c->raycastTarget = false;
  }
}

std::vector<platform::Button*> PatternButtons(Builder& b, const std::string& name,
                                              GameObject* parent, Rect area, int perRow,
                                              PlayOptions& options) {
  constexpr float kGap = 16;
  const float w = (area.w - kGap * static_cast<float>(perRow - 1)) / static_cast<float>(perRow);
  const float h = w * 1.12f;
  std::vector<platform::Button*> buttons;
  for (std::int32_t choice = 0; choice < rules::kChoiceCount; ++choice) {
    const int row = choice / perRow, col = choice % perRow;
    // A last row that is not full is centred.
    const int inRow = std::min(perRow, rules::kChoiceCount - row * perRow);
    const float x0 = area.x + (area.w - (w * static_cast<float>(inRow) +
                                         kGap * static_cast<float>(inRow - 1))) / 2;
    const Rect r{x0 + static_cast<float>(col) * (w + kGap),
                 area.y + static_cast<float>(row) * (h + kGap), w, h};
    const std::string button = name + Index(choice);
    platform::Button* btn = b.MakeButton(button, parent, r, "", options.otherColour, 30);
    btn->image()->cornerRadius = w * 0.14f;  // a tile, not a pill: room for the figure's corners
    const float fig = w * 0.52f;
    PatternFigure(b, button + ".figure", btn->gameObject(), {(w - fig) / 2, w * 0.08f, fig, fig},
                  ChoiceFigure(choice));
    b.Label(button + ".name", btn->gameObject(), {2, w * 0.64f, w - 4, h - w * 0.66f},
            ChoiceText(choice), w * 0.125f, kWhite, true);
    btn->onClick.AddListener([&options, choice] { options.Choose(choice); });
    buttons.push_back(btn);
  }
  options.choiceRows.push_back(buttons);
  return buttons;
}

platform::Toggle* OptionToggle(Builder& b, const std::string& name, GameObject* parent, Rect r,
                               const std::string& caption, float size) {
  GameObject* object = b.Group(name, parent, r);
  auto* toggle = object->AddComponent<platform::Toggle>();
  b.Label(name + ".label", object, {90, 0, r.w - 90, r.h}, caption, size, kNight, true,
          platform::TextAlign::kLeft)
      ->wrap = false;
  return toggle;
}

}  // namespace scene
