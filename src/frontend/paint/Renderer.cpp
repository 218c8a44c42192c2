#include "frontend/paint/Renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/log.h"
#include "platform/scene.h"
#include "scene/Palette.h"

namespace frontend {

namespace {

using platform::GameObject;

constexpr platform::Color kLetterbox = scene::kPlum;

// Placed over the whole canvas, upright and unfaded: it may hide all drawn before it.
bool SpansCanvas(const Placement& p, const Layout& layout) {
  const float w = p.w * p.sx, h = p.h * p.sy;
  if (p.alpha < 1 || std::fabs(std::fmod(p.angle, 360.0)) > 1e-3) return false;
  return p.cx - w / 2 <= 0 && p.cy - h / 2 <= 0 && p.cx + w / 2 >= layout.canvasWidth &&
         p.cy + h / 2 >= layout.canvasHeight;
}

}  // namespace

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
    : renderer_(renderer),
      texts_(renderer, fonts),
      panels_(renderer),
      art_(std::make_unique<Art>(renderer, catalogue, fonts)),
      painter_(renderer, panels_) {
  fontsPresent_ = texts_.Font(false, 24) != nullptr;
  texts_.Font(true, 24);  // logs once now if the bold face is missing, rather than mid-game
}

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

Layout Renderer::CurrentLayout(const platform::Scene& scene) const {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return Layout::Fit(0, 0);
  return Layout::Fit(w, h, scene.canvasWidth(), scene.canvasHeight());
}

void Renderer::Reset() {
  generation_ = 0;
  shownSince_.Clear();
  shownNext_.Clear();
  placements_.Clear();
  texts_.Clear();
  order_.clear();
  changes_.Clear();
  tweens_.Reset();
  frameValid_ = false;
  firstDraw_ = true;
  fading_ = false;
  focus_ = nullptr;
  pressed_ = nullptr;
}

void Renderer::OutputResized() {
  painter_.ForgetTurned();
  art_->OutputResized();
  panels_.Clear();
  texts_.Clear();
  frameValid_ = false;
}

void Renderer::SetCatalogue(const scene::CatalogueData* catalogue) {
  painter_.ForgetTurned();
  art_->SetCatalogue(catalogue);
  frameValid_ = false;
}

void Renderer::ReloadTextures() {
  painter_.ForgetTurned();
  art_->ReloadTextures();
  texts_.Clear();
  panels_.Clear();
  frame_.reset();
  frameValid_ = false;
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
  if (fading_ || tweens_.playing()) return true;
  return focus_ != nullptr && CaretOn(t) != caretDrawnOn_;
}

SDL_Color Renderer::BarsColour() { return SDL_Color{kLetterbox.r, kLetterbox.g, kLetterbox.b, 255}; }

double Renderer::NextChangeAt(double t) const {
  if (fading_ || tweens_.playing()) return t;
  if (focus_ == nullptr) return std::numeric_limits<double>::infinity();
  // The caret turns on or off at every half period from focusSince_.
  const double d = t - focusSince_;
  if (d < 0) return focusSince_ + kCaretHalfPeriod;
  return focusSince_ + (std::floor(d / kCaretHalfPeriod) + 1) * kCaretHalfPeriod;
}

void Renderer::SetTargetKeepsPicture(bool keeps) {
  if (keeps == targetKeeps_) return;
  targetKeeps_ = keeps;
  frame_.reset();
  frameValid_ = false;
}

void Renderer::Draw(const platform::Scene& scene, double t) {
  Update(scene, t);
  Show();
}

void Renderer::Invalidate() { frameValid_ = false; }

// ---------------------------------------------------------------------------------------------
// An update, step by step.

bool Renderer::Update(const platform::Scene& scene, double t) {
  Bind(scene);
  const bool toFrame = BeginFrame(scene);
  const bool full = (!toFrame && !targetKeeps_) || !frameValid_;
  Place(scene, t);
  FindCaret(t);
  const std::vector<SDL_Rect>& changed = Compare(t, full);
  const Redraw redraw = RegionsToDraw(changed, {0, 0, layout_.outputWidth, layout_.outputHeight}, full);
  DrawRegions(redraw, t);
  EndFrame(toFrame, redraw.full);
  return redraw.any;
}

// A scene of another generation than the last one drawn starts afresh: everything kept about
// the old one's objects is forgotten before any of it could be looked at.
void Renderer::Bind(const platform::Scene& scene) {
  if (generation_ != 0 && generation_ != scene.generation()) Reset();
  generation_ = scene.generation();
  ++drawCount_;
}

// Takes the output's layout and draws into the kept picture, a texture of the output's size,
// so that only what changed needs drawing again; where the renderer has no render targets,
// every update draws it all. False when it draws straight onto the target.
bool Renderer::BeginFrame(const platform::Scene& scene) {
  const Layout layout = CurrentLayout(scene);
  // A new output size, or a canvas turned: everything is drawn afresh.
  if (layout.outputWidth != layout_.outputWidth || layout.outputHeight != layout_.outputHeight ||
      layout.canvasWidth != layout_.canvasWidth || layout.canvasHeight != layout_.canvasHeight) {
    frameValid_ = false;
  }
  layout_ = layout;
  painter_.SetLayout(layout_);
  panels_.Trim();
  redrawnPixels_ = 0;
  const bool retained = !targetKeeps_ && SDL_RenderTargetSupported(renderer_) == SDL_TRUE &&
                        layout_.outputWidth > 0 && layout_.outputHeight > 0;
  if (retained && (!frame_ || frameW_ != layout_.outputWidth || frameH_ != layout_.outputHeight)) {
    frame_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   layout_.outputWidth, layout_.outputHeight));
    // Copied pixel for pixel: no filtering.
    if (frame_) SDL_SetTextureScaleMode(frame_.get(), SDL_ScaleModeNearest);
    frameW_ = layout_.outputWidth;
    frameH_ = layout_.outputHeight;
    frameValid_ = false;
  }
  outer_ = SDL_GetRenderTarget(renderer_);
  return retained && frame_ && SDL_SetRenderTarget(renderer_, frame_.get()) == 0;
}

// Places every shown object (and every leaving one still drawn while it goes), in creation
// order, which puts every parent before its children; what lies under an opaque cover over
// the whole canvas is left out.
void Renderer::Place(const platform::Scene& scene, double t) {
  placements_.Restart();
  order_.clear();
  covered_ = false;
  fading_ = false;
  shownNext_.Restart();
  tweens_.Play(scene, t, firstDraw_);
  spanning_.clear();
  for (const auto& owned : scene.objects()) {
    const GameObject* go = owned.get();
    if (!go->activeSelf() && !tweens_.Leaving(go)) continue;
    if (go->parent() != nullptr && !placements_.Has(go->parent())) continue;  // a parent is hidden
    const Placement p = PlaceObject(*go, t);
    placements_.Set(go, p);
    if (go == scene.root() && go->components().empty()) continue;
    if (SpansCanvas(p, layout_)) spanning_.push_back(order_.size());
    order_.push_back(go);
  }
  // The last of those over all the canvas that covers it opaque hides all before it.
  for (auto it = spanning_.rbegin(); it != spanning_.rend(); ++it) {
    const GameObject* go = order_[*it];
    if (CoversCanvas(*go, *placements_.Find(go), t)) {
      order_.erase(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(*it));
      covered_ = true;
      break;
    }
  }
  std::swap(shownSince_, shownNext_);
}

// The output pixels the canvas takes.
SDL_Rect Renderer::CanvasPixels() const {
  return SDL_Rect{static_cast<int>(std::floor(layout_.offsetX)),
                  static_cast<int>(std::floor(layout_.offsetY)),
                  static_cast<int>(std::ceil(layout_.canvasWidth * layout_.scale)),
                  static_cast<int>(std::ceil(layout_.canvasHeight * layout_.scale))};
}

// An object that paints over all of the canvas opaque (a plain panel, or an opaque picture at
// its own size): nothing drawn before it can be seen.
bool Renderer::CoversCanvas(const GameObject& go, const Placement& p, double t) {
  if (layout_.scale <= 0) return false;
  DrawObject(go, p, t, true);
  return Holds(painter_.opaque(), CanvasPixels());
}

// Where an object is drawn: after its parent (turned, stretched and faded with it), moved by
// its tween, greyed with a widget that cannot be used, faded in when it has just come on screen.
Placement Renderer::PlaceObject(const GameObject& go, double t) {
  Placement p;
  const float ownAngle = -go.localEulerAngles.z;  // the scene turns anticlockwise
  if (go.parent() == nullptr) {
    p.cx = go.rect.x + go.rect.w / 2;
    p.cy = go.rect.y + go.rect.h / 2;
    p.angle = ownAngle;
  } else {
    const Placement& pp = *placements_.Find(go.parent());
    const float dx = (go.rect.x + go.rect.w / 2 - pp.w / 2) * pp.sx;
    const float dy = (go.rect.y + go.rect.h / 2 - pp.h / 2) * pp.sy;
    if (pp.angle == 0) {  // most are upright: no turn to reckon
      p.cx = pp.cx + dx;
      p.cy = pp.cy + dy;
    } else {
      const double rad = pp.angle * std::numbers::pi / 180.0;
      const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
      p.cx = pp.cx + dx * c - dy * s;
      p.cy = pp.cy + dx * s + dy * c;
    }
    p.angle = pp.angle + ownAngle;
    p.alpha = pp.alpha;
    p.sx = pp.sx;
    p.sy = pp.sy;
    p.disabled = pp.disabled;
  }
  p.w = go.rect.w;
  p.h = go.rect.h;
  if (const Effect* e = tweens_.EffectOn(&go)) {
    p.cx += e->dx;
    p.cy += e->dy;
    p.sx *= e->sx;
    p.sy *= e->sy;
    p.alpha *= e->alpha;
  }
  p.disabled = p.disabled || OwnWidgetDisabled(go, nullptr);

  double since = -std::numeric_limits<double>::infinity();
  if (const double* shown = shownSince_.Find(&go)) {
    since = *shown;
  } else if (!firstDraw_) {
    since = t;
  }
  shownNext_.Set(&go, since);
  if (fadeSeconds_ > 0 && t - since < fadeSeconds_) {
    const float f = static_cast<float>(std::clamp((t - since) / fadeSeconds_, 0.0, 1.0));
    p.alpha = std::min(p.alpha, 1 - (1 - f) * (1 - f));
    fading_ = true;
  }
  return p;
}

// What changed since the last update, by the look of each object and what it covers.
const std::vector<SDL_Rect>& Renderer::Compare(double t, bool full) {
  return changes_.Compare(
      order_, placements_, layout_.scale, full,
      [&](const GameObject& go, const Placement& p) { return LookOf(go, p, MarksOn(go, t)); },
      [&](const GameObject& go, const Placement& p, ChangeTracker::Drawn& d) {
        d.box = DrawObject(go, p, t, true);
        d.opaque = painter_.opaque();
      });
}

// The field being typed in shows its caret after its text, lit or not at t.
void Renderer::FindCaret(double t) {
  caretDrawnOn_ = CaretOn(t);
  caretHolder_ = nullptr;
  caretField_ = focus_ ? focus_->GetComponent<platform::InputField>() : nullptr;
  if (caretField_ != nullptr && !placements_.Has(focus_)) caretField_ = nullptr;
  if (caretField_ != nullptr) {
    caretHolder_ = caretField_->textComponent != nullptr &&
                           placements_.Has(caretField_->textComponent)
                       ? caretField_->textComponent
                       : focus_;
  }
}

LookMarks Renderer::MarksOn(const GameObject& go, double t) const {
  return LookMarks{&go == pressed_, &go == focus_, &go == caretHolder_ && CaretOn(t)};
}

// Clears each region to the bars' colour and draws again, in order, the objects that overlap
// it (on a full redraw, every object), clipped to the canvas.
void Renderer::DrawRegions(const Redraw& redraw, double t) {
  redrawnRegions_.clear();
  if (!redraw.any) return;
  redrawnRegions_ = redraw.regions;
  const SDL_Rect canvas = CanvasPixels();
  for (const SDL_Rect& region : redraw.regions) {
    bool cleared = false;
    const auto clear = [&] {
      SDL_RenderSetClipRect(renderer_, redraw.full ? nullptr : &region);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, kLetterbox.r, kLetterbox.g, kLetterbox.b, 255);
      if (redraw.full) {
        SDL_RenderClear(renderer_);
      } else {
        SDL_RenderFillRect(renderer_, &region);
      }
      cleared = true;
    };
    redrawnPixels_ += Area(region);
    SDL_Rect clip{};
    if (layout_.scale <= 0 || SDL_IntersectRect(&region, &canvas, &clip) == SDL_FALSE) {
      clear();
      continue;
    }
    // Within the canvas, under a cover over all of it, nothing is cleared first: the cover
    // (the first object drawn) paints over every pixel.
    if (!covered_ || !SDL_RectEquals(&clip, &region)) clear();
    SDL_RenderSetClipRect(renderer_, &clip);
    if (!DrawRegion(clip, redraw.full, !cleared, t, true)) {
      // Something did not paint what it painted over opaque when last drawn: the region is
      // cleared and drawn again whole.
      clear();
      SDL_RenderSetClipRect(renderer_, &clip);
      DrawRegion(clip, redraw.full, false, t, false);
    }
  }
}

// Draws the objects that overlap `clip` (all of them on a `full` redraw; the first one,
// `covering` all of it, whatever its box). Where `leaving`, an object leaves the pixels that a
// later one painted over opaque when last drawn (the largest such rectangle). False when one of
// those, or the cover, no longer paints over what was counted on: some pixels may be wrong.
bool Renderer::DrawRegion(const SDL_Rect& clip, bool full, bool covering, double t, bool leaving) {
  here_.clear();
  for (std::size_t i = 0; i < order_.size(); ++i) {
    if (full || (covering && i == 0) || Overlap(changes_[order_[i]].box, clip)) {
      here_.push_back(Here{order_[i], {}, {}});
    }
  }
  if (leaving) {
    // From the last back: each may leave the largest opaque rectangle of those after it.
    SDL_Rect best{0, 0, 0, 0};
    std::size_t bestAt = here_.size();
    for (std::size_t k = here_.size(); k-- > 0;) {
      Here& h = here_[k];
      h.leave = best;
      if (bestAt < here_.size()) here_[bestAt].promised = best;
      SDL_Rect o{};
      if (SDL_IntersectRect(&changes_[h.go].opaque, &clip, &o) == SDL_TRUE && Area(o) > Area(best)) {
        best = o;
        bestAt = k;
      }
    }
  }
  bool sound = true;
  for (std::size_t k = 0; k < here_.size(); ++k) {
    Here& h = here_[k];
    ChangeTracker::Drawn& d = changes_[h.go];
    d.box = DrawObject(*h.go, d.shown, t, false, h.leave);
    d.opaque = painter_.opaque();
    if ((covering && k == 0 && !Holds(d.opaque, clip)) ||
        (Area(h.promised) > 0 && !Holds(d.opaque, h.promised))) {
      sound = false;
    }
  }
  return sound;
}

void Renderer::EndFrame(bool toFrame, bool full) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (toFrame) {
    SDL_SetRenderTarget(renderer_, outer_);
    frameValid_ = true;
  }
  if (targetKeeps_) frameValid_ = true;
  directDrawn_ = !toFrame;
  if (full) texts_.Trim(drawCount_);
  firstDraw_ = false;
}

void Renderer::Show() {
  if (directDrawn_ || !frame_) return;  // drawn straight onto the target already
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetTextureBlendMode(frame_.get(), SDL_BLENDMODE_NONE);
  SDL_RenderCopy(renderer_, frame_.get(), nullptr, nullptr);
}

SDL_Rect Renderer::DrawObject(const GameObject& go, const Placement& p, double t, bool measuring,
                              const SDL_Rect& leave) {
  painter_.Begin(measuring, leave);
  WidgetPainters paint{painter_, *art_, texts_, drawCount_};
  const bool pressed = &go == pressed_ && !p.disabled;
  bool hasImage = false;
  for (const auto& c : go.components()) {
    if (!c->enabled()) continue;
    const platform::Component* comp = c.get();
    if (auto* image = dynamic_cast<const platform::Image*>(comp)) {
      hasImage = true;
      if (&go == focus_) paint.FocusRing(p, image->cornerRadius);
      paint.Image(*image, p, pressed);
    } else if (auto* text = dynamic_cast<const platform::Text*>(comp)) {
      paint.Text(*text, p);
    } else if (auto* slider = dynamic_cast<const platform::Slider*>(comp)) {
      paint.Slider(*slider, p);
    } else if (auto* toggle = dynamic_cast<const platform::Toggle*>(comp)) {
      if (!hasImage && go.GetComponent<platform::Image>() == nullptr) paint.ToggleBox(*toggle, p);
    }
  }
  if (&go == caretHolder_ && caretField_ != nullptr && CaretOn(t)) {
    const GameObject* holder =
        caretField_->textComponent != nullptr ? caretField_->textComponent : caretField_->gameObject();
    if (const Placement* at = placements_.Find(holder)) {
      paint.Caret(holder->GetComponent<platform::Text>(), *at);
    }
  }
  return painter_.box();
}

}  // namespace frontend
