#pragma once
// Draws the scene's widget tree. The 1080x1920 canvas is scaled to fit the output, centred,
// with dark bars where the shapes differ. Objects are drawn in creation order, each one that is
// shown: pictures (sprite art or rounded panels), text, sliders, toggles and the caret of the
// field being typed in. A widget that cannot be used is drawn greyed, with its label dimmed; an
// object that has just come on screen fades in.
//
// Each job has a part of its own: the tweens of the animators' changes (TweenPlayer), what
// changed since the last update (ChangeTracker), the caches of text and panel textures
// (TextCache, PanelCache) and of the art (Art), and the painters of the widgets
// (WidgetPainters, on a Painter). The renderer places the objects and runs the steps.
//
// Works on any SDL renderer, including a software renderer on a plain surface (tests, shots).
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/art/Art.h"
#include "frontend/paint/ChangeTracker.h"
#include "frontend/paint/Layout.h"
#include "frontend/paint/ObjectTable.h"
#include "frontend/paint/Painter.h"
#include "frontend/paint/PanelCache.h"
#include "frontend/paint/Placement.h"
#include "frontend/paint/TextCache.h"
#include "frontend/paint/Tweens.h"
#include "frontend/paint/WidgetPainters.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace platform {
class Scene;
}
namespace scene {
struct CatalogueData;
}

namespace frontend {

// Saves what the renderer has drawn so far (its current target) as an opaque picture: BMP when
// the path ends in .bmp, PNG otherwise. Call before presenting. Logs and returns false on failure.
bool SaveRenderTarget(SDL_Renderer* renderer, const std::string& path);

class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, const scene::CatalogueData* catalogue);
  Renderer(SDL_Renderer* renderer, const scene::CatalogueData* catalogue, const FontFiles& fonts);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the whole scene onto the renderer's current target (does not present): Update,
  // then Show. `timeSeconds` drives fades and the caret; any steadily increasing clock will do.
  void Draw(const platform::Scene& scene, double timeSeconds);
  // Brings the picture (kept in a texture of the output's size where the renderer has render
  // targets) up to date with the scene, drawing again only the parts where something changed.
  // Returns false when nothing on screen changed: there is nothing new to show. A scene of
  // another generation (platform::Scene::generation) than the last starts afresh, as Reset.
  bool Update(const platform::Scene& scene, double timeSeconds);
  // Puts the picture on the renderer's current target.
  void Show();
  // The next Update draws everything (the window was exposed, its targets were reset).
  void Invalidate();
  // Output pixels the last Update drew again, and the rectangles they are in (the whole output
  // after a full redraw): what a window that presents only what changed puts on screen.
  long long redrawnPixels() const { return redrawnPixels_; }
  const std::vector<SDL_Rect>& redrawnRegions() const { return redrawnRegions_; }
  // The target keeps what is drawn on it from one update to the next (the window surface that
  // SDL's software renderer draws into): updates draw there directly, only what changed, with
  // no picture of their own to copy over. Off (the default), a kept texture holds the picture
  // and Show copies it.
  void SetTargetKeepsPicture(bool keeps);
  // The surface SDL's software renderer draws onto, where the painter stretches pictures
  // itself (see Painter::SetOutputSurface).
  void SetOutputSurface(std::function<SDL_Surface*()> output) { painter_.SetOutputSurface(std::move(output)); }

  // The pictures the scene shows now, as RenderAhead wants them.
  static std::vector<AheadRequest> ShownPictures(const platform::Scene& scene);

  // Forgets everything tied to scene objects.
  void Reset();
  // The output changed size: pixel-sized caches are dropped.
  void OutputResized();
  // The renderer lost its textures (device reset): everything is made again on the next draw.
  void ReloadTextures();

  // True when the next draw would differ from the last one although the scene did not change:
  // a fade in progress or the caret's blink.
  bool NeedsRedraw(double timeSeconds) const;
  // When the picture next changes by itself after an update at `timeSeconds`: `timeSeconds`
  // while a fade or a tween plays (every frame moves it), the caret's next blink while a field
  // is typed in, infinity when nothing moves.
  double NextChangeAt(double timeSeconds) const;

  // The input field being typed in (its caret blinks from `since`), or null.
  void SetFocus(const platform::GameObject* field, double since);
  const platform::GameObject* focus() const { return focus_; }
  // The widget under a held press, drawn a little darker.
  void SetPressed(const platform::GameObject* widget) { pressed_ = widget; }
  // How long an object takes to fade in when it comes on screen (0 turns fades off).
  void SetFadeSeconds(double seconds) { fadeSeconds_ = seconds; }

  // The layout of the last draw, and the one the current output size gives.
  const Layout& layout() const { return layout_; }
  Layout CurrentLayout(const platform::Scene& scene) const;

  Art& art() { return *art_; }
  // The cards' words changed: the art paints from `catalogue` from now on, nothing drawn before
  // is kept.
  void SetCatalogue(const scene::CatalogueData* catalogue);
  std::size_t cachedTextCount() const { return texts_.size(); }
  std::size_t turnedPictureCount() const { return painter_.turnedCount(); }
  // How many copies the painter stretched itself onto the output surface.
  std::size_t stretchedCount() const { return painter_.stretchedCount(); }
  bool hasFonts() const { return fontsPresent_; }

  static constexpr double kCaretHalfPeriod = 0.53;
  // The colour of the bars beside the canvas, and of the window before anything is drawn.
  static SDL_Color BarsColour();

 private:
  // The steps of an update.
  void Bind(const platform::Scene& scene);
  bool BeginFrame(const platform::Scene& scene);
  void Place(const platform::Scene& scene, double t);
  void FindCaret(double t);
  const std::vector<SDL_Rect>& Compare(double t, bool full);
  void DrawRegions(const Redraw& redraw, double t);
  void EndFrame(bool toFrame, bool full);

  Placement PlaceObject(const platform::GameObject& go, double t);
  bool CoversCanvas(const platform::GameObject& go, const Placement& p, double t);
  SDL_Rect CanvasPixels() const;
  // Draws one object (and the caret after the field's text); returns the pixels it covered.
  SDL_Rect DrawObject(const platform::GameObject& go, const Placement& p, double t, bool measuring,
                      const SDL_Rect& leave = SDL_Rect{0, 0, 0, 0});
  bool DrawRegion(const SDL_Rect& clip, bool full, bool covering, double t, bool leaving);
  LookMarks MarksOn(const platform::GameObject& go, double t) const;
  bool CaretOn(double t) const;

  SDL_Renderer* renderer_;
  TextCache texts_;
  PanelCache panels_;
  std::unique_ptr<Art> art_;
  Painter painter_;
  TweenPlayer tweens_;
  ChangeTracker changes_;
  bool fontsPresent_ = false;
  Layout layout_;
  std::uint64_t drawCount_ = 0;

  // Per scene: what was shown at the last draw, and since when.
  std::uint64_t generation_ = 0;  // the scene's; 0 before the first
  ObjectTable<double> shownSince_, shownNext_;  // when each object came on screen
  ObjectTable<Placement> placements_;
  std::vector<const platform::GameObject*> order_;  // what the last update drew, in order
  bool covered_ = false;  // order_ starts with an object that paints all the canvas opaque
  std::vector<std::size_t> spanning_;  // where in order_ are those placed over all the canvas
  struct Here {  // an object drawn in a region
    const platform::GameObject* go;
    SDL_Rect leave;     // what it may leave, painted over opaque by a later one
    SDL_Rect promised;  // what it is counted on to paint over opaque
  };
  std::vector<Here> here_;
  bool firstDraw_ = true;
  bool fading_ = false;

  // The kept picture, and the target the update found set.
  TexturePtr frame_;
  SDL_Texture* outer_ = nullptr;
  int frameW_ = 0, frameH_ = 0;
  bool frameValid_ = false;
  bool directDrawn_ = false;  // no render targets: the last update drew onto the target itself
  bool targetKeeps_ = false;  // the target keeps its picture: drawn on directly, in part
  long long redrawnPixels_ = 0;
  std::vector<SDL_Rect> redrawnRegions_;

  const platform::GameObject* caretHolder_ = nullptr;
  const platform::InputField* caretField_ = nullptr;
  const platform::GameObject* focus_ = nullptr;
  double focusSince_ = 0;
  bool caretDrawnOn_ = false;
  const platform::GameObject* pressed_ = nullptr;
  double fadeSeconds_ = 0.2;
};

}  // namespace frontend
