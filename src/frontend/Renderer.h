#pragma once
// Draws the scene's widget tree. The 1080x1920 canvas is scaled to fit the output, centred,
// with dark bars where the shapes differ. Objects are drawn in creation order, each one that is
// shown: pictures (sprite art or rounded panels), text, sliders, toggles and the caret of the
// field being typed in. A widget that cannot be used is drawn greyed, with its label dimmed; an
// object that has just come on screen fades in.
//
// Works on any SDL renderer, including a software renderer on a plain surface (tests, shots).
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "frontend/Art.h"
#include "platform/animator.h"
#include "platform/object.h"
#include "platform/widgets.h"

namespace platform {
class Scene;
}
namespace scene {
struct CatalogueData;
}

namespace frontend {

// Where the canvas lands on the output: output pixel = offset + canvas point * scale.
struct Layout {
  float scale = 1;
  float offsetX = 0;
  float offsetY = 0;
  int outputWidth = 0;
  int outputHeight = 0;

  static Layout Fit(int outputWidth, int outputHeight);
  float ToCanvasX(float px) const { return (px - offsetX) / scale; }
  float ToCanvasY(float py) const { return (py - offsetY) / scale; }
};

// The part of a slider's rectangle its knob travels along (canvas units): the knob's centre
// runs from x0 to x1 at height y. Shared by drawing and dragging so they agree.
struct SliderTrack {
  float x0 = 0, x1 = 0, y = 0, knobRadius = 0;
  static SliderTrack Of(const platform::Rect& world);
  float ValueAt(const platform::Slider& slider, float canvasX) const;
};

// The widget that stops the object (or, through its parents, its children) from being used:
// a Button, Toggle, Slider or InputField that is not interactable, or null.
const platform::Component* DisabledBy(const platform::GameObject& go);

// Saves what the renderer has drawn so far (its current target) as an opaque picture: BMP when
// the path ends in .bmp, PNG otherwise. Call before presenting. Logs and returns false on failure.
bool SaveRenderTarget(SDL_Renderer* renderer, const std::string& path);

class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, const scene::CatalogueData* catalogue);
  Renderer(SDL_Renderer* renderer, const scene::CatalogueData* catalogue, const FontFiles& fonts);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the whole scene onto the renderer's current target (does not present): Update,
  // then Show. `timeSeconds` drives fades and the caret; any steadily increasing clock will do.
  void Draw(const platform::Scene& scene, double timeSeconds);
  // Brings the picture (kept in a texture of the output's size where the renderer has render
  // targets) up to date with the scene, drawing again only the parts where something changed.
  // Returns false when nothing on screen changed: there is nothing new to show.
  bool Update(const platform::Scene& scene, double timeSeconds);
  // Puts the picture on the renderer's current target.
  void Show();
  // The next Update draws everything (the window was exposed, its targets were reset).
  void Invalidate();
  // Output pixels the last Update drew again.
  long long redrawnPixels() const { return redrawnPixels_; }

  // The pictures the scene shows now, as RenderAhead wants them.
  static std::vector<AheadRequest> ShownPictures(const platform::Scene& scene);

  // Forgets everything tied to scene objects. Call when the engine's sceneGeneration() changes.
  void Reset();
  // The output changed size: pixel-sized caches are dropped.
  void OutputResized();
  // The renderer lost its textures (device reset): everything is made again on the next draw.
  void ReloadTextures();

  // True when the next draw would differ from the last one although the scene did not change:
  // a fade in progress or the caret's blink.
  bool NeedsRedraw(double timeSeconds) const;

  // The input field being typed in (its caret blinks from `since`), or null.
  void SetFocus(const platform::GameObject* field, double since);
  const platform::GameObject* focus() const { return focus_; }
  // The widget under a held press, drawn a little darker.
  void SetPressed(const platform::GameObject* widget) { pressed_ = widget; }
  // How long an object takes to fade in when it comes on screen (0 turns fades off).
  void SetFadeSeconds(double seconds) { fadeSeconds_ = seconds; }

  // The layout of the last draw, and the one the current output size gives.
  const Layout& layout() const { return layout_; }
  Layout CurrentLayout() const;

  Art& art() { return *art_; }
  std::size_t cachedTextCount() const { return texts_.size(); }
  bool hasFonts() const { return fontsPresent_; }

  static constexpr double kCaretHalfPeriod = 0.53;

  // Where a tween puts an object: moved (canvas units), stretched about its centre, faded.
  struct Effect {
    float dx = 0, dy = 0, sx = 1, sy = 1, alpha = 1;
  };

 private:
  struct Placement {
    float cx = 0, cy = 0, w = 0, h = 0;  // centre and size on the canvas, at rest
    float sx = 1, sy = 1;                // drawn stretched about the centre (tweens)
    double angle = 0;                    // degrees clockwise on screen
    float alpha = 1;                     // fade
    bool disabled = false;
  };
  // What an object looked like and where it was when it was last drawn.
  struct Drawn {
    std::uint64_t look = 0;
    Placement shown;
    SDL_Rect box{0, 0, 0, 0};  // output pixels it covered
    std::uint64_t seen = 0;    // the update that last found it on screen
  };
  struct TextKey {
    std::string text;
    int size;
    std::uint32_t colour;
    bool bold;
    int wrapWidth;
    int align;
    bool operator<(const TextKey& o) const {
      return std::tie(text, size, colour, bold, wrapWidth, align) <
             std::tie(o.text, o.size, o.colour, o.bold, o.wrapWidth, o.align);
    }
  };
  struct TextEntry {
    TexturePtr texture;
    int w = 0, h = 0;
    std::uint64_t lastUsed = 0;
  };
  struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
  };

  void Place(const platform::Scene& scene, double t);
  // Follows the scene's animators: what each change of state moves, and how far it has got.
  void Play(const platform::Scene& scene, double t);
  std::uint64_t Look(const platform::GameObject& go, const Placement& p, double t) const;
  // Draws one object (and the caret after the field's text); returns the pixels it covered.
  SDL_Rect Draw(const platform::GameObject& go, const Placement& p, double t);
  // The pixels an object would cover, without drawing it.
  SDL_Rect Measure(const platform::GameObject& go, const Placement& p, double t);
  SDL_FRect Dest(const Placement& p, float localX, float localY, float w, float h) const;
  void Mark(const SDL_FRect& dst, double angle);
  void DrawObject(const platform::GameObject& go, const Placement& p, double t);
  void DrawImage(const platform::Image& image, const Placement& p, bool pressed);
  void DrawText(const platform::Text& text, const Placement& p);
  void DrawSlider(const platform::Slider& slider, const Placement& p);
  void DrawToggleBox(const platform::Toggle& toggle, const Placement& p);
  void DrawCaret(const platform::InputField& field, double t);
  void DrawFocusRing(const Placement& p, float radius);

  // Draws a texture into a rectangle given relative to the object's centre (canvas units),
  // turned with the object.
  // `snap` puts it on whole pixels when unturned (crisp text, pictures made at output size).
  void Blit(SDL_Texture* tex, const Placement& p, float localX, float localY, float w, float h,
            SDL_Color tint, bool snap);
  void FillPanel(const Placement& p, float localX, float localY, float w, float h, float radius,
                 SDL_Color colour);
  SDL_Texture* PanelTexture(int w, int h, int radius);
  TextEntry* TextTexture(const platform::Text& text, int size, bool bold, int wrapWidth,
                         SDL_Color colour);
  TTF_Font* Font(bool bold, int size);
  bool CaretOn(double t) const;

  SDL_Renderer* renderer_;
  FontFiles fontFiles_;
  std::unique_ptr<Art> art_;
  bool ttfReady_ = false;
  bool fontsPresent_ = false;
  Layout layout_;

  std::map<std::pair<bool, int>, std::unique_ptr<TTF_Font, FontCloser>> fonts_;
  std::set<std::string> reportedFonts_;  // missing font files already logged
  std::map<TextKey, TextEntry> texts_;
  std::map<std::tuple<int, int, int>, TexturePtr> panels_;
  TexturePtr white_;
  std::uint64_t drawCount_ = 0;

  // Per scene: what was shown at the last draw, and since when.
  const platform::Scene* scene_ = nullptr;
  std::unordered_map<const platform::GameObject*, double> shownSince_, shownNext_;
  std::unordered_map<const platform::GameObject*, Placement> placements_;
  std::vector<const platform::GameObject*> order_;  // what the last update drew, in order
  std::unordered_map<const platform::GameObject*, Drawn> drawn_;
  std::vector<SDL_Rect> dirty_;
  bool firstDraw_ = true;

  // The kept picture.
  TexturePtr frame_;
  int frameW_ = 0, frameH_ = 0;
  bool frameValid_ = false;
  bool directDrawn_ = false;  // no render targets: the last update drew onto the target itself
  long long redrawnPixels_ = 0;
  bool measuring_ = false;
  SDL_Rect box_{0, 0, 0, 0};  // what the object being drawn covers
  // The animators' changes being played: a tween for each object they move, and the objects
  // leaving the screen that are still drawn while they go.
  struct Playing {
    std::uint64_t entry = 0;  // the animator's entry being played
    platform::Motion motion;
    double start = 0;
    std::vector<const platform::GameObject*> arriving, leaving;
  };
  std::vector<const platform::Animator*> animators_;
  std::size_t animatorsAmong_ = 0;  // the scene's object count when they were found
  std::unordered_map<const platform::Animator*, Playing> playing_;
  std::unordered_map<const platform::GameObject*, Effect> effects_;
  std::unordered_map<const platform::GameObject*, bool> ghosts_;
  bool tweening_ = false;
  const platform::GameObject* caretHolder_ = nullptr;
  const platform::InputField* caretField_ = nullptr;
  bool fading_ = false;

  const platform::GameObject* focus_ = nullptr;
  double focusSince_ = 0;
  bool caretDrawnOn_ = false;
  const platform::GameObject* pressed_ = nullptr;
  double fadeSeconds_ = 0.2;
};

}  // namespace frontend
