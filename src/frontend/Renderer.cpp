/*
 * Draws a scene into a kept frame texture and repaints only what changed. Update works out tweens
 * and placements (Play, Place), compares each object's look with the one last drawn, joins the
 * changed boxes into regions and redraws these under a clip; Show then copies the frame to the
 * target. Without a usable frame texture Update draws straight to the target and Show does
 * nothing. Measuring runs the same drawing code with output switched off, so both give the same
 * boxes. The per-object state is keyed by address and belongs to one scene; Reset drops it.
 */
#include "frontend/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <type_traits>

#include <SDL_image.h>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/utf8.h"

namespace frontend {

namespace {

using platform::Color;
using platform::GameObject;

// Laid down first in each redrawn region, so it also shows as bars where the output's shape
// differs from the canvas.
constexpr SDL_Color kLetterbox{22, 8, 28, 255};
constexpr SDL_Color kRosa{228, 0, 124, 255};
constexpr SDL_Color kTrack{214, 190, 178, 255};
constexpr SDL_Color kInk{52, 28, 20, 255};
constexpr SDL_Color kCream{255, 246, 228, 255};

SDL_Color ToSdl(Color c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

float Luma(SDL_Color c) { return Lightness(c.r, c.g, c.b); }

// Clamped before narrowing, so 300 becomes 255 rather than wrapping round.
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
  c.a = Byte(static_cast<float>(c.a) * alpha);
  return c;
}

// Finds the first enabled widget component that is not interactable; a component that is switched
// off cannot grey its object. `by` may be null when the caller needs just the answer.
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

// The start of `text` that the canvas could show at most, with "…" when it is cut. Laying out
// a wrapped text costs its length times its lines (a 60,000-letter name took seconds to its
// first frame), so what lies past the canvas is never laid out: no more lines than the canvas
// is high, no more characters to a line than a tenth of an em each would fill.
std::string AsFarAsTheCanvasShows(const std::string& text, int size, int lineSkip, int wrapWidth,
                                  const Layout& layout) {
  // Without wrapping, the canvas width stands in for the line. For size 20, line skip 24 and wrap
  // width 400 on a canvas 720 output pixels high: 201 characters by 32 lines, so 6432 characters
  // at most.
  const double lineWidth =
      wrapWidth > 0 ? wrapWidth : platform::Scene::kCanvasWidth * layout.scale;
  const double perLine = lineWidth * 10 / std::max(size, 1) + 1;
  const double lines = platform::Scene::kCanvasHeight * layout.scale / std::max(lineSkip, 1) + 2;
  const auto maxCharacters = static_cast<std::size_t>(perLine * lines);
  const auto maxLines = static_cast<std::size_t>(lines);
  std::size_t at = 0, characters = 0, newlines = 0;
  while (at < text.size()) {
    // Tested before a character is taken, so a text that ends exactly at the limit comes back
    // whole, without the ellipsis.
    if (characters == maxCharacters || newlines == maxLines) return text.substr(0, at) + "…";
    if (text[at] == '\n') ++newlines;
    // Steps over a whole code point, so the cut does not split one.
    at += platform::DecodeUtf8(text, at).size;
    ++characters;
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Layout Layout::Fit(int outputWidth, int outputHeight) {
  Layout l;
  l.outputWidth = outputWidth;
  l.outputHeight = outputHeight;
  // A scale of 0 tells Update that there is no canvas to draw on.
  if (outputWidth <= 0 || outputHeight <= 0) {
    l.scale = 0;
    return l;
  }
  // The smaller ratio makes the whole canvas fit. A 1600x900 canvas on a 1600x1200 output would
  // get scale 1 and an offsetY of 150, leaving equal bars above and below.
  l.scale = std::min(static_cast<float>(outputWidth) / platform::Scene::kCanvasWidth,
                     static_cast<float>(outputHeight) / platform::Scene::kCanvasHeight);
  l.offsetX = (static_cast<float>(outputWidth) - platform::Scene::kCanvasWidth * l.scale) / 2;
  l.offsetY = (static_cast<float>(outputHeight) - platform::Scene::kCanvasHeight * l.scale) / 2;
  return l;
}

// Both ends are drawn in by the knob's radius plus 4, so the knob stays inside the rectangle. A
// 300x50 slider at x 0 gets radius 16 and a track from 20 to 280. In a very narrow one x1 is held
// at x0, which gives an empty track.
SliderTrack SliderTrack::Of(const platform::Rect& r) {
  SliderTrack t;
  t.knobRadius = std::min(r.h * 0.32f, r.w / 4);
  const float margin = t.knobRadius + 4;
  t.x0 = r.x + margin;
  t.x1 = std::max(t.x0, r.x + r.w - margin);
  t.y = r.CenterY();
  return t;
}

// The inverse of DrawSlider's knob position: on a track from 20 to 280 with values 0 to 10, x 150
// gives 5. Positions past the ends are clamped, an empty track gives the minimum, and the result
// is not rounded for whole-number sliders.
float SliderTrack::ValueAt(const platform::Slider& slider, float canvasX) const {
  const float span = x1 - x0;
  const float f = span > 0 ? std::clamp((canvasX - x0) / span, 0.f, 1.f) : 0.f;
  return slider.minValue() + f * (slider.maxValue() - slider.minValue());
}

// Looks at the object itself first and then up through its parents, so the nearest disabled widget
// is the one returned.
const platform::Component* DisabledBy(const GameObject& go) {
  for (const GameObject* g = &go; g != nullptr; g = g->parent()) {
    const platform::Component* by = nullptr;
    if (OwnWidgetDisabled(*g, &by)) return by;
  }
  return nullptr;
}

// Reads the current render target, so call it after the frame is drawn and before it is presented.
// Failures are logged and returned as false.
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
  // The last four characters pick the format: .bmp in upper or lower case writes a bitmap, and
  // anything else, even no extension, writes a PNG.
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
  // A failure here is not fatal: Font then returns null and texts are skipped, while panels and
  // pictures are still drawn.
  if (TTF_Init() == 0) {
    ttfReady_ = true;
  } else {
    platform::log::Line(std::string("renderer: font library unavailable: ") + TTF_GetError());
  }
  art_ = std::make_unique<Art>(renderer, catalogue, fonts);
  fontsPresent_ = Font(false, 24) != nullptr;
  Font(true, 24);  // logs once now if the bold face is missing, rather than mid-game
}

// Lists a picture for each active object whose enabled Image names a sprite. Sizes are the
// objects' own in canvas units, without any tween's stretch, and one key may appear more than
// once.
std::vector<AheadRequest> Renderer::ShownPictures(const platform::Scene& scene) {
  std::vector<AheadRequest> wanted;
  for (const auto& owned : scene.objects()) {
    const GameObject* go = owned.get();
    const auto* image = go->GetComponent<platform::Image>();
    if (image == nullptr || !image->enabled() || image->sprite().empty() || !go->activeInHierarchy()) {
      continue;
    }
    wanted.push_back({image->sprite().key, go->rect.w, go->rect.h, image->preserveAspect});
  }
  return wanted;
}

// Fonts have to be closed while the font library still runs, so TTF_Quit comes last. The textures
// need the SDL renderer, which must therefore outlive this object.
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

// Forgets what is keyed by object address, since a later scene may reuse the same addresses.
// Pictures, panels and fonts do not depend on the scene and stay. With firstDraw_ set, the next
// update shows everything in place, without fades or tweens.
void Renderer::Reset() {
  scene_ = nullptr;
  shownSince_.clear();
  placements_.clear();
  texts_.clear();
  order_.clear();
  drawn_.clear();
  animators_.clear();
  animatorsAmong_ = 0;
  playing_.clear();
  effects_.clear();
  ghosts_.clear();
  tweening_ = false;
  frameValid_ = false;
  firstDraw_ = true;
  fading_ = false;
  focus_ = nullptr;
  pressed_ = nullptr;
}

// Panels and texts are made for one output scale, so they are dropped and made again on demand.
void Renderer::OutputResized() {
  panels_.clear();
  texts_.clear();
  frameValid_ = false;
}

// Drops each texture held here along with the kept frame, whose contents are gone too. Fonts live
// outside the SDL renderer and stay open.
void Renderer::ReloadTextures() {
  art_->ReloadTextures();
  texts_.clear();
  panels_.clear();
  white_.reset();
  frame_.reset();
  frameValid_ = false;
}

// The field is kept as a bare pointer and read by Update, so focus must be taken away before the
// object is destroyed. `since` restarts the blink with the caret showing.
void Renderer::SetFocus(const GameObject* field, double since) {
  focus_ = field;
  focusSince_ = since;
}

// The caret shows during the first half of each cycle: 1.5 half periods after `since` it is off,
// and after 2.5 it is on again.
bool Renderer::CaretOn(double t) const {
  const double d = t - focusSince_;
  if (d < 0) return true;
  return std::fmod(d, 2 * kCaretHalfPeriod) < kCaretHalfPeriod;
}

// Knows only about changes that time brings: fades, tweens and the blink. A change in the scene
// itself is noticed by calling Update.
bool Renderer::NeedsRedraw(double t) const {
  if (fading_ || tweening_) return true;
  return focus_ != nullptr && CaretOn(t) != caretDrawnOn_;
}

// ---------------------------------------------------------------------------------------------

namespace {

// A 64-bit running hash (FNV-1a) of what an object looks like.
struct LookHash {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <class T>
  void Add(const T& v) {
    // The raw bytes are hashed, so a type that owns memory would contribute its pointers instead
    // of its contents; strings have their own overload below.
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  void Add(const std::string& s) {
    // The length goes in first, so "ab" then "c" differs from "a" then "bc".
    Add(s.size());
    Bytes(s.data(), s.size());
  }
  void Add(Color c) {
    Add(std::uint32_t{c.r} << 24 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 8 | c.a);
  }
};

// Rectangles that merely touch do not overlap: 0 to 10 and 10 to 20 share no pixel. An empty one
// overlaps nothing.
bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
         a.y < b.y + b.h && b.y < a.y + a.h;
}

// An empty rectangle adds nothing, so the zero box an object starts from does not stretch the
// result to the output's corner.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// How far the rim of a turning object moves, in output pixels, before it is drawn again.
constexpr double kSpinStepPixels = 1;

long long Area(const SDL_Rect& r) {
  return r.w > 0 && r.h > 0 ? static_cast<long long>(r.w) * r.h : 0;
}

// A plain opaque panel over the whole canvas: nothing drawn before it can be seen.
bool CoversCanvas(const GameObject& go, float cx, float cy, float w, float h, double angle,
                  float alpha) {
  // Through a faded cover, or past the corners of a turned one, earlier objects can still be seen.
  if (alpha < 1 || std::fabs(std::fmod(angle, 360.0)) > 1e-3) return false;
  if (cx - w / 2 > 0 || cy - h / 2 > 0 || cx + w / 2 < platform::Scene::kCanvasWidth ||
      cy + h / 2 < platform::Scene::kCanvasHeight) {
    return false;
  }
  const auto* image = go.GetComponent<platform::Image>();
  // A sprite may have clear pixels and rounded corners leave gaps, so neither counts as a cover.
  return image != nullptr && image->enabled() && image->sprite().empty() &&
         image->color.a == 255 && image->cornerRadius <= 0;
}

}  // namespace

void Renderer::Draw(const platform::Scene& scene, double t) {
  Update(scene, t);
  Show();
}

// Makes the next Update repaint the whole output. NeedsRedraw does not look at this flag, so the
// caller still has to call Update.
void Renderer::Invalidate() { frameValid_ = false; }

// Returns whether anything was repainted; on false the kept frame is unchanged and still current.
bool Renderer::Update(const platform::Scene& scene, double t) {
  // Must run before scene_ is set, as Reset clears it.
  if (scene_ != nullptr && scene_ != &scene) Reset();
  scene_ = &scene;
  // Stamps this update: objects and texts that carry an older number were not met in it.
  ++drawCount_;
  const Layout layout = CurrentLayout();
  if (layout.outputWidth != layout_.outputWidth || layout.outputHeight != layout_.outputHeight) {
    frameValid_ = false;
  }
  layout_ = layout;
  // Cleared whole, here between draws, because panel textures are used within a single FillPanel
  // call and none is in use now.
  if (panels_.size() > 96) panels_.clear();
  redrawnPixels_ = 0;

  // The picture is kept in a texture of the output's size, so that only what changed needs
  // drawing again; where the renderer has no render targets, every update draws it all.
  SDL_Texture* outer = SDL_GetRenderTarget(renderer_);
  const bool retained = SDL_RenderTargetSupported(renderer_) == SDL_TRUE &&
                        layout_.outputWidth > 0 && layout_.outputHeight > 0;
  // A new texture holds no picture yet, so the frame counts as invalid until it has been drawn in
  // full. If creation failed, the next update tries again.
  if (retained && (!frame_ || frameW_ != layout_.outputWidth || frameH_ != layout_.outputHeight)) {
    frame_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   layout_.outputWidth, layout_.outputHeight));
    // Copied pixel for pixel: no filtering.
    if (frame_) SDL_SetTextureScaleMode(frame_.get(), SDL_ScaleModeNearest);
    frameW_ = layout_.outputWidth;
    frameH_ = layout_.outputHeight;
    frameValid_ = false;
  }
  const bool toFrame = retained && frame_ && SDL_SetRenderTarget(renderer_, frame_.get()) == 0;
  // Without a valid kept frame there is nothing earlier to patch.
  bool full = !toFrame || !frameValid_;

  // Has to come before the caret lookup and the comparison below, which read placements_ and
  // order_.
  Place(scene, t);

  // The field being typed in shows its caret after its text.
  caretHolder_ = nullptr;
  caretField_ = focus_ ? focus_->GetComponent<platform::InputField>() : nullptr;
  // A field without a placement is hidden, so it gets no caret.
  if (caretField_ != nullptr && placements_.count(focus_) == 0) caretField_ = nullptr;
  if (caretField_ != nullptr) {
    // The caret belongs to the text object when that one is placed, so it is drawn right after the
    // text; otherwise the field itself carries it.
    caretHolder_ = caretField_->textComponent != nullptr &&
                           placements_.count(caretField_->textComponent) != 0
                       ? caretField_->textComponent
                       : focus_;
  }

  // What changed since the last update: objects that look different, moved, came or went. An
  // object turned by less than a pixel at its rim keeps the angle it was drawn at, so a slow
  // spinner is drawn only as often as it visibly moves.
  dirty_.clear();
  for (const GameObject* go : order_) {
    Placement& p = placements_[go];
    // Look leaves the angle out, because turning is judged separately by how far the rim moves.
    const std::uint64_t look = Look(*go, p, t);
    auto [at, added] = drawn_.try_emplace(go);
    Drawn& d = at->second;
    bool changed = added || d.look != look;
    if (!changed) {
      // For a 200x200 object at scale 1 the radius is about 141 pixels and the step about 0.41
      // degrees. At a radius of one pixel or less the step falls to the tiny minimum, so
      // practically any turn counts.
      const double radius = 0.5 * std::hypot(p.w * p.sx, p.h * p.sy) * layout_.scale;
      const double step = radius > 1 ? kSpinStepPixels * 180.0 / std::numbers::pi / radius : 0;
      changed = std::fabs(p.angle - d.shown.angle) >= std::max(step, 1e-6);
      // The placement goes back to the drawn angle as well, since the caret is placed from
      // placements_ rather than from d.shown.
      if (!changed) p.angle = d.shown.angle;
    }
    d.seen = drawCount_;
    if (changed) {
      // The old box is repainted too, or the object would leave its former picture behind.
      if (!added) dirty_.push_back(d.box);
      d.look = look;
      d.shown = p;
      // In a full redraw the box comes from Draw itself, so measuring first would be wasted work.
      if (!full) {
        d.box = Measure(*go, p, t);
        dirty_.push_back(d.box);
      }
    }
  }
  // Objects not met in this update were hidden, removed or put under an opaque cover. Just the
  // address is used as a key here; the object is not read.
  for (auto it = drawn_.begin(); it != drawn_.end();) {
    if (it->second.seen == drawCount_) {
      ++it;
      continue;
    }
    dirty_.push_back(it->second.box);  // gone from the screen
    it = drawn_.erase(it);
  }
  const std::vector<SDL_Rect>& dirty = dirty_;
  // Remembered so that NeedsRedraw can tell when the blink has moved on.
  caretDrawnOn_ = CaretOn(t);

  // Nearby changes are drawn together; many, or most of the screen, is one full redraw.
  std::vector<SDL_Rect> regions;
  for (const SDL_Rect& r : dirty) {
    if (Area(r) == 0) continue;
    SDL_Rect grown{r.x - 2, r.y - 2, r.w + 4, r.h + 4};
    // After each merge the search starts over, as the larger rectangle may now reach one it missed
    // before: 8 to 22 joins 0 to 10 and then also 20 to 30.
    for (bool merged = true; merged;) {
      merged = false;
      for (auto it = regions.begin(); it != regions.end(); ++it) {
        if (Overlap(*it, grown)) {
          grown = Union(*it, grown);
          regions.erase(it);
          merged = true;
          break;
        }
      }
    }
    regions.push_back(grown);
  }
  const SDL_Rect output{0, 0, layout_.outputWidth, layout_.outputHeight};
  long long area = 0;
  for (SDL_Rect& r : regions) {
    // Cut to the output, so changes off the screen have no area and cost nothing.
    SDL_IntersectRect(&r, &output, &r);
    area += Area(r);
  }
  // On a 1000x500 output more than 250,000 changed pixels, or more than 8 regions, turn into one
  // full redraw.
  if (regions.size() > 8 || area * 2 > Area(output)) full = true;
  if (full) regions.assign(1, output);

  const bool drewAny = full || area > 0;
  // Objects are clipped to the canvas, so one that slides out does not paint over the bars.
  const SDL_Rect canvas{static_cast<int>(std::floor(layout_.offsetX)),
                        static_cast<int>(std::floor(layout_.offsetY)),
                        static_cast<int>(std::ceil(platform::Scene::kCanvasWidth * layout_.scale)),
                        static_cast<int>(std::ceil(platform::Scene::kCanvasHeight * layout_.scale))};
  for (const SDL_Rect& region : drewAny ? regions : std::vector<SDL_Rect>{}) {
    SDL_RenderSetClipRect(renderer_, full ? nullptr : &region);
    // Replaces the old pixels outright. Without a fresh ground, translucent objects would be
    // blended over their own earlier picture and grow denser with each update.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, kLetterbox.r, kLetterbox.g, kLetterbox.b, 255);
    // SDL's clear ignores the clip rectangle, so a partial redraw has to fill its region instead.
    if (full) {
      SDL_RenderClear(renderer_);
    } else {
      SDL_RenderFillRect(renderer_, &region);
    }
    redrawnPixels_ += Area(region);
    SDL_Rect clip{};
    if (layout_.scale <= 0 || SDL_IntersectRect(&region, &canvas, &clip) == SDL_FALSE) continue;
    SDL_RenderSetClipRect(renderer_, &clip);
    // Goes back to front through all objects that touch the region, changed or not, because the
    // ground under them was just wiped. d.shown is drawn, so an object that turned too little
    // keeps its old angle here as well.
    for (const GameObject* go : order_) {
      Drawn& d = drawn_[go];
      if (!full && !Overlap(d.box, clip)) continue;
      d.box = Draw(*go, d.shown, t);
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (toFrame) {
    // The caller's target is put back before the frame is marked valid; Show copies onto whatever
    // target is then current.
    SDL_SetRenderTarget(renderer_, outer);
    frameValid_ = true;
  }
  directDrawn_ = !toFrame;

  // Unused texts are dropped only after a full redraw. After a partial one, a text that was not
  // drawn may still be on the screen and would have to be made again.
  if (full && texts_.size() > 256) {
    for (auto it = texts_.begin(); it != texts_.end();) {
      it = it->second.lastUsed < drawCount_ ? texts_.erase(it) : std::next(it);
    }
  }
  firstDraw_ = false;
  return drewAny;
}

// Must follow Update. The copy replaces the target's pixels without blending and fills all of it.
void Renderer::Show() {
  if (directDrawn_ || !frame_) return;  // drawn straight onto the target already
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetTextureBlendMode(frame_.get(), SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, frame_.get(), nullptr, nullptr);
}

// Starts a fresh box and returns what the object covered, with its caret included, so that a blink
// repaints the caret's place.
SDL_Rect Renderer::Draw(const GameObject& go, const Placement& p, double t) {
  box_ = SDL_Rect{0, 0, 0, 0};
  DrawObject(go, p, t);
  if (&go == caretHolder_ && caretField_ != nullptr) DrawCaret(*caretField_, t);
  return box_;
}

// Runs the drawing code with the SDL draw calls skipped. Textures for texts and panels are still
// made on the way and are ready for the real draw.
SDL_Rect Renderer::Measure(const GameObject& go, const Placement& p, double t) {
  measuring_ = true;
  const SDL_Rect box = Draw(go, p, t);
  measuring_ = false;
  return box;
}

// Hashes what the picture of an object depends on. Anything new that affects drawing must be added
// here too, or a change to it will not be repainted.
std::uint64_t Renderer::Look(const GameObject& go, const Placement& p, double t) const {
  LookHash h;
  h.Add(p.cx);
  h.Add(p.cy);
  h.Add(p.w);
  h.Add(p.h);
  h.Add(p.sx);
  h.Add(p.sy);
  // Rounded to thousandths, so a smaller step in a fade does not cause a redraw.
  h.Add(static_cast<int>(std::lround(p.alpha * 1000)));
  h.Add(p.disabled);
  h.Add(&go == pressed_);
  h.Add(&go == focus_);
  // True for the caret's holder alone, so a blink changes one object's look.
  h.Add(&go == caretHolder_ && CaretOn(t));
  for (const auto& c : go.components()) {
    // Added before the skip, so switching a component on or off changes the hash although its
    // fields are left out.
    h.Add(c->enabled());
    if (!c->enabled()) continue;
    const platform::Component* comp = c.get();
    if (auto* image = dynamic_cast<const platform::Image*>(comp)) {
      h.Add(image->sprite().key);
      h.Add(image->color);
      h.Add(image->cornerRadius);
      h.Add(image->preserveAspect);
    } else if (auto* text = dynamic_cast<const platform::Text*>(comp)) {
      h.Add(text->text());
      h.Add(text->fontSize);
      h.Add(text->color);
      h.Add(text->align);
      h.Add(text->bold);
      h.Add(text->wrap);
    } else if (auto* slider = dynamic_cast<const platform::Slider*>(comp)) {
      h.Add(slider->value());
      h.Add(slider->minValue());
      h.Add(slider->maxValue());
      h.Add(slider->wholeNumbers());
    } else if (auto* toggle = dynamic_cast<const platform::Toggle*>(comp)) {
      h.Add(toggle->isOn());
      // DrawToggleBox asks just whether a graphic is set, so its address does not matter.
      h.Add(toggle->graphic == nullptr);
    }
  }
  return h.h;
}

namespace {

using platform::Tween;

// Quick at first, then slowing: halfway in time it is at 0.875, where EaseIn below is at 0.25.
float EaseOut(float u) { return 1 - (1 - u) * (1 - u) * (1 - u); }
float EaseIn(float u) { return u * u; }
// Overshoots a little and settles: for what pops or turns into place.
float EaseOutBack(float u) {
  // With this constant the curve starts at 0, peaks at about 1.1 near u = 0.58 and settles at 1.
  constexpr float c1 = 1.70158f, c3 = c1 + 1;
  const float v = u - 1;
  return 1 + c3 * v * v * v + c1 * v * v;
}

// Where a tween has an object at progress u (0 to 1): arriving ends at rest, leaving starts
// there. `h` is the object's height (a tuck moves by it).
Renderer::Effect TweenAt(Tween tween, bool leaving, float u, float h) {
  constexpr float kSlide = platform::Scene::kCanvasWidth * 0.45f;
  constexpr float kLift = platform::Scene::kCanvasHeight * 0.18f;
  Renderer::Effect e;
  u = std::clamp(u, 0.f, 1.f);
  // `away` runs from 0 (at rest) to 1 (gone): arriving it falls, leaving it grows.
  const float away = leaving ? EaseIn(u) : 1 - EaseOut(u);
  // By default an object fades as it moves; the cases that need another alpha overwrite it.
  e.alpha = 1 - away;
  switch (tween) {
    case Tween::kNone:
      e.alpha = 1;
      break;
    case Tween::kFade:
      break;
    case Tween::kSlideLeft:
      // Arrives from the right and leaves to the left, so old and new travel the same way.
      // Arriving at u = 0.5, away is 0.125 and the object is 5.6% of the canvas width from rest.
      e.dx = (leaving ? -kSlide : kSlide) * away;
      break;
    case Tween::kSlideRight:
      e.dx = (leaving ? kSlide : -kSlide) * away;
      break;
    case Tween::kRise:
      e.dy = (leaving ? -kLift : kLift) * away;
      break;
    case Tween::kDrop:
      e.dy = (leaving ? kLift : -kLift) * away;
      break;
    case Tween::kPop: {
      // Arriving, it grows from 0.65 to a peak of about 1.035 and settles at 1, with full opacity
      // reached after a third of the time.
      const float grow = leaving ? 1 - 0.35f * EaseIn(u) : 0.65f + 0.35f * EaseOutBack(u);
      e.sx = e.sy = grow;
      e.alpha = leaving ? 1 - EaseIn(u) : std::min(1.f, u * 3);
      break;
    }
    case Tween::kFlip:
      // Turning about its upright axis: edge-on at the start, a little past flat, then flat.
      e.sx = leaving ? 1 - EaseIn(u) : std::max(0.f, EaseOutBack(u));
      e.sy = leaving ? 1 - 0.12f * EaseIn(u) : 0.88f + 0.12f * EaseOut(u);
      // Arriving starts at 0.35 and is opaque from u = 0.25 on, while the object is still opening.
      e.alpha = leaving ? 1 - EaseIn(u) * EaseIn(u) : std::min(1.f, 0.35f + u * 2.6f);
      break;
    case Tween::kTuck:
      // When fully away the object is at 0.4 of its size and has moved down by 0.7 of its height.
      e.sx = e.sy = 1 - 0.6f * away;
      e.dy = h * 0.7f * away;
      break;
  }
  return e;
}

}  // namespace

void Renderer::Play(const platform::Scene& scene, double t) {
  if (animatorsAmong_ != scene.objects().size()) {
    animators_.clear();
    for (const platform::Component* c : scene.components()) {
      if (auto* a = dynamic_cast<const platform::Animator*>(c)) animators_.push_back(a);
    }
    animatorsAmong_ = scene.objects().size();
  }
  // Effects are built anew for each update, so an object whose tween has ended falls back to its
  // resting place by itself.
  effects_.clear();
  ghosts_.clear();
  tweening_ = false;
  for (const platform::Animator* a : animators_) {
    // Where two animators move the same object, the later one in the list replaces the other's
    // effect.
    Playing& play = playing_[a];
    if (play.entry != a->entries()) {
      // A new state: what it shows that the old one did not arrives, the rest of the old
      // one's leaves. The picture on the first draw shows states as they are.
      const bool seenBefore = play.entry != 0 && !firstDraw_;
      // Starting over drops whatever was still moving from the previous change.
      play = Playing{};
      play.entry = a->entries();
      play.start = a->enteredAt();
      if (seenBefore) play.motion = a->motion();
      const platform::Animator::State* now = a->Find(a->state());
      const platform::Animator::State* was = a->Find(a->previousState());
      auto has = [](const platform::Animator::State* s, const GameObject* go) {
        return s != nullptr && std::find(s->shows.begin(), s->shows.end(), go) != s->shows.end();
      };
      // An object moves with its parent: only the outermost of those that go together moves.
      auto within = [](const std::vector<GameObject*>& shows, const GameObject* go) {
        for (const GameObject* up = go->parent(); up != nullptr; up = up->parent()) {
          if (std::find(shows.begin(), shows.end(), up) != shows.end()) return true;
        }
        return false;
      };
      if (now != nullptr) {
        for (const GameObject* go : now->shows) {
          // Place hands a parent's offset, stretch and alpha to its children. If both were
          // tweened, a child at alpha 0.5 under a parent at 0.5 would show at 0.25.
          if (!has(was, go) && !within(now->shows, go)) play.arriving.push_back(go);
        }
      }
      if (was != nullptr) {
        for (const GameObject* go : was->shows) {
          if (!has(now, go) && !within(was->shows, go)) play.leaving.push_back(go);
        }
      }
    }
    const platform::Motion& m = play.motion;
    // A motion of no length counts as finished, which also avoids dividing by zero. One of 0.4
    // seconds, 0.1 seconds after its start, is at 0.25.
    const double u = m.seconds > 0 ? (t - play.start) / m.seconds : 1;
    const bool running = u < 1;
    const auto progress = static_cast<float>(std::clamp(u, 0.0, 1.0));
    // Keeps NeedsRedraw true until the motion ends.
    if (running && (m.enter != Tween::kNone || m.leave != Tween::kNone ||
                    (m.self != Tween::kNone))) {
      tweening_ = true;
    }
    if (running && m.enter != Tween::kNone) {
      for (const GameObject* go : play.arriving) effects_[go] = TweenAt(m.enter, false, progress, go->rect.h);
    }
    if (running && m.leave != Tween::kNone) {
      for (const GameObject* go : play.leaving) {
        if (go->activeSelf()) continue;  // back on screen already
        effects_[go] = TweenAt(m.leave, true, progress, go->rect.h);
        // The leaving object is already inactive; this entry makes Place keep it on the screen
        // until its tween is over.
        ghosts_.emplace(go, true);
      }
    }
    // The animator's own object; one that went away stays away while the state lasts.
    if (m.self != Tween::kNone && (running || m.selfLeaves)) {
      const GameObject* self = a->gameObject();
      // Progress is held at 1 after the end, so an object that left keeps its final pose without
      // asking for more redraws.
      effects_[self] = TweenAt(m.self, m.selfLeaves, progress, self->rect.h);
    }
  }
}

void Renderer::Place(const platform::Scene& scene, double t) {
  placements_.clear();
  order_.clear();
  fading_ = false;
  std::unordered_map<const GameObject*, double>& shown = shownNext_;
  // Holds just the objects placed in this update, so one that was hidden and returns counts as new
  // and fades in again.
  shown.clear();
  Play(scene, t);
  // Creation order puts every parent before its children.
  for (const auto& owned : scene.objects()) {
    const GameObject* go = owned.get();
    if (!go->activeSelf() && ghosts_.count(go) == 0) continue;
    Placement p;
    const float ownAngle = -go->localEulerAngles.z;  // the scene turns anticlockwise
    if (go->parent() == nullptr) {
      p.cx = go->rect.x + go->rect.w / 2;
      p.cy = go->rect.y + go->rect.h / 2;
      p.angle = ownAngle;
    } else {
      auto parent = placements_.find(go->parent());
      // The child is not placed either, so its own children are skipped the same way.
      if (parent == placements_.end()) continue;  // a parent is hidden
      const Placement& pp = parent->second;
      // The rectangle is relative to the parent's top left corner, and this makes it an offset
      // from the parent's centre. In a 200x100 parent, a child at (10, 20) sized 30x40 is at dx =
      // 25 - 100 = -75 and dy = 40 - 50 = -10 before stretching and turning.
      const float dx = (go->rect.x + go->rect.w / 2 - pp.w / 2) * pp.sx;
      const float dy = (go->rect.y + go->rect.h / 2 - pp.h / 2) * pp.sy;
      const double rad = pp.angle * std::numbers::pi / 180.0;
      const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
      p.cx = pp.cx + dx * c - dy * s;
      p.cy = pp.cy + dx * s + dy * c;
      p.angle = pp.angle + ownAngle;
      p.alpha = pp.alpha;
      p.sx = pp.sx;
      p.sy = pp.sy;
      p.disabled = pp.disabled;
    }
    p.w = go->rect.w;
    p.h = go->rect.h;
    if (auto e = effects_.find(go); e != effects_.end()) {
      // Added after the parent's turn, so a slide runs along the canvas even when the parent is
      // tilted.
      p.cx += e->second.dx;
      p.cy += e->second.dy;
      p.sx *= e->second.sx;
      p.sy *= e->second.sy;
      p.alpha *= e->second.alpha;
    }
    p.disabled = p.disabled || OwnWidgetDisabled(*go, nullptr);

    // Minus infinity stands for shown long ago, so objects present in the first draw do not fade
    // in.
    double since = -std::numeric_limits<double>::infinity();
    if (auto it = shownSince_.find(go); it != shownSince_.end()) {
      since = it->second;
    } else if (!firstDraw_) {
      since = t;
    }
    shown.emplace(go, since);
    if (fadeSeconds_ > 0 && t - since < fadeSeconds_) {
      const float f = static_cast<float>(std::clamp((t - since) / fadeSeconds_, 0.0, 1.0));
      // The smaller value is taken, not the product: a child appearing together with its parent
      // then fades at the same pace. Halfway through, the fade is at 0.75.
      p.alpha = std::min(p.alpha, 1 - (1 - f) * (1 - f));
      fading_ = true;
    }
    // Stored even if a later cover removes the object from order_, because its children look up
    // their parent here.
    placements_.emplace(go, p);
    // A bare root has nothing to draw, but its placement above is still needed by its children.
    if (go == scene.root() && go->components().empty()) continue;
    // Creation order is drawing order: what lies under an opaque cover is not drawn.
    if (CoversCanvas(*go, p.cx, p.cy, p.w * p.sx, p.h * p.sy, p.angle, p.alpha)) order_.clear();
    order_.push_back(go);
  }
  // Swapping lets the next update reuse the old map's storage.
  std::swap(shownSince_, shownNext_);
}

// Components are drawn in the order they are held, so a later one lies on top.
void Renderer::DrawObject(const GameObject& go, const Placement& p, double) {
  const bool pressed = &go == pressed_ && !p.disabled;
  bool hasImage = false;
  for (const auto& c : go.components()) {
    if (!c->enabled()) continue;
    const platform::Component* comp = c.get();
    if (auto* image = dynamic_cast<const platform::Image*>(comp)) {
      hasImage = true;
      // Drawn just before the image, which then covers all but the ring's rim.
      if (&go == focus_) DrawFocusRing(p, image->cornerRadius);
      DrawImage(*image, p, pressed);
    } else if (auto* text = dynamic_cast<const platform::Text*>(comp)) {
      DrawText(*text, p);
    } else if (auto* slider = dynamic_cast<const platform::Slider*>(comp)) {
      DrawSlider(*slider, p);
    } else if (auto* toggle = dynamic_cast<const platform::Toggle*>(comp)) {
      // An Image later in the list suppresses the box as well, so the check does not rely on
      // hasImage alone.
      if (!hasImage && go.GetComponent<platform::Image>() == nullptr) DrawToggleBox(*toggle, p);
    }
  }
}

// Draws the named picture, or a plain panel in the image's colour when there is no sprite, the art
// does not know the key or no texture could be had.
void Renderer::DrawImage(const platform::Image& image, const Placement& p, bool pressed) {
  SDL_Color tint = WithAlpha(ToSdl(image.color), p.alpha);
  if (pressed) tint = Darker(tint, 0.82f);
  if (!image.sprite().empty()) {
    const std::string& key = image.sprite().key;
    int natW = 0, natH = 0;
    if (art_->Size(key, &natW, &natH)) {
      // The picture is made at the size it takes on the output, so it is drawn unscaled.
      const PictureFit fit = FitPicture(natW, natH, p.w, p.h, image.preserveAspect, layout_.scale);
      const float w = fit.w, h = fit.h;
      SDL_Texture* tex = art_->Texture(key, fit.pixelW, fit.pixelH, p.disabled);
      if (p.disabled) {
        // The texture is already the greyed one, so a dark tint would nearly blacken it. The
        // tint's lightness is held at 150 or more: 40 is raised to 150, while white stays at full.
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

// The text is laid out for the object at rest and the finished texture is stretched with it, so
// lines do not rewrap during a tween.
void Renderer::DrawText(const platform::Text& text, const Placement& p) {
  if (text.text().empty()) return;
  const int size = static_cast<int>(std::lround(text.fontSize * layout_.scale));
  // Text that would round to less than one pixel is left out.
  if (size < 1) return;
  SDL_Color colour = ToSdl(text.color);
  float alpha = p.alpha;
  if (p.disabled) {
    const SDL_Color g = Greyed(colour);
    // One part own colour to two parts grey, which keeps a trace of the hue: pure red has the grey
    // 117 and becomes (163, 78, 78).
    colour = SDL_Color{Byte((colour.r + 2.f * g.r) / 3), Byte((colour.g + 2.f * g.g) / 3),
                       Byte((colour.b + 2.f * g.b) / 3), colour.a};
    alpha *= 0.55f;
  }
  // A width of 0 makes the font library break lines at newlines only.
  const int wrapWidth = text.wrap ? std::max(1, static_cast<int>(std::floor(p.w * layout_.scale))) : 0;
  TextEntry* entry = TextTexture(text, size, text.bold, wrapWidth, colour);
  if (entry == nullptr || !entry->texture) return;
  // Back to canvas units, because Dest multiplies by the scale again; at rest the texture is then
  // drawn pixel for pixel.
  const float tw = static_cast<float>(entry->w) / layout_.scale;
  const float th = static_cast<float>(entry->h) / layout_.scale;
  float x = -tw / 2;
  if (text.align == platform::TextAlign::kLeft) x = -p.w / 2;
  if (text.align == platform::TextAlign::kRight) x = p.w / 2 - tw;
  // The glyphs already carry their colour, so the tint is white and only alpha varies. A fading
  // text can thus reuse one texture.
  Blit(entry->texture.get(), p, x, -th / 2, tw, th, SDL_Color{255, 255, 255, Byte(colour.a * alpha)},
       true);
}

void Renderer::DrawSlider(const platform::Slider& slider, const Placement& p) {
  // The same track as on the canvas, but relative to the object's centre, so the drawn knob agrees
  // with SliderTrack::ValueAt.
  const SliderTrack track = SliderTrack::Of(platform::Rect{-p.w / 2, -p.h / 2, p.w, p.h});
  const float span = slider.maxValue() - slider.minValue();
  // An empty range puts the knob at the left end. Value 3 of 0 to 10 on a track from -130 to 130
  // gives f = 0.3 and kx = -52.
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
  // Lengthened by half the bar's height at each end, so the round caps are centred on the ends of
  // the track.
  FillPanel(p, track.x0 - bar / 2, track.y - bar / 2, track.x1 - track.x0 + bar, bar, bar / 2, rail);
  FillPanel(p, track.x0 - bar / 2, track.y - bar / 2, kx - track.x0 + bar, bar, bar / 2, fill);
  // Stops for a slider of whole numbers with few of them.
  const int steps = static_cast<int>(std::lround(std::fabs(span)));
  if (slider.wholeNumbers() && steps > 0 && steps <= 10) {
    for (int i = 0; i <= steps; ++i) {
      // Stops up to the knob take the fill colour; the half unit in the comparison absorbs
      // rounding for the stop directly under the knob.
      const float sx = track.x0 + (track.x1 - track.x0) * static_cast<float>(i) / static_cast<float>(steps);
      const float r = bar * 0.85f;
      FillPanel(p, sx - r, track.y - r, 2 * r, 2 * r, r, sx <= kx + 0.5f ? fill : rail);
    }
  }
  const float r = track.knobRadius;
  // A faint shadow 3 units lower, drawn first so that the knob covers most of it.
  FillPanel(p, kx - r, track.y - r + 3, 2 * r, 2 * r, r, SDL_Color{0, 0, 0, Byte(60 * p.alpha)});
  FillPanel(p, kx - r, track.y - r, 2 * r, 2 * r, r, knob);
  FillPanel(p, kx - r * 0.45f, track.y - r * 0.45f, r * 0.9f, r * 0.9f, r * 0.45f, fill);
}

void Renderer::DrawToggleBox(const platform::Toggle& toggle, const Placement& p) {
  // Based on the shorter side, with the left inset equal to the gap above: a 200x40 toggle gets a
  // 32-unit box starting at x -96.
  const float s = std::min(p.w, p.h) * 0.8f;
  const float x = -p.w / 2 + (p.h - s) / 2;
  SDL_Color border = kInk, inside = kCream, mark = kRosa;
  if (p.disabled) {
    border = Greyed(border);
    inside = Greyed(inside);
    mark = Greyed(mark);
  }
  FillPanel(p, x, -s / 2, s, s, s * 0.2f, WithAlpha(border, p.alpha));
  // Laid over the border's square, leaving a rim of 8% on each side.
  FillPanel(p, x + s * 0.08f, -s / 2 + s * 0.08f, s * 0.84f, s * 0.84f, s * 0.15f, WithAlpha(inside, p.alpha));
  // A toggle with a graphic of its own gets no mark here, as that object shows the state.
  if (toggle.isOn() && toggle.graphic == nullptr) {
    FillPanel(p, x + s * 0.25f, -s * 0.25f, s * 0.5f, s * 0.5f, s * 0.1f, WithAlpha(mark, p.alpha));
  }
}

void Renderer::DrawFocusRing(const Placement& p, float radius) {
  // The corner radius grows by the same amount, so the ring's curve runs parallel to the image's.
  const float grow = 7;
  FillPanel(p, -p.w / 2 - grow, -p.h / 2 - grow, p.w + 2 * grow, p.h + 2 * grow, radius + grow,
            WithAlpha(kRosa, 0.85f * p.alpha));
}

void Renderer::DrawCaret(const platform::InputField& field, double t) {
  if (!CaretOn(t)) return;
  // Picks the text object, or the field itself when no text component is set, and takes its
  // position from placements_.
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
        // Held to the object's width, so a long text does not push the caret far outside the
        // field.
        tw = std::min(static_cast<float>(w) / layout_.scale, p.w);
      }
    }
  }
  float x = -p.w / 2 + tw;
  // A centred text spans tw / 2 to each side, so its end lies there; an empty one puts the caret
  // in the middle.
  if (align == platform::TextAlign::kCenter) x = tw / 2;
  if (align == platform::TextAlign::kRight) x = p.w / 2;
  // At least two output pixels wide, however small the canvas is shown.
  const float cw = std::max(2.f / layout_.scale, fontSize * 0.07f);
  const float ch = fontSize * 0.95f;
  SDL_Color colour = text != nullptr ? ToSdl(text->color) : kInk;
  FillPanel(p, x + cw * 0.6f, -ch / 2, cw, ch, 0, WithAlpha(colour, p.alpha));
}

// ---------------------------------------------------------------------------------------------

SDL_FRect Renderer::Dest(const Placement& p, float lx, float ly, float w, float h) const {
  lx *= p.sx;
  ly *= p.sy;
  w *= p.sx;
  h *= p.sy;
  const double rad = p.angle * std::numbers::pi / 180.0;
  const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  const float mx = lx + w / 2, my = ly + h / 2;
  const float wx = p.cx + mx * c - my * s;
  const float wy = p.cy + mx * s + my * c;
  return SDL_FRect{layout_.offsetX + (wx - w / 2) * layout_.scale,
                   layout_.offsetY + (wy - h / 2) * layout_.scale, w * layout_.scale,
                   h * layout_.scale};
}

void Renderer::Mark(const SDL_FRect& dst, double angle) {
  // The output pixels a rectangle turned about its centre touches, with a pixel to spare for
  // smoothing.
  const double rad = angle * std::numbers::pi / 180.0;
  // Absolute values make the same formula hold in all quadrants: a 100x100 square at 45 degrees
  // has half extents of about 70.7.
  const float c = static_cast<float>(std::fabs(std::cos(rad))), s = static_cast<float>(std::fabs(std::sin(rad)));
  const float hw = (dst.w * c + dst.h * s) / 2, hh = (dst.w * s + dst.h * c) / 2;
  const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
  const int x0 = static_cast<int>(std::floor(cx - hw)) - 1, y0 = static_cast<int>(std::floor(cy - hh)) - 1;
  const int x1 = static_cast<int>(std::ceil(cx + hw)) + 1, y1 = static_cast<int>(std::ceil(cy + hh)) + 1;
  box_ = Union(box_, SDL_Rect{x0, y0, x1 - x0, y1 - y0});
}

// The one place textures are drawn from, for pictures, texts and panels alike. Empty or fully
// clear rectangles leave early and add nothing to the box.
void Renderer::Blit(SDL_Texture* tex, const Placement& p, float lx, float ly, float w, float h,
                    SDL_Color tint, bool snap) {
  if (tex == nullptr || tint.a == 0 || w <= 0 || h <= 0) return;
  SDL_FRect dst = Dest(p, lx, ly, w, h);
  const bool turned = std::fabs(std::fmod(p.angle, 360.0)) > 1e-3;
  if (snap && !turned) {
    // On whole pixels, at the texture's own size when it was made for this rectangle.
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    // A texture within 1.5 pixels of the wanted size is drawn unscaled, which keeps glyphs crisp;
    // a bigger gap means that it is meant to be stretched.
    if (std::fabs(static_cast<float>(tw) - dst.w) <= 1.5f &&
        std::fabs(static_cast<float>(th) - dst.h) <= 1.5f) {
      dst.w = static_cast<float>(tw);
      dst.h = static_cast<float>(th);
    }
    dst.x = std::round(cx - dst.w / 2);
    dst.y = std::round(cy - dst.h / 2);
  }
  // Comes before the measuring exit, which needs the box but no drawing.
  Mark(dst, p.angle);
  if (measuring_) return;
  // Cached textures are shared between objects, so an earlier tint must be overwritten for each
  // draw.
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
  // The rounded corners are made at the panel's size at rest and stretched with the object.
  const int pw = std::max(1, static_cast<int>(std::lround(w * layout_.scale)));
  const int ph = std::max(1, static_cast<int>(std::lround(h * layout_.scale)));
  // Held to half the shorter side, so opposite corners cannot overlap.
  const int pr = static_cast<int>(std::lround(std::min(radius, std::min(w, h) / 2) * layout_.scale));
  const bool turned = std::fabs(std::fmod(p.angle, 360.0)) > 1e-3;
  // A plain fill is enough here. Turned panels go through a texture, because SDL's rectangle fill
  // has no angle.
  if (pr < 1 && !turned) {
    const SDL_FRect r = Dest(p, lx, ly, w, h);
    Mark(r, 0);
    if (measuring_) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRectF(renderer_, &r);
    return;
  }
  SDL_Texture* tex = nullptr;
  // A larger panel would take too much memory as a texture, so it falls back to the stretched
  // white pixel and loses its rounding.
  if (pr >= 1 && static_cast<long long>(pw) * ph <= 4096LL * 4096LL) tex = PanelTexture(pw, ph, pr);
  if (tex == nullptr) {
    // Made on first need and kept until ReloadTextures drops it; if it cannot be made, Blit
    // receives null and draws nothing.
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
  // Panel textures are white, so the tint gives them their colour and one texture serves panels of
  // any colour. Snapping is off, which lets stretched panels move smoothly.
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
  // A failure is stored as null too, so it is not tried again until the cache is cleared;
  // FillPanel then uses the white pixel.
  panels_.emplace(key, std::move(tex));
  return raw;
}

// Returns a font owned by the cache, or null when the library or the file is unavailable. A failed
// size is remembered as null, so the file is not opened again for each text.
TTF_Font* Renderer::Font(bool bold, int size) {
  if (!ttfReady_) return nullptr;
  const auto key = std::make_pair(bold, size);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  const std::string& path = bold ? fontFiles_.bold : fontFiles_.regular;
  std::unique_ptr<TTF_Font, FontCloser> font(TTF_OpenFont(path.c_str(), size));
  if (!font) {
    // One report per file, however many sizes are asked for.
    if (reportedFonts_.insert(path).second) {
      platform::log::Line("renderer: no font at " + path + " (" + TTF_GetError() +
                          "); its text is not drawn");
    }
  }
  TTF_Font* raw = font.get();
  fonts_.emplace(key, std::move(font));
  return raw;
}

// Alpha is not part of the key, so a text keeps one texture throughout a fade.
Renderer::TextEntry* Renderer::TextTexture(const platform::Text& text, int size, bool bold,
                                           int wrapWidth, SDL_Color colour) {
  TextKey key{text.text(), size,
              (static_cast<std::uint32_t>(colour.r) << 16) | (static_cast<std::uint32_t>(colour.g) << 8) | colour.b,
              bold, wrapWidth, static_cast<int>(text.align)};
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    // Stored even when the font or the rendering fails; DrawText then finds no texture and skips
    // the text instead of trying again each time.
    TextEntry entry;
    if (TTF_Font* font = Font(bold, size)) {
      // The alignment is a setting of the shared font, so it has to be set before each rendering.
      TTF_SetFontWrappedAlign(font, WrappedAlign(text.align));
      const std::string shown = AsFarAsTheCanvasShows(text.text(), size, TTF_FontLineSkip(font),
                                                      wrapWidth, layout_);
      // Rendered opaque; the alpha is applied when the texture is drawn.
      SurfacePtr s(TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(),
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
  // Lets Update tell which texts were used in the current pass when it trims the cache.
  it->second.lastUsed = drawCount_;
  return &it->second;
}

}  // namespace frontend
