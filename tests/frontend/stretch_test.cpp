// The game's own stretched copy onto SDL's software renderer's output must give SDL's pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <random>
#include <vector>

#include "frontend/paint/Blend.h"
#include "frontend/paint/StretchLinear.h"
#include "frontend/paint/Stretcher.h"

namespace {

// An output surface of a pixel format, a software renderer drawing onto it, and a picture of
// every colour and alpha (fully clear and fully opaque bands among them).
class Output {
 public:
  // Two Outputs built with the same arguments start with identical pixels, so any later difference
  // comes from the drawing. surface_ has to stay declared before renderer_, because members are
  // initialised in declaration order and the renderer is made from the surface.
  Output(Uint32 format, int w, int h)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)),
        renderer_(surface_ != nullptr ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Only the ARGB format gets a varying alpha, for example (7*10 + 3*5) % 256 = 85 at x 10,
        // y 5. In the other format the top byte starts at 0, so a draw that writes something else
        // there is noticed.
        const Uint32 a = format == SDL_PIXELFORMAT_ARGB8888 ? static_cast<Uint32>((x * 7 + y * 3) % 256) : 0;
        Row(y)[x] = a << 24 | static_cast<Uint32>((x * 5) % 256) << 16 |
                    static_cast<Uint32>((y * 3) % 256) << 8 | static_cast<Uint32>((x + y) % 256);
      }
    }
  }
  // The order matters: the texture belongs to the renderer, and the renderer draws into the
  // surface's memory, so each goes before what it depends on. SDL_FreeSurface accepts null, hence
  // no check there.
  ~Output() {
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  // The destructor frees raw pointers, so a copy would free them a second time.
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The texture stays owned by the Output, which has room for one, so call this once per Output.
  // `access` decides whether the pixels can be locked later: SDL locks streaming textures, not
  // static ones.
  SDL_Texture* Picture(int w, int h, int access) {
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, w, h);
    std::vector<Uint32> pixels(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Uint32 a = static_cast<Uint32>((x * 37 + y * 11) % 256);
        // Rows 0, 9, 18 and so on are opaque and rows 4, 13, 22 and so on are clear. The clear
        // rows keep their colours, so a filter that weighs colour and alpha differently from SDL
        // gives other pixels around them.
        if (y % 9 == 0) a = 255;
        if (y % 9 == 4) a = 0;
        // Red and green climb across the whole picture whatever its size: with w = 160 the last
        // column has red 159 * 255 / 160 = 253.
        pixels[static_cast<std::size_t>(y * w + x)] =
            a << 24 | static_cast<Uint32>(x * 255 / w) << 16 |
            static_cast<Uint32>(y * 255 / h) << 8 | static_cast<Uint32>((x * y) % 256);
      }
    }
    SDL_UpdateTexture(picture_, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeLinear);
    return picture_;
  }

  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Surface* surface() const { return surface_; }
  // SDL queues render commands, so without the flush the surface could still lack the latest draw.
  // Rows are joined without their pitch padding, which makes the pixel at (x, y) element y * width
  // + x.
  std::vector<Uint32> Pixels() const {
    SDL_RenderFlush(renderer_);
    std::vector<Uint32> out;
    for (int y = 0; y < surface_->h; ++y) out.insert(out.end(), Row(y), Row(y) + surface_->w);
    return out;
  }

 private:
  // The pitch counts bytes and may exceed width * 4, so the offset is added to a byte pointer
  // before the cast.
  Uint32* Row(int y) const {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) + y * surface_->pitch);
  }
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  SDL_Texture* picture_ = nullptr;
};

// While `on` is false no clip is set at all and `rect` is ignored.
struct Clip {
  bool on = false;
  SDL_Rect rect{};
};

// The picture drawn into `dst` by SDL_RenderCopyF on one output and by the Stretcher on
// another; whether the Stretcher drew it, and the two outputs.
struct Drawn {
  // `before` holds the second output just before its draw; comparing with it shows whether a draw
  // changed anything.
  bool stretched = false;
  std::vector<Uint32> sdl, ours, before;
};

// Each pass gets a fresh Output with the same background, picture and render state, so only the
// drawing call differs. A viewport of width 0 means the whole output, and the default empty
// `leave` holds no pixel, so everything is to be drawn.
Drawn DrawBoth(Uint32 format, int w, int h, SDL_FRect dst, SDL_Color tint, Clip clip,
               SDL_Rect viewport = {0, 0, 0, 0}, SDL_BlendMode blend = SDL_BLENDMODE_BLEND,
               SDL_Rect leave = {0, 0, 0, 0}) {
  Drawn out;
  frontend::Stretcher stretcher;
  for (const bool ours : {false, true}) {
    // The width of 300 is relied on by the test that turns a pixel's index back into a point;
    // change both together.
    Output o(format, 300, 280);
    SDL_Texture* tex = o.Picture(w, h, SDL_TEXTUREACCESS_STREAMING);
    SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex, tint.a);
    // Replaces the blend mode that Picture set, so it has to come after it.
    SDL_SetTextureBlendMode(tex, blend);
    if (viewport.w > 0) SDL_RenderSetViewport(o.renderer(), &viewport);
    if (clip.on) SDL_RenderSetClipRect(o.renderer(), &clip.rect);
    if (ours) {
      out.before = o.Pixels();
      out.stretched = stretcher.Copy(o.renderer(), o.surface(), tex, dst, leave);
      // A refused draw is finished by SDL, as a caller would do it. The pixels must then still
      // match, which also catches a Stretcher that blends something and then returns false: the
      // picture would be laid on twice.
      if (!out.stretched) SDL_RenderCopyF(o.renderer(), tex, nullptr, &dst);
      out.ours = o.Pixels();
    } else {
      SDL_RenderCopyF(o.renderer(), tex, nullptr, &dst);
      out.sdl = o.Pixels();
    }
  }
  return out;
}

// Surplus elements count as differences, so a short result cannot pass: lengths 4 and 6 with an
// equal start give 2. Two empty vectors do give 0, so the tests also check that something was
// drawn.
int Differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST(Stretcher, GivesSdlsOwnPixels) {
  const SDL_Color white{255, 255, 255, 255};
  struct Case {
    const char* what;
    int w, h;
    SDL_FRect dst;
    SDL_Color tint;
    Clip clip;
  };
  // Fractional positions and sizes make the rounding to whole pixels part of the comparison, and
  // alphas of 3, 17 and 254 test the fade near both of its ends.
  const Case cases[] = {
      {"narrowed, as a card turning", 160, 250, {70.6f, 10.2f, 23.7f, 231.9f}, {255, 255, 255, 96}, {}},
      {"shrunk and faded", 160, 250, {40, 30.5f, 99.4f, 155.3f}, {255, 255, 255, 201}, {}},
      {"grown and faded", 97, 61, {12.9f, 20.1f, 250.2f, 170.8f}, {255, 255, 255, 17}, {}},
      {"barely faded", 160, 250, {50, 5, 150, 240}, {255, 255, 255, 254}, {}},
      {"barely there", 160, 250, {50, 5, 150, 240}, {255, 255, 255, 3}, {}},
      {"unfaded", 160, 250, {30.5f, 12, 140.5f, 230}, white, {}},
      {"tinted and faded", 97, 61, {10, 10, 190, 120}, {200, 180, 90, 140}, {}},
      {"tinted", 97, 61, {10, 10, 190, 120}, {120, 255, 255, 255}, {}},
      {"cut by the clip on every side", 160, 250, {20.5f, 8.5f, 200, 260}, {255, 255, 255, 150},
       {true, {45, 37, 121, 150}}},
      {"cut by the clip on the left", 97, 61, {12.9f, 20.1f, 250.2f, 170.8f}, {255, 255, 255, 77},
       {true, {101, 0, 199, 280}}},
      {"cut by the clip at the bottom, unfaded", 160, 250, {20, 8, 200, 260}, white,
       {true, {0, 100, 300, 61}}},
      {"a picture of 2x2 pixels", 2, 2, {30, 30, 77, 45}, {255, 255, 255, 128}, {}},
      {"faded at its own size", 160, 250, {10.4f, 10.6f, 160, 250}, {255, 255, 255, 120}, {}},
      {"faded at its own size, over two edges", 160, 250, {-20.5f, 100.2f, 160, 250},
       {255, 255, 255, 40}, {}},
      {"faded at its own size, cut by the clip", 97, 61, {50, 50, 97, 61}, {255, 255, 255, 230},
       {true, {70, 60, 20, 300}}},
      {"at its own size", 160, 250, {10.4f, 10.6f, 160, 250}, white, {}},
      {"at its own size, over two edges", 160, 250, {200.5f, -100.2f, 160, 250}, white, {}},
      {"at its own size, cut by the clip", 97, 61, {50, 50, 97, 61}, white, {true, {70, 60, 20, 300}}},
  };
  for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " onto " << SDL_GetPixelFormatName(format));
      const Drawn d = DrawBoth(format, c.w, c.h, c.dst, c.tint, c.clip);
      // The AND of the three channels is 255 only when each of them is: 120 & 255 & 255 = 120, so
      // that case must be refused. Alpha plays no part, since fading alone is accepted.
      EXPECT_EQ(d.stretched, (c.tint.r & c.tint.g & c.tint.b) == 255) << "a tinted one is SDL's to draw";
      EXPECT_EQ(Differing(d.sdl, d.ours), 0);
      // Guards against a vacuous match in which neither side drew anything.
      EXPECT_GT(Differing(d.before, d.sdl), 100) << "something was drawn";
    }
  }
}

// Where SDL draws another way (or nothing), it is left to SDL, or nothing is drawn either.
TEST(Stretcher, LeavesToSdlWhatItDrawsAnotherWay) {
  const SDL_Color faded{255, 255, 255, 120};
  struct Case {
    const char* what;
    SDL_FRect dst;
    Clip clip;
    bool stretched;
  };
  // These are all stretched, and then crossing an edge of the output is refused, while the
  // same-size cases of the test above may cross it. A clip that hides the whole picture still
  // counts as drawn: the answer is true with no pixel changed.
  const Case cases[] = {
      {"over the left edge", {-3, 10, 120, 200}, {}, false},
      {"over the bottom edge", {10, 100, 120, 200}, {}, false},
      {"beyond the output", {400, 10, 120, 200}, {}, false},
      {"not a number", {NAN, 10, 120, 200}, {}, false},
      {"infinitely wide", {10, 10, INFINITY, 200}, {}, false},
      {"under a pixel wide", {10, 10, 0.6f, 200}, {}, false},
      {"outside the clip", {10, 10, 120, 200}, {true, {200, 0, 50, 50}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Drawn d = DrawBoth(SDL_PIXELFORMAT_RGB888, 160, 250, c.dst, faded, c.clip);
    EXPECT_EQ(d.stretched, c.stretched);
    EXPECT_EQ(Differing(d.sdl, d.ours), 0);
  }
  // A moved viewport, and a texture whose pixels cannot be read where they lie.
  const Drawn moved = DrawBoth(SDL_PIXELFORMAT_RGB888, 97, 61, {5.5f, 7.5f, 120, 90}, faded, {},
                               SDL_Rect{31, 17, 200, 200});
  // The destination is relative to the viewport, so the picture starts at 5.5 + 31 = 36.5 across
  // and 7.5 + 17 = 24.5 down on the surface, and the Stretcher has to add that offset itself.
  EXPECT_TRUE(moved.stretched);
  EXPECT_EQ(Differing(moved.sdl, moved.ours), 0);
  Output o(SDL_PIXELFORMAT_RGB888, 100, 100);
  frontend::Stretcher stretcher;
  EXPECT_FALSE(stretcher.Copy(o.renderer(), o.surface(), o.Picture(20, 20, SDL_TEXTUREACCESS_STATIC),
                              SDL_FRect{1, 1, 50, 50}));
}

// What the Stretcher may leave (to be painted over later) it leaves as it was; everything
// else it draws as SDL does, however the rectangle to leave lies across the picture.
TEST(Stretcher, LeavesWhatItIsToldToLeaveAndDrawsTheRest) {
  // Must equal the width of the Output made in DrawBoth, or the indices below turn into the wrong
  // points.
  constexpr int kW = 300;
  const SDL_Color white{255, 255, 255, 255}, faded{255, 255, 255, 140};
  struct Case {
    const char* what;
    int w, h;
    SDL_FRect dst;
    SDL_Color tint;
    SDL_BlendMode blend;
    SDL_Rect leave;
  };
  // The rectangles to leave are in output pixels, not picture pixels. They lie inside the picture,
  // over its edges, across it, over all of it and clear of it.
  const Case cases[] = {
      {"stretched, a hole inside", 160, 250, {40.3f, 12.6f, 121.7f, 230.2f}, white, SDL_BLENDMODE_BLEND, {60, 40, 70, 150}},
      {"stretched and faded, over its left edge", 160, 250, {40.3f, 12.6f, 121.7f, 230.2f}, faded, SDL_BLENDMODE_BLEND,
       {10, 30, 80, 100}},
      {"stretched, across all of it", 97, 61, {12.9f, 20.1f, 250.2f, 170.8f}, white, SDL_BLENDMODE_BLEND, {0, 90, 300, 20}},
      {"stretched, a column", 97, 61, {12.9f, 20.1f, 250.2f, 170.8f}, white, SDL_BLENDMODE_BLEND, {100, 0, 3, 280}},
      {"narrowed to a sliver", 160, 250, {70.6f, 10.2f, 9.7f, 231.9f}, white, SDL_BLENDMODE_BLEND, {73, 50, 4, 100}},
      {"stretched, all of it", 97, 61, {12.9f, 20.1f, 250.2f, 170.8f}, white, SDL_BLENDMODE_BLEND, {0, 0, 300, 280}},
      {"at its own size", 160, 250, {30, 10, 160, 250}, white, SDL_BLENDMODE_BLEND, {50, 100, 90, 30}},
      {"at its own size, faded", 160, 250, {30, 10, 160, 250}, faded, SDL_BLENDMODE_BLEND, {0, 0, 100, 100}},
      {"copied", 160, 250, {30, 10, 160, 250}, white, SDL_BLENDMODE_NONE, {100, 20, 200, 100}},
      {"outside it", 160, 250, {30, 10, 160, 250}, white, SDL_BLENDMODE_BLEND, {250, 0, 50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Drawn d = DrawBoth(SDL_PIXELFORMAT_RGB888, c.w, c.h, c.dst, c.tint, {}, {0, 0, 0, 0}, c.blend, c.leave);
    // Fatal, because after a refusal SDL would have painted the whole picture, the part to leave
    // included, and the counts below would say nothing about the Stretcher.
    ASSERT_TRUE(d.stretched);
    int drawnWrong = 0, leftWrong = 0;
    for (std::size_t i = 0; i < d.ours.size(); ++i) {
      // Index 3061, for example, is x = 3061 % 300 = 61 and y = 3061 / 300 = 10.
      const SDL_Point at{static_cast<int>(i % kW), static_cast<int>(i / kW)};
      // The right and bottom edges are outside: {60, 40, 70, 150} holds x 60 to 129 and y 40 to
      // 189.
      if (SDL_PointInRect(&at, &c.leave)) {
        leftWrong += d.ours[i] != d.before[i];
      } else {
        drawnWrong += d.ours[i] != d.sdl[i];
      }
    }
    EXPECT_EQ(drawnWrong, 0) << "pixels outside what was to be left, unlike SDL's";
    EXPECT_EQ(leftWrong, 0) << "pixels within it, written";
    // Full-width rectangles are exempt, since one of them covers the whole picture and then
    // nothing may change.
    if (c.leave.w < kW) {
      EXPECT_GT(Differing(d.before, d.ours), 100) << "something was drawn";
    }
  }
}

// Every channel and alpha of a picture, in rows of a pitch wider than the picture.
std::vector<Uint32> Pattern(int w, int h, int pitchPixels) {
  // The filler stays in the padding after each row, so a stretch that reads past a row's end mixes
  // it in and differs from SDL.
  std::vector<Uint32> px(static_cast<std::size_t>(pitchPixels * h), 0xDEADBEEF);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      px[static_cast<std::size_t>(y * pitchPixels + x)] =
          static_cast<Uint32>((x * 37 + y * 11) % 256) << 24 | static_cast<Uint32>(x * 255 / w) << 16 |
          static_cast<Uint32>(y * 255 / h) << 8 | static_cast<Uint32>((x * y + 3 * x) % 256);
    }
  }
  return px;
}

// An opaque picture is drawn unblended at its own size: copied as SDL copies it, the unused
// byte of an output without alpha included; stretched or faded, unblended, it is SDL's.
TEST(Stretcher, CopiesAnUnblendedPictureAsSdlDoes) {
  const SDL_Color white{255, 255, 255, 255};
  for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    // Starts left of the output and is clipped as well, so the copy has to begin partway into the
    // picture's rows.
    const Drawn copied = DrawBoth(format, 160, 250, {-12.5f, 70.2f, 160, 250}, white,
                                  {true, {0, 60, 100, 150}}, {0, 0, 0, 0}, SDL_BLENDMODE_NONE);
    EXPECT_TRUE(copied.stretched);
    EXPECT_EQ(Differing(copied.sdl, copied.ours), 0);
    EXPECT_GT(Differing(copied.before, copied.sdl), 1000);
  }
  for (const SDL_Color tint : {SDL_Color{255, 255, 255, 100}, SDL_Color{255, 255, 255, 255}}) {
    // Each tint is paired with the one reason to refuse: alpha 100 keeps the picture's own size
    // and is only faded, alpha 255 is only stretched, to 120x200.
    const SDL_FRect at = tint.a == 255 ? SDL_FRect{10, 10, 120, 200} : SDL_FRect{10, 10, 160, 250};
    const Drawn left = DrawBoth(SDL_PIXELFORMAT_RGB888, 160, 250, at, tint, {}, {0, 0, 0, 0}, SDL_BLENDMODE_NONE);
    EXPECT_FALSE(left.stretched);
    EXPECT_EQ(Differing(left.sdl, left.ours), 0);
  }
}

TEST(StretchLinear, GivesSdlsOwnPixels) {
  struct Size {
    int sw, sh, dw, dh;
  };
  // Shrinking, growing, the narrowest source accepted (2 pixels), a single output pixel, an
  // unchanged width with a new height, and sizes one pixel apart.
  const Size sizes[] = {{160, 250, 23, 231},  {160, 250, 99, 155}, {97, 61, 250, 170},
                        {160, 250, 168, 262}, {2, 2, 77, 45},      {2, 3, 1, 1},
                        {410, 651, 433, 687}, {410, 651, 5, 600},  {7, 5, 7, 9},
                        {33, 17, 32, 16}};
  for (const Size& z : sizes) {
    SCOPED_TRACE(testing::Message() << z.sw << "x" << z.sh << " to " << z.dw << "x" << z.dh);
    std::vector<Uint32> source = Pattern(z.sw, z.sh, z.sw + 3);
    // The surface borrows `source` without copying it, so the vector must outlive it; freeing the
    // surface leaves the pixels alone.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(source.data(), z.sw, z.sh, 32, (z.sw + 3) * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, z.dw, z.dh, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(from != nullptr && to != nullptr);
    ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, to, nullptr), 0);
    std::vector<Uint32> sdls;
    for (int y = 0; y < z.dh; ++y) {
      // SDL chooses the pitch of `to`, so its rows are gathered one at a time into the packed
      // layout that `ours` uses.
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(to->pixels) + y * to->pitch);
      sdls.insert(sdls.end(), row, row + z.dw);
    }
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    using frontend::Lanes;
    // Each instruction width is asked for by name and held to the same SDL result, so the narrower
    // paths are tested too on a machine that would pick the widest.
    for (const Lanes lanes : {Lanes::kWidest, Lanes::kSse2, Lanes::kPlain}) {
      std::vector<Uint32> ours(sdls.size());
      ASSERT_TRUE(frontend::StretchLinear(source.data(), z.sw, z.sh, (z.sw + 3) * 4, ours.data(), z.dw,
                                          z.dh, z.dw * 4, lanes));
      EXPECT_EQ(Differing(sdls, ours), 0) << "lanes " << static_cast<int>(lanes);
    }
  }
  // Enough for the sizes named below: 1x4 and 2x2 are both four pixels. Unusable sizes must be
  // answered with false.
  std::vector<Uint32> one(4), out(4);
  EXPECT_FALSE(frontend::StretchLinear(one.data(), 1, 4, 4, out.data(), 2, 2, 8)) << "under 2 pixels wide";
  EXPECT_FALSE(frontend::StretchLinear(one.data(), 2, 2, 8, out.data(), 0, 2, 0));
}

// Unfaded, the stretched picture is laid over as SDL's blit lays it, the fourth byte too.
TEST(BlendOver, GivesSdlsOwnPixels) {
  // 43 pixels are five groups of eight and three over, so each row also runs the code for leftover
  // pixels.
  const int w = 43, h = 7;
  std::vector<Uint32> src = Pattern(w, h, w);
  // Eight neighbours share one alpha here, so a whole group can be opaque at once, and clear at
  // once in the next eight. The largest colour, 7 * 999 = 6993, stays well below the alpha byte.
  for (int x = 0; x < 8; ++x) src[static_cast<std::size_t>(x)] = 0xFF000000u | static_cast<Uint32>(x * 999);  // opaque lanes
  for (int x = 8; x < 16; ++x) src[static_cast<std::size_t>(x)] &= 0x00FFFFFFu;                          // clear lanes
  for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    std::vector<Uint32> under = Pattern(w, h, w);
    // Scrambles the background, its top byte included, so that what happens to the fourth byte
    // shows. Unsigned multiplication wraps, so the result is well defined.
    for (auto& p : under) p = p * 2654435761u;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* onto = SDL_CreateRGBSurfaceWithFormatFrom(under.data(), w, h, 32, w * 4, format);
    ASSERT_TRUE(from != nullptr && onto != nullptr);
    // Has to be copied before the blit, which writes SDL's result straight into `under` through
    // the surface wrapped around it.
    std::vector<Uint32> ours = under;
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(SDL_BlitSurface(from, nullptr, onto, nullptr), 0);
    SDL_FreeSurface(from);
    SDL_FreeSurface(onto);
    // No format is passed, so the same blend has to match SDL on outputs with and without alpha.
    frontend::BlendOver(src.data(), w * 4, ours.data(), w * 4, w, h);
    EXPECT_EQ(Differing(under, ours), 0);
  }
}

// The plain version is the reference here and SDL is not asked; this shows only that the vector
// paths agree with it.
TEST(BlendFaded, LanesGivePlainCsPixels) {
  using frontend::Lanes;
  // A fixed seed gives the same pixels on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  const int w = 37, h = 3;  // not a whole number of lanes
  std::vector<Uint32> src(static_cast<std::size_t>(w * h)), under(src.size());
  for (auto& p : src) p = rng();
  for (auto& p : under) p = rng();
  src[0] = 0xFF123456;  // opaque, and clear
  src[1] = 0x00ABCDEF;
  for (const bool dstAlpha : {false, true}) {
    // Every partial fade is tried; 0 and 255, the two ends, are not.
    for (int fade = 1; fade < 255; ++fade) {
      // The blend works in place, so each version needs its own copy of the same background.
      std::vector<Uint32> plain = under, sse2 = under, widest = under;
      frontend::BlendFaded(src.data(), w * 4, plain.data(), w * 4, w, h, static_cast<Uint8>(fade), dstAlpha, Lanes::kPlain);
      frontend::BlendFaded(src.data(), w * 4, sse2.data(), w * 4, w, h, static_cast<Uint8>(fade), dstAlpha, Lanes::kSse2);
      frontend::BlendFaded(src.data(), w * 4, widest.data(), w * 4, w, h, static_cast<Uint8>(fade), dstAlpha, Lanes::kWidest);
      ASSERT_EQ(Differing(plain, sse2), 0) << "fade " << fade << (dstAlpha ? " with alpha" : "");
      ASSERT_EQ(Differing(plain, widest), 0) << "fade " << fade << (dstAlpha ? " with alpha" : "");
    }
  }
}

}  // namespace
