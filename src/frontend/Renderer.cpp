#include "frontend/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include <SDL_image.h>

#include "platform/log.h"
#include "platform/scene.h"

namespace frontend {

namespace {

using platform::Color;
using platform::GameObject;

constexpr SDL_Color kLetterbox{22, 8, 28, 255};
constexpr SDL_Color kRosa{228, 0, 124, 255};
constexpr SDL_Color kTrack{214, 190, 178, 255};
constexpr SDL_Color kInk{52, 28, 20, 255};
constexpr SDL_Color kCream{255, 246, 228, 255};

SDL_Color ToSdl(Color c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

float Luma(SDL_Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 255.f))); }

// The flat grey a widget takes when it cannot be used: its lightness, pulled towards a mid grey
// so that every colour ends up obviously dull.
SDL_Color Greyed(SDL_Color c) {
  const Uint8 v = Byte(Luma(c) * 0.45f + 150.f * 0.55f);
  return SDL_Color{v, v, v, c.a};
}

SDL_Color Darker(SDL_Color c, float k) {
  return SDL_Color{Byte(c.r * k), Byte(c.g * k), Byte(c.b * k), c.a};
}

SDL_Color WithAlpha(SDL_Color c, float alpha) {
  c.a = Byte(static_cast<float>(c.a) * alpha);
  return c;
}

bool OwnWidgetDisabled(const GameObject& go, const platform::Component** by) {
  for (const auto& c : go.components()) {
    if (!c->enabled()) continue;
    bool off = false;
    if (auto* b = dynamic_cast<const platform::Button*>(c.get())) off = !b->interactable();
    else if (auto* t = dynamic_cast<const platform::Toggle*>(c.get())) off = !t->interactable();
    else if (auto* s = dynamic_cast<const platform::Slider*>(c.get())) off = !s->interactable();
    else if (auto* f = dynamic_cast<const platform::InputField*>(c.get())) off = !f->interactable();
    if (off) {
      if (by != nullptr) *by = c.get();
      return true;
    }
  }
  return false;
}

int WrappedAlign(platform::TextAlign a) {
  switch (a) {
    case platform::TextAlign::kLeft: return TTF_WRAPPED_ALIGN_LEFT;
    case platform::TextAlign::kRight: return TTF_WRAPPED_ALIGN_RIGHT;
    case platform::TextAlign::kCenter: break;
  }
  return TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Layout Layout::Fit(int outputWidth, int outputHeight) {
  Layout l;
  l.outputWidth = outputWidth;
  l.outputHeight = outputHeight;
  if (outputWidth <= 0 || outputHeight <= 0) {
    l.scale = 0;
    return l;
  }
  l.scale = std::min(static_cast<float>(outputWidth) / platform::Scene::kCanvasWidth,
                     static_cast<float>(outputHeight) / platform::Scene::kCanvasHeight);
  l.offsetX = (static_cast<float>(outputWidth) - platform::Scene::kCanvasWidth * l.scale) / 2;
  l.offsetY = (static_cast<float>(outputHeight) - platform::Scene::kCanvasHeight * l.scale) / 2;
  return l;
}

SliderTrack SliderTrack::Of(const platform::Rect& r) {
  SliderTrack t;
  t.knobRadius = std::min(r.h * 0.32f, r.w / 4);
  const float margin = t.knobRadius + 4;
  t.x0 = r.x + margin;
  t.x1 = std::max(t.x0, r.x + r.w - margin);
  t.y = r.CenterY();
  return t;
}

float SliderTrack::ValueAt(const platform::Slider& slider, float canvasX) const {
  const float span = x1 - x0;
  const float f = span > 0 ? std::clamp((canvasX - x0) / span, 0.f, 1.f) : 0.f;
  return slider.minValue() + f * (slider.maxValue() - slider.minValue());
}

const platform::Component* DisabledBy(const GameObject& go) {
  for (const GameObject* g = &go; g != nullptr; g = g->parent()) {
    const platform::Component* by = nullptr;
    if (OwnWidgetDisabled(*g, &by)) return by;
  }
  return nullptr;
}

bool SaveRenderTarget(SDL_Renderer* renderer, const std::string& path) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
    platform::log::Line(std::string("screenshot: no picture to save: ") + SDL_GetError());
    return false;
  }
  SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!shot || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                    shot->pitch) != 0) {
    platform::log::Line(std::string("screenshot: could not read the frame: ") + SDL_GetError());
    return false;
  }
  // A window's frame has no meaningful alpha; the picture is opaque.
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(shot->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * shot->pitch);
    for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
  }
  std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const int rc = ext == ".bmp" ? SDL_SaveBMP(shot.get(), path.c_str()) : IMG_SavePNG(shot.get(), path.c_str());
  if (rc != 0) {
    platform::log::Line("screenshot: could not write " + path + ": " + SDL_GetError());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

Renderer::Renderer(SDL_Renderer* renderer, const scene::CatalogueData* catalogue)
    : Renderer(renderer, catalogue, FontFiles{}) {}

Renderer::Renderer(SDL_Renderer* renderer, const scene::CatalogueData* catalogue,
                   const FontFiles& fonts)
    : renderer_(renderer), fontFiles_(fonts) {
  if (TTF_Init() == 0) {
    ttfReady_ = true;
  } else {
    platform::log::Line(std::string("renderer: font library unavailable: ") + TTF_GetError());
  }
  art_ = std::make_unique<Art>(renderer, catalogue, fonts);
  fontsPresent_ = Font(false, 24) != nullptr;
  Font(true, 24);  // logs once now if the bold face is missing, rather than mid-game
}

Renderer::~Renderer() {
  texts_.clear();
  panels_.clear();
  white_.reset();
  fonts_.clear();
  art_.reset();
  if (ttfReady_) TTF_Quit();
}

Layout Renderer::CurrentLayout() const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return Layout::Fit(0, 0);
  return Layout::Fit(w, h);
}

void Renderer::Reset() {
  scene_ = nullptr;
  shownSince_.clear();
  placements_.clear();
  texts_.clear();
  firstDraw_ = true;
  fading_ = false;
  focus_ = nullptr;
  pressed_ = nullptr;
}

void Renderer::OutputResized() {
  panels_.clear();
  texts_.clear();
}

void Renderer::ReloadTextures() {
  art_->ReloadTextures();
  texts_.clear();
  panels_.clear();
  white_.reset();
}

void Renderer::SetFocus(const GameObject* field, double since) {
  focus_ = field;
  focusSince_ = since;
}

bool Renderer::CaretOn(double t) const {
  const double d = t - focusSince_;
  if (d < 0) return true;
  return std::fmod(d, 2 * kCaretHalfPeriod) < kCaretHalfPeriod;
}

bool Renderer::NeedsRedraw(double t) const {
  if (fading_) return true;
  return focus_ != nullptr && CaretOn(t) != caretDrawnOn_;
}

// ---------------------------------------------------------------------------------------------

void Renderer::Draw(const platform::Scene& scene, double t) {
  if (scene_ != nullptr && scene_ != &scene) Reset();
  scene_ = &scene;
  ++drawCount_;
  layout_ = CurrentLayout();
  if (panels_.size() > 96) panels_.clear();

  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, kLetterbox.r, kLetterbox.g, kLetterbox.b, 255);
  SDL_RenderClear(renderer_);
  if (layout_.scale <= 0) return;
  const SDL_Rect clip{static_cast<int>(std::floor(layout_.offsetX)),
                      static_cast<int>(std::floor(layout_.offsetY)),
                      static_cast<int>(std::ceil(platform::Scene::kCanvasWidth * layout_.scale)),
                      static_cast<int>(std::ceil(platform::Scene::kCanvasHeight * layout_.scale))};
  SDL_RenderSetClipRect(renderer_, &clip);

  Place(scene, t);

  const auto* focusField = focus_ ? focus_->GetComponent<platform::InputField>() : nullptr;
  if (focusField != nullptr && placements_.count(focus_) == 0) focusField = nullptr;
  const GameObject* caretAfter = nullptr;
  if (focusField != nullptr) {
    caretAfter = focusField->textComponent != nullptr && placements_.count(focusField->textComponent)
                     ? focusField->textComponent
                     : focus_;
  }

  for (const auto& owned : scene.objects()) {
    const GameObject* go = owned.get();
    if (go == scene.root() && go->components().empty()) continue;
    auto it = placements_.find(go);
    if (it == placements_.end()) continue;
    DrawObject(*go, it->second, t);
    if (go == caretAfter) DrawCaret(*focusField, t);
  }
  caretDrawnOn_ = CaretOn(t);

  SDL_RenderSetClipRect(renderer_, nullptr);
  if (texts_.size() > 256) {
    for (auto it = texts_.begin(); it != texts_.end();) {
      it = it->second.lastUsed < drawCount_ ? texts_.erase(it) : std::next(it);
    }
  }
  firstDraw_ = false;
}

void Renderer::Place(const platform::Scene& scene, double t) {
  placements_.clear();
  fading_ = false;
  std::unordered_map<const GameObject*, double> shown;
  shown.reserve(shownSince_.size() + 16);
  // Creation order puts every parent before its children.
  for (const auto& owned : scene.objects()) {
    const GameObject* go = owned.get();
    if (!go->activeSelf()) continue;
    Placement p;
    const float ownAngle = -go->localEulerAngles.z;  // the scene turns anticlockwise
    if (go->parent() == nullptr) {
      p.cx = go->rect.x + go->rect.w / 2;
      p.cy = go->rect.y + go->rect.h / 2;
      p.angle = ownAngle;
    } else {
      auto parent = placements_.find(go->parent());
      if (parent == placements_.end()) continue;  // a parent is hidden
      const Placement& pp = parent->second;
      const float dx = go->rect.x + go->rect.w / 2 - pp.w / 2;
      const float dy = go->rect.y + go->rect.h / 2 - pp.h / 2;
      const double rad = pp.angle * std::numbers::pi / 180.0;
      const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
      p.cx = pp.cx + dx * c - dy * s;
      p.cy = pp.cy + dx * s + dy * c;
      p.angle = pp.angle + ownAngle;
      p.alpha = pp.alpha;
      p.disabled = pp.disabled;
    }
    p.w = go->rect.w;
    p.h = go->rect.h;
    p.disabled = p.disabled || OwnWidgetDisabled(*go, nullptr);

    double since = -std::numeric_limits<double>::infinity();
    if (auto it = shownSince_.find(go); it != shownSince_.end()) {
      since = it->second;
    } else if (!firstDraw_) {
      since = t;
    }
    shown.emplace(go, since);
    if (fadeSeconds_ > 0 && t - since < fadeSeconds_) {
      const float f = static_cast<float>(std::clamp((t - since) / fadeSeconds_, 0.0, 1.0));
      p.alpha = std::min(p.alpha, 1 - (1 - f) * (1 - f));
      fading_ = true;
    }
    placements_.emplace(go, p);
  }
  shownSince_ = std::move(shown);
}

void Renderer::DrawObject(const GameObject& go, const Placement& p, double) {
  const bool pressed = &go == pressed_ && !p.disabled;
  bool hasImage = false;
  for (const auto& c : go.components()) {
    if (!c->enabled()) continue;
    const platform::Component* comp = c.get();
    if (auto* image = dynamic_cast<const platform::Image*>(comp)) {
      hasImage = true;
      if (&go == focus_) DrawFocusRing(p, image->cornerRadius);
      DrawImage(*image, p, pressed);
    } else if (auto* text = dynamic_cast<const platform::Text*>(comp)) {
      DrawText(*text, p);
    } else if (auto* slider = dynamic_cast<const platform::Slider*>(comp)) {
      DrawSlider(*slider, p);
    } else if (auto* toggle = dynamic_cast<const platform::Toggle*>(comp)) {
      if (!hasImage && go.GetComponent<platform::Image>() == nullptr) DrawToggleBox(*toggle, p);
    }
  }
}

void Renderer::DrawImage(const platform::Image& image, const Placement& p, bool pressed) {
  SDL_Color tint = WithAlpha(ToSdl(image.color), p.alpha);
  if (pressed) tint = Darker(tint, 0.82f);
  if (!image.sprite().empty()) {
    const std::string& key = image.sprite().key;
    int natW = 0, natH = 0;
    if (art_->Size(key, &natW, &natH)) {
      float w = p.w, h = p.h;
      if (image.preserveAspect && natW > 0 && natH > 0) {
        const float s = std::min(p.w / static_cast<float>(natW), p.h / static_cast<float>(natH));
        w = static_cast<float>(natW) * s;
        h = static_cast<float>(natH) * s;
      }
      // The picture is made at the size it takes on the output, so it is drawn unscaled.
      SDL_Texture* tex = art_->Texture(key, std::max(1, static_cast<int>(std::lround(w * layout_.scale))),
                                       std::max(1, static_cast<int>(std::lround(h * layout_.scale))),
                                       p.disabled);
      if (p.disabled) {
        const Uint8 v = Byte(std::max(Luma(tint), 150.f));
        tint = SDL_Color{v, v, v, tint.a};
      }
      if (tex != nullptr) {
        Blit(tex, p, -w / 2, -h / 2, w, h, tint, true);
        return;
      }
    }
  }
  if (image.color.a == 0) return;
  FillPanel(p, -p.w / 2, -p.h / 2, p.w, p.h, image.cornerRadius, p.disabled ? Greyed(tint) : tint);
}

void Renderer::DrawText(const platform::Text& text, const Placement& p) {
  if (text.text().empty()) return;
  const int size = static_cast<int>(std::lround(text.fontSize * layout_.scale));
  if (size < 1) return;
  SDL_Color colour = ToSdl(text.color);
  float alpha = p.alpha;
  if (p.disabled) {
    const SDL_Color g = Greyed(colour);
    colour = SDL_Color{Byte((colour.r + 2.f * g.r) / 3), Byte((colour.g + 2.f * g.g) / 3),
                       Byte((colour.b + 2.f * g.b) / 3), colour.a};
    alpha *= 0.55f;
  }
  const int wrapWidth = text.wrap ? std::max(1, static_cast<int>(std::floor(p.w * layout_.scale))) : 0;
  TextEntry* entry = TextTexture(text, size, text.bold, wrapWidth, colour);
  if (entry == nullptr || !entry->texture) return;
  const float tw = static_cast<float>(entry->w) / layout_.scale;
  const float th = static_cast<float>(entry->h) / layout_.scale;
  float x = -tw / 2;
  if (text.align == platform::TextAlign::kLeft) x = -p.w / 2;
  if (text.align == platform::TextAlign::kRight) x = p.w / 2 - tw;
  Blit(entry->texture.get(), p, x, -th / 2, tw, th, SDL_Color{255, 255, 255, Byte(colour.a * alpha)},
       true);
}

void Renderer::DrawSlider(const platform::Slider& slider, const Placement& p) {
  const SliderTrack track = SliderTrack::Of(platform::Rect{-p.w / 2, -p.h / 2, p.w, p.h});
  const float span = slider.maxValue() - slider.minValue();
  const float f = span != 0 ? std::clamp((slider.value() - slider.minValue()) / span, 0.f, 1.f) : 0.f;
  const float kx = track.x0 + f * (track.x1 - track.x0);
  const float bar = std::max(p.h * 0.18f, 2.f);
  SDL_Color fill = kRosa, rail = kTrack, knob{255, 255, 255, 255};
  if (p.disabled) {
    fill = Greyed(fill);
    rail = Greyed(rail);
    knob = Greyed(knob);
  }
  fill = WithAlpha(fill, p.alpha);
  rail = WithAlpha(rail, p.alpha);
  knob = WithAlpha(knob, p.alpha);
  FillPanel(p, track.x0 - bar / 2, track.y - bar / 2, track.x1 - track.x0 + bar, bar, bar / 2, rail);
  FillPanel(p, track.x0 - bar / 2, track.y - bar / 2, kx - track.x0 + bar, bar, bar / 2, fill);
  // Stops for a slider of whole numbers with few of them.
  const int steps = static_cast<int>(std::lround(std::fabs(span)));
  if (slider.wholeNumbers() && steps > 0 && steps <= 10) {
    for (int i = 0; i <= steps; ++i) {
      const float sx = track.x0 + (track.x1 - track.x0) * static_cast<float>(i) / static_cast<float>(steps);
      const float r = bar * 0.85f;
      FillPanel(p, sx - r, track.y - r, 2 * r, 2 * r, r, sx <= kx + 0.5f ? fill : rail);
    }
  }
  const float r = track.knobRadius;
  FillPanel(p, kx - r, track.y - r + 3, 2 * r, 2 * r, r, SDL_Color{0, 0, 0, Byte(60 * p.alpha)});
  FillPanel(p, kx - r, track.y - r, 2 * r, 2 * r, r, knob);
  FillPanel(p, kx - r * 0.45f, track.y - r * 0.45f, r * 0.9f, r * 0.9f, r * 0.45f, fill);
}

void Renderer::DrawToggleBox(const platform::Toggle& toggle, const Placement& p) {
  const float s = std::min(p.w, p.h) * 0.8f;
  const float x = -p.w / 2 + (p.h - s) / 2;
  SDL_Color border = kInk, inside = kCream, mark = kRosa;
  if (p.disabled) {
    border = Greyed(border);
    inside = Greyed(inside);
    mark = Greyed(mark);
  }
  FillPanel(p, x, -s / 2, s, s, s * 0.2f, WithAlpha(border, p.alpha));
  FillPanel(p, x + s * 0.08f, -s / 2 + s * 0.08f, s * 0.84f, s * 0.84f, s * 0.15f, WithAlpha(inside, p.alpha));
  if (toggle.isOn() && toggle.graphic == nullptr) {
    FillPanel(p, x + s * 0.25f, -s * 0.25f, s * 0.5f, s * 0.5f, s * 0.1f, WithAlpha(mark, p.alpha));
  }
}

void Renderer::DrawFocusRing(const Placement& p, float radius) {
  const float grow = 7;
  FillPanel(p, -p.w / 2 - grow, -p.h / 2 - grow, p.w + 2 * grow, p.h + 2 * grow, radius + grow,
            WithAlpha(kRosa, 0.85f * p.alpha));
}

void Renderer::DrawCaret(const platform::InputField& field, double t) {
  if (!CaretOn(t)) return;
  const GameObject* holder = field.textComponent != nullptr ? field.textComponent : field.gameObject();
  auto it = placements_.find(holder);
  if (it == placements_.end()) return;
  const Placement& p = it->second;
  const platform::Text* text = holder->GetComponent<platform::Text>();
  const float fontSize = text != nullptr ? text->fontSize : p.h * 0.5f;
  const bool bold = text != nullptr && text->bold;
  const platform::TextAlign align = text != nullptr ? text->align : platform::TextAlign::kLeft;
  float tw = 0;
  if (text != nullptr && !text->text().empty()) {
    const int size = std::max(1, static_cast<int>(std::lround(fontSize * layout_.scale)));
    if (TTF_Font* font = Font(bold, size)) {
      int w = 0, h = 0;
      if (TTF_SizeUTF8(font, text->text().c_str(), &w, &h) == 0) {
        tw = std::min(static_cast<float>(w) / layout_.scale, p.w);
      }
    }
  }
  float x = -p.w / 2 + tw;
  if (align == platform::TextAlign::kCenter) x = tw / 2;
  if (align == platform::TextAlign::kRight) x = p.w / 2;
  const float cw = std::max(2.f / layout_.scale, fontSize * 0.07f);
  const float ch = fontSize * 0.95f;
  SDL_Color colour = text != nullptr ? ToSdl(text->color) : kInk;
  FillPanel(p, x + cw * 0.6f, -ch / 2, cw, ch, 0, WithAlpha(colour, p.alpha));
}

// ---------------------------------------------------------------------------------------------

void Renderer::Blit(SDL_Texture* tex, const Placement& p, float lx, float ly, float w, float h,
                    SDL_Color tint, bool snap) {
  if (tex == nullptr || tint.a == 0 || w <= 0 || h <= 0) return;
  const double rad = p.angle * std::numbers::pi / 180.0;
  const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  const float mx = lx + w / 2, my = ly + h / 2;
  const float wx = p.cx + mx * c - my * s;
  const float wy = p.cy + mx * s + my * c;
  SDL_FRect dst{layout_.offsetX + (wx - w / 2) * layout_.scale,
                layout_.offsetY + (wy - h / 2) * layout_.scale, w * layout_.scale, h * layout_.scale};
  const bool turned = std::fabs(std::fmod(p.angle, 360.0)) > 1e-3;
  if (snap && !turned) {
    // On whole pixels, at the texture's own size when it was made for this rectangle.
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    if (std::fabs(static_cast<float>(tw) - dst.w) <= 1.5f && std::fabs(static_cast<float>(th) - dst.h) <= 1.5f) {
      dst.w = static_cast<float>(tw);
      dst.h = static_cast<float>(th);
    }
    dst.x = std::round(cx - dst.w / 2);
    dst.y = std::round(cy - dst.h / 2);
  }
  SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex, tint.a);
  if (turned) {
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, p.angle, nullptr, SDL_FLIP_NONE);
  } else {
    SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
  }
}

void Renderer::FillPanel(const Placement& p, float lx, float ly, float w, float h, float radius,
                         SDL_Color colour) {
  if (colour.a == 0 || w <= 0 || h <= 0) return;
  const int pw = std::max(1, static_cast<int>(std::lround(w * layout_.scale)));
  const int ph = std::max(1, static_cast<int>(std::lround(h * layout_.scale)));
  const int pr = static_cast<int>(std::lround(std::min(radius, std::min(w, h) / 2) * layout_.scale));
  const bool turned = std::fabs(std::fmod(p.angle, 360.0)) > 1e-3;
  if (pr < 1 && !turned) {
    const SDL_FRect r{layout_.offsetX + (p.cx + lx) * layout_.scale,
                      layout_.offsetY + (p.cy + ly) * layout_.scale, w * layout_.scale,
                      h * layout_.scale};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  SDL_Texture* tex = nullptr;
  if (pr >= 1 && static_cast<long long>(pw) * ph <= 4096LL * 4096LL) tex = PanelTexture(pw, ph, pr);
  if (tex == nullptr) {
    if (!white_) {
      SurfacePtr one(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
      if (one) {
        *static_cast<Uint32*>(one->pixels) = 0xFFFFFFFFu;
        white_.reset(SDL_CreateTextureFromSurface(renderer_, one.get()));
        if (white_) SDL_SetTextureBlendMode(white_.get(), SDL_BLENDMODE_BLEND);
      }
    }
    tex = white_.get();
  }
  Blit(tex, p, lx, ly, w, h, colour, false);
}

SDL_Texture* Renderer::PanelTexture(int w, int h, int radius) {
  const auto key = std::make_tuple(w, h, radius);
  if (auto it = panels_.find(key); it != panels_.end()) return it->second.get();
  SurfacePtr s = MakeRoundedRectSurface(w, h, static_cast<float>(radius));
  TexturePtr tex;
  if (s) tex.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
  if (tex) SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
  SDL_Texture* raw = tex.get();
  panels_.emplace(key, std::move(tex));
  return raw;
}

TTF_Font* Renderer::Font(bool bold, int size) {
  if (!ttfReady_) return nullptr;
  const auto key = std::make_pair(bold, size);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  const std::string& path = bold ? fontFiles_.bold : fontFiles_.regular;
  std::unique_ptr<TTF_Font, FontCloser> font(TTF_OpenFont(path.c_str(), size));
  if (!font) {
    if (reportedFonts_.insert(path).second) {
      platform::log::Line("renderer: no font at " + path + " (" + TTF_GetError() +
                          "); its text is not drawn");
    }
  }
  TTF_Font* raw = font.get();
  fonts_.emplace(key, std::move(font));
  return raw;
}

Renderer::TextEntry* Renderer::TextTexture(const platform::Text& text, int size, bool bold,
                                           int wrapWidth, SDL_Color colour) {
  TextKey key{text.text(), size,
              (static_cast<std::uint32_t>(colour.r) << 16) | (static_cast<std::uint32_t>(colour.g) << 8) | colour.b,
              bold, wrapWidth, static_cast<int>(text.align)};
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TextEntry entry;
    if (TTF_Font* font = Font(bold, size)) {
      TTF_SetFontWrappedAlign(font, WrappedAlign(text.align));
      SurfacePtr s(TTF_RenderUTF8_Blended_Wrapped(font, text.text().c_str(),
                                                  SDL_Color{colour.r, colour.g, colour.b, 255},
                                                  static_cast<Uint32>(wrapWidth)));
      if (s) {
        entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
        if (entry.texture) SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
        entry.w = s->w;
        entry.h = s->h;
      }
    }
    it = texts_.emplace(std::move(key), std::move(entry)).first;
  }
  it->second.lastUsed = drawCount_;
  return &it->second;
}

}  // namespace frontend
