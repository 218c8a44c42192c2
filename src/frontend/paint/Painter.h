#pragma once
// Draws textures and panels for one object at its placement: rectangles given relative to the
// object's centre in canvas units, stretched, turned and faded with it, onto the output at the
// layout's scale. It also reckons the output pixels each object covers; measuring reckons them
// without drawing.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/paint/Layout.h"
#include "frontend/paint/PanelCache.h"
#include "frontend/art/Pixels.h"
#include "frontend/paint/Placement.h"
#include "frontend/paint/Stretcher.h"

namespace frontend {

// A picture turned by `angle` degrees (clockwise on screen) about `centre` (from its top-left
// corner), smoothed, pixel for pixel as SDL's software renderer turns it. `src` is w x h
// ARGB8888 pixels in straight alpha, rows of `srcPitch` bytes; `dst` is a cleared ARGB8888
// picture of dw x dh pixels, rows of `dstPitch` bytes, in which the unturned picture's top-left
// corner is at (x, y). What the turned picture does not cover is left as it is. False, with
// nothing written, for what SDL turns another way: a multiple of 90 degrees, or a picture
// under 2 pixels a side (and for an angle that is not a number or beyond a billion degrees). Where the processor has SSE4.1 its lanes take the four channels side
// by side, unless `plain` (the same pixels either way).
bool TurnPicture(const Uint32* src, int w, int h, int srcPitch, double angle, SDL_FPoint centre,
                 Uint32* dst, int dw, int dh, int dstPitch, int x, int y, bool plain = false);

class Painter {
 public:
  Painter(SDL_Renderer* renderer, PanelCache& panels) : renderer_(renderer), panels_(panels) {}

  void SetLayout(const Layout& layout) { layout_ = layout; }
  // The surface SDL's software renderer draws onto (the window's), found afresh each time:
  // a picture stretched onto it is stretched here (see Stretcher.h), not by SDL.
  void SetOutputSurface(std::function<SDL_Surface*()> output) { output_ = std::move(output); }
  const Layout& layout() const { return layout_; }

  // Starts an object: what it covers is reckoned from here, drawn or (measuring) not. Output
  // pixels in `leave` may be left as they are (something drawn after the object paints them
  // over opaque): with SDL's software renderer the painter's own stretches and copies leave them.
  void Begin(bool measuring, const SDL_Rect& leave = SDL_Rect{0, 0, 0, 0}) {
    box_ = SDL_Rect{0, 0, 0, 0};
    opaque_ = SDL_Rect{0, 0, 0, 0};
    leave_ = leave;
    measuring_ = measuring;
  }
  // The output pixels the object covered since Begin.
  const SDL_Rect& box() const { return box_; }
  // The largest rectangle of output pixels it painted over with an opaque picture or colour
  // since Begin (or, measuring, would paint): whole pixels, each of them overwritten, so
  // nothing drawn under it there shows. Empty when there is none.
  const SDL_Rect& opaque() const { return opaque_; }

  // Draws a texture into a rectangle given relative to the object's centre (canvas units),
  // turned with the object. `snap` puts it on whole pixels when unturned (crisp text, pictures
  // made at output size).
  // `picture`, when given, names what the texture shows (a sprite key): turned, it is rotated
  // once per angle and size and the result kept (a few of them), so that a turned picture drawn
  // again unchanged (the sun between two of its steps, redrawn under a neighbour's change) is
  // copied rather than rotated again. With SDL's software renderer the turn is reckoned from
  // the picture's pixels (read once) by TurnPicture: the same pixels, at a fraction of the
  // cost of SDL's own way there (which turns a mask beside the picture and blits three times).
  void Blit(SDL_Texture* tex, const Placement& p, float localX, float localY, float w, float h,
            SDL_Color tint, bool snap, const std::string& picture = {});
  // Forgets the turned pictures (the renderer lost its textures, or the output changed size).
  void ForgetTurned() {
    turned_.clear();
    sources_.clear();
  }
  std::size_t turnedCount() const { return turned_.size(); }
  std::size_t stretchedCount() const { return stretched_; }
  // A panel of one colour with rounded corners (radius in canvas units).
  void FillPanel(const Placement& p, float localX, float localY, float w, float h, float radius,
                 SDL_Color colour);

 private:
  SDL_FRect Dest(const Placement& p, float localX, float localY, float w, float h) const;
  void Mark(const SDL_FRect& dst, double angle);
  // `dst` is painted over opaque: kept when it lies on whole pixels (where every renderer
  // paints exactly those) and is the largest so far.
  void MarkOpaque(const SDL_FRect& dst);
  // A tw x th picture whose `inside` is opaque is drawn unfaded into `dst`: the output pixels
  // that surely come out opaque are kept when they are the most so far.
  void MarkOpaque(const SDL_FRect& dst, const SDL_Rect& inside, int tw, int th);
  // The picture turned by `angle` into a texture of its turned bounds (kept), or null when the
  // renderer cannot draw into textures.
  SDL_Texture* Turned(SDL_Texture* tex, const std::string& picture, const SDL_FRect& dst,
                      double angle, int* width, int* height);

  struct TurnedPicture {
    std::string picture;
    int w = 0, h = 0;         // the picture's size on the output before turning
    long long centiDegrees = 0;
    TexturePtr texture;       // the turned picture, on a transparent ground
    int tw = 0, th = 0;       // its size (from the texture's top-left corner)
    std::uint64_t used = 0;
  };
  // Turned here from the picture's own pixels: a texture of the turned bounds, or null when
  // that cannot be done (the texture is not at its drawn size, or the angle is one SDL turns
  // another way), for Turned to fall back on SDL.
  template <class Draw>
  bool PlainOnto(SDL_Texture* onto, SDL_Texture* tex, Draw draw);
  TexturePtr TurnedBySdl(SDL_Texture* tex, const SDL_FRect& local, double angle, int tw, int th);
  // (`spare`, a texture no longer kept, is drawn into again when it is of the size needed.)
  TexturePtr TurnedHere(SDL_Texture* tex, const std::string& picture, const SDL_FRect& local,
                        double angle, int tw, int th, TexturePtr spare);
  // The picture's pixels, read once from its texture.
  const std::vector<Uint32>* SourcePixels(SDL_Texture* tex, const std::string& picture, int w, int h);

  static constexpr std::size_t kTurnedKept = 8;
  std::vector<TurnedPicture> turned_;
  struct SourcePicture {
    std::string picture;
    int w = 0, h = 0;
    std::vector<Uint32> pixels;
    std::uint64_t used = 0;
  };
  static constexpr std::size_t kSourcesKept = 4;
  std::vector<SourcePicture> sources_;
  int turnsHere_ = -1;  // -1: not asked yet; 1: SDL's software renderer, turned here
  std::uint64_t uses_ = 0;

  std::function<SDL_Surface*()> output_;
  Stretcher stretcher_;
  std::size_t stretched_ = 0;
  SDL_Renderer* renderer_;
  PanelCache& panels_;
  Layout layout_;
  SDL_Rect box_{0, 0, 0, 0};
  SDL_Rect opaque_{0, 0, 0, 0};
  SDL_Rect leave_{0, 0, 0, 0};
  bool measuring_ = false;
};

}  // namespace frontend
