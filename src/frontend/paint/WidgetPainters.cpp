/*
 * Draws each kind of widget as rounded panels and textures, back to front, in a frame whose origin
 * is the widget's centre: x runs from -p.w / 2 to p.w / 2, in canvas units. The Placement brings
 * the fade and the disabled state, and the painters turn colours grey before applying the fade.
 * Text and caret work in output pixels for the font, then divide by the layout's scale to return
 * to canvas units. OwnWidgetDisabled() and DisabledBy() answer from the object tree which widget,
 * if any, makes an object unusable.
 */
#include "frontend/paint/WidgetPainters.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "scene/Palette.h"

namespace frontend {

namespace {

using platform::Color;
using platform::GameObject;

constexpr SDL_Color ToSdl(Color c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

constexpr SDL_Color kRosa = ToSdl(scene::kRosa);
constexpr SDL_Color kRail = ToSdl(scene::kRail);
constexpr SDL_Color kInk = ToSdl(scene::kInk);
constexpr SDL_Color kCream = ToSdl(scene::kCream);

float Luma(SDL_Color c) { return Lightness(c.r, c.g, c.b); }

// Clamped before the cast, so a value out of range cannot wrap: 300 gives 255, -4 gives 0, and
// 127.5 rounds to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 255.f))); }

// The flat grey a widget takes when it cannot be used (see GreyLevel).
SDL_Color Greyed(SDL_Color c) {
  const Uint8 v = GreyLevel(c.r, c.g, c.b);
  return SDL_Color{v, v, v, c.a};
}

SDL_Color Darker(SDL_Color c, float k) {
  return SDL_Color{Byte(c.r * k), Byte(c.g * k), Byte(c.b * k), c.a};
}

SDL_Color WithAlpha(SDL_Color c, float alpha) {
  // Multiplies the alpha the colour already has: 128 faded by 0.5 becomes 64.
  c.a = Byte(static_cast<float>(c.a) * alpha);
  return c;
}

}  // namespace

bool OwnWidgetDisabled(const GameObject& go, const platform::Component** by) {
  for (const auto& c : go.components()) {
    // A component that is switched off does not count, even if its widget is not interactable.
    if (!c->enabled()) continue;
    const platform::Widget* widget = c->AsWidget();
    if (widget != nullptr && !widget->interactable()) {
      // Written only when the answer is true; otherwise the caller's pointer keeps its value.
      if (by != nullptr) *by = c.get();
      return true;
    }
  }
  return false;
}

const platform::Component* DisabledBy(const GameObject& go) {
  // Starts at the object itself and climbs, so the nearest disabling widget is the one returned.
  for (const GameObject* g = &go; g != nullptr; g = g->parent()) {
    const platform::Component* by = nullptr;
    if (OwnWidgetDisabled(*g, &by)) return by;
  }
  return nullptr;
}

void WidgetPainters::Image(const platform::Image& image, const Placement& p, bool pressed) {
  SDL_Color tint = WithAlpha(ToSdl(image.color), p.alpha);
  if (pressed) tint = Darker(tint, 0.82f);
  if (!image.sprite().empty()) {
    const std::string& key = image.sprite().key;
    int natW = 0, natH = 0;
    // Without a known size or a texture, control falls through to the plain panel at the end.
    if (art.Size(key, &natW, &natH)) {
      // The picture is made at the size it takes on the output, so it is drawn unscaled.
      const PictureFit fit =
          FitPicture(natW, natH, p.w, p.h, image.preserveAspect, painter.layout().scale);
      SDL_Texture* tex = art.Texture(key, fit.pixelW, fit.pixelH, p.disabled);
      if (p.disabled) {
        // A grey tint adds no hue, and the floor of 150 keeps a dark tint from blackening the
        // picture: a lightness of 40 becomes 150, while 200 stays.
        const Uint8 v = Byte(std::max(Luma(tint), 150.f));
        tint = SDL_Color{v, v, v, tint.a};
      }
      if (tex != nullptr) {
        // The disabled picture is passed under a key of its own, apart from the normal one.
        painter.Blit(tex, p, -fit.w / 2, -fit.h / 2, fit.w, fit.h, tint, true,
                     p.disabled ? key + "\ngrey" : key);
        return;
      }
    }
  }
  // Tests the image's own alpha, not the faded one, so an image that is fully transparent by
  // itself gets no panel.
  if (image.color.a == 0) return;
  painter.FillPanel(p, -p.w / 2, -p.h / 2, p.w, p.h, image.cornerRadius,
                    p.disabled ? Greyed(tint) : tint);
}

void WidgetPainters::Text(const platform::Text& text, const Placement& p) {
  if (text.text().empty()) return;
  const Layout& layout = painter.layout();
  const int size = static_cast<int>(std::lround(text.fontSize * layout.scale));
  if (size < 1) return;
  SDL_Color colour = ToSdl(text.color);
  float alpha = p.alpha;
  if (p.disabled) {
    const SDL_Color g = Greyed(colour);
    // One part of the text's colour to two parts grey leaves a hint of its hue: a red of 255 with
    // a grey of 100 gives 152.
    colour = SDL_Color{Byte((colour.r + 2.f * g.r) / 3), Byte((colour.g + 2.f * g.g) / 3),
                       Byte((colour.b + 2.f * g.b) / 3), colour.a};
    alpha *= 0.55f;
  }
  // Rounded down so lines stay within the box, but never to 0, which would mean no wrapping.
  const int wrapWidth = text.wrap ? std::max(1, static_cast<int>(std::floor(p.w * layout.scale))) : 0;
  TextCache::Entry* entry = texts.Text(text, size, text.bold, wrapWidth, colour, layout, update);
  if (entry == nullptr || !entry->texture) return;
  const float tw = static_cast<float>(entry->w) / layout.scale;
  const float th = static_cast<float>(entry->h) / layout.scale;
  float x = -tw / 2;
  if (text.align == platform::TextAlign::kLeft) x = -p.w / 2;
  if (text.align == platform::TextAlign::kRight) x = p.w / 2 - tw;
  // The colour is already in the texture, so the tint is white and only the alpha is applied here,
  // which lets a fade reuse the cached texture.
  painter.Blit(entry->texture.get(), p, x, -th / 2, tw, th,
               SDL_Color{255, 255, 255, Byte(colour.a * alpha)}, true);
}

void WidgetPainters::Slider(const platform::Slider& slider, const Placement& p) {
  const SliderTrack track = SliderTrack::Of(platform::Rect{-p.w / 2, -p.h / 2, p.w, p.h});
  const float span = slider.maxValue() - slider.minValue();
  // A range of no width puts the knob at the left end instead of dividing by zero; a value of 30
  // between 20 and 70 gives 0.2.
  const float f = span != 0 ? std::clamp((slider.value() - slider.minValue()) / span, 0.f, 1.f) : 0.f;
  const float kx = track.x0 + f * (track.x1 - track.x0);
  const float bar = std::max(p.h * 0.18f, 2.f);
  SDL_Color fill = kRosa, rail = kRail, knob{255, 255, 255, 255};
  if (p.disabled) {
    fill = Greyed(fill);
    rail = Greyed(rail);
    knob = Greyed(knob);
  }
  fill = WithAlpha(fill, p.alpha);
  rail = WithAlpha(rail, p.alpha);
  knob = WithAlpha(knob, p.alpha);
  // Half a bar is added at both ends, so the round caps are centred on the track's ends; the fill
  // does the same around the knob's position.
  painter.FillPanel(p, track.x0 - bar / 2, track.y - bar / 2, track.x1 - track.x0 + bar, bar, bar / 2, rail);
  painter.FillPanel(p, track.x0 - bar / 2, track.y - bar / 2, kx - track.x0 + bar, bar, bar / 2, fill);
  // Stops for a slider of whole numbers with few of them.
  const int steps = static_cast<int>(std::lround(std::fabs(span)));
  // Both ends get a stop, so a range of 0 to 5 shows six; beyond ten steps none are drawn.
  if (slider.wholeNumbers() && steps > 0 && steps <= 10) {
    for (int i = 0; i <= steps; ++i) {
      const float sx = track.x0 + (track.x1 - track.x0) * static_cast<float>(i) / static_cast<float>(steps);
      const float r = bar * 0.85f;
      // The half unit of slack keeps the stop under the knob filled when rounding puts it slightly
      // to the right.
      painter.FillPanel(p, sx - r, track.y - r, 2 * r, 2 * r, r, sx <= kx + 0.5f ? fill : rail);
    }
  }
  const float r = track.knobRadius;
  // The shadow lies 3 units lower and must come before the knob that covers most of it.
  painter.FillPanel(p, kx - r, track.y - r + 3, 2 * r, 2 * r, r, SDL_Color{0, 0, 0, Byte(60 * p.alpha)});
  painter.FillPanel(p, kx - r, track.y - r, 2 * r, 2 * r, r, knob);
  painter.FillPanel(p, kx - r * 0.45f, track.y - r * 0.45f, r * 0.9f, r * 0.9f, r * 0.45f, fill);
}

void WidgetPainters::ToggleBox(const platform::Toggle& toggle, const Placement& p) {
  const float s = std::min(p.w, p.h) * 0.8f;
  // In a wide row the gap on the left equals those above and below: 200 by 40 gives a box of 32
  // starting at -96, 4 units in.
  const float x = -p.w / 2 + (p.h - s) / 2;
  SDL_Color border = kInk, inside = kCream, mark = kRosa;
  if (p.disabled) {
    border = Greyed(border);
    inside = Greyed(inside);
    mark = Greyed(mark);
  }
  painter.FillPanel(p, x, -s / 2, s, s, s * 0.2f, WithAlpha(border, p.alpha));
  // Inset by 0.08 of the side all round, leaving that much of the darker panel showing as the
  // border.
  painter.FillPanel(p, x + s * 0.08f, -s / 2 + s * 0.08f, s * 0.84f, s * 0.84f, s * 0.15f,
                    WithAlpha(inside, p.alpha));
  // A toggle with a graphic of its own gets no mark from here.
  if (toggle.isOn() && toggle.graphic == nullptr) {
    painter.FillPanel(p, x + s * 0.25f, -s * 0.25f, s * 0.5f, s * 0.5f, s * 0.1f, WithAlpha(mark, p.alpha));
  }
}

void WidgetPainters::FocusRing(const Placement& p, float radius) {
  const float grow = 7;
  // A filled panel, not an outline: it looks like a ring only when the widget is painted over it
  // afterwards. Adding the growth to the radius keeps the corners concentric.
  painter.FillPanel(p, -p.w / 2 - grow, -p.h / 2 - grow, p.w + 2 * grow, p.h + 2 * grow,
                    radius + grow, WithAlpha(kRosa, 0.85f * p.alpha));
}

void WidgetPainters::Caret(const platform::Text* text, const Placement& p) {
  const Layout& layout = painter.layout();
  const float fontSize = text != nullptr ? text->fontSize : p.h * 0.5f;
  const bool bold = text != nullptr && text->bold;
  const platform::TextAlign align = text != nullptr ? text->align : platform::TextAlign::kLeft;
  float tw = 0;
  if (text != nullptr && !text->text().empty()) {
    const int size = std::max(1, static_cast<int>(std::lround(fontSize * layout.scale)));
    if (TTF_Font* font = texts.Font(bold, size)) {
      int w = 0, h = 0;
      // Measured as a single line and capped at the box's width, so a long text leaves the caret
      // near the box's edge.
      if (TTF_SizeUTF8(font, text->text().c_str(), &w, &h) == 0) {
        tw = std::min(static_cast<float>(w) / layout.scale, p.w);
      }
    }
  }
  // The caret follows the text's right end: in a box 200 wide with 60 of text, x is -40 when
  // left-aligned, 30 when centred and 100 when right-aligned.
  float x = -p.w / 2 + tw;
  if (align == platform::TextAlign::kCenter) x = tw / 2;
  if (align == platform::TextAlign::kRight) x = p.w / 2;
  // At least two output pixels wide at any scale, so at a scale of 0.5 that is 4 canvas units.
  const float cw = std::max(2.f / layout.scale, fontSize * 0.07f);
  const float ch = fontSize * 0.95f;
  const SDL_Color colour = text != nullptr ? ToSdl(text->color) : kInk;
  painter.FillPanel(p, x + cw * 0.6f, -ch / 2, cw, ch, 0, WithAlpha(colour, p.alpha));
}

}  // namespace frontend
