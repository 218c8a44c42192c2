#include "frontend/Art.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <numbers>
#include <string_view>
#include <thread>
#include <type_traits>

#include "platform/log.h"
#include "scene/CatalogueFile.h"

namespace frontend {

namespace {

// ---------------------------------------------------------------------------------------------
// A small software painter: filled paths with smooth edges and resampled pictures on a
// premultiplied float canvas. Everything the game shows as art is drawn with it once, at start.

struct Col {
  float r = 0, g = 0, b = 0, a = 1;  // straight alpha, 0..1
};

constexpr Col Rgb(int r, int g, int b, float a = 1) {
  return Col{static_cast<float>(r) / 255.f, static_cast<float>(g) / 255.f,
             static_cast<float>(b) / 255.f, a};
}

Col Mix(Col x, Col y, float t) {
  t = std::clamp(t, 0.f, 1.f);
  return Col{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
             x.a + (y.a - x.a) * t};
}

Col WithAlpha(Col c, float a) {
  c.a = a;
  return c;
}

struct Pt {
  float x = 0, y = 0;
};

using Contour = std::vector<Pt>;
using Path = std::vector<Contour>;
// The colour a fill takes at each point: one colour, or a function of the point (gradients).
struct Paint {
  Paint(Col c) : solid(true), colour(c) {}  // NOLINT: a colour is a paint
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<Col, F, float, float>>>
  Paint(F f) : at(std::move(f)) {}  // NOLINT
  Col operator()(float x, float y) const { return solid ? colour : at(x, y); }

  bool solid = false;
  Col colour;
  std::function<Col(float, float)> at;
};

Paint Solid(Col c) { return Paint(c); }

Paint Linear(Pt p0, Col c0, Pt p1, Col c1) {
  const float dx = p1.x - p0.x, dy = p1.y - p0.y;
  const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
  return [=](float x, float y) { return Mix(c0, c1, ((x - p0.x) * dx + (y - p0.y) * dy) / len2); };
}

Paint Radial(Pt centre, float radius, Col inner, Col outer) {
  return [=](float x, float y) {
    return Mix(inner, outer, std::sqrt((x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y)) / std::max(radius, 1e-3f));
  };
}

// Premultiplied pixel.
struct PPx {
  float r = 0, g = 0, b = 0, a = 0;
};

float SignedArea(const Contour& c) {
  float area = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Pt& p = c[i];
    const Pt& q = c[(i + 1) % c.size()];
    area += p.x * q.y - q.x * p.y;
  }
  return area / 2;
}

// Turns every contour the same way round, so that overlapping contours filled with the
// non-zero rule make a union instead of cancelling.
Contour Oriented(Contour c) {
  if (SignedArea(c) < 0) std::reverse(c.begin(), c.end());
  return c;
}

Contour RectC(float x, float y, float w, float h) {
  return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

Contour EllipseC(float cx, float cy, float rx, float ry, float degrees = 0, int n = 96) {
  Contour c;
  const float rot = degrees * std::numbers::pi_v<float> / 180.f;
  const float cr = std::cos(rot), sr = std::sin(rot);
  for (int i = 0; i < n; ++i) {
    const float t = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    const float ex = rx * std::cos(t), ey = ry * std::sin(t);
    c.push_back({cx + ex * cr - ey * sr, cy + ex * sr + ey * cr});
  }
  return c;
}

Contour CircleC(float cx, float cy, float r) {
  return EllipseC(cx, cy, r, r, 0, std::clamp(static_cast<int>(r * 1.5f), 24, 160));
}

Contour RoundRectC(float x, float y, float w, float h, float r) {
  r = std::clamp(r, 0.f, std::min(w, h) / 2);
  if (r < 0.5f) return RectC(x, y, w, h);
  Contour c;
  const int seg = std::clamp(static_cast<int>(r / 2), 6, 32);
  const std::array<Pt, 4> centres{Pt{x + w - r, y + r}, Pt{x + w - r, y + h - r},
                                  Pt{x + r, y + h - r}, Pt{x + r, y + r}};
  for (int k = 0; k < 4; ++k) {
    const float start = -std::numbers::pi_v<float> / 2 + static_cast<float>(k) *
                                                               std::numbers::pi_v<float> / 2;
    for (int i = 0; i <= seg; ++i) {
      const float t = start + (std::numbers::pi_v<float> / 2) * static_cast<float>(i) /
                                  static_cast<float>(seg);
      c.push_back({centres[static_cast<std::size_t>(k)].x + r * std::cos(t),
                   centres[static_cast<std::size_t>(k)].y + r * std::sin(t)});
    }
  }
  return c;
}

// A star with `points` tips between two radii.
Contour StarC(float cx, float cy, float outer, float inner, int points, float degrees = -90) {
  Contour c;
  const float base = degrees * std::numbers::pi_v<float> / 180.f;
  for (int i = 0; i < points * 2; ++i) {
    const float t = base + std::numbers::pi_v<float> * static_cast<float>(i) /
                               static_cast<float>(points);
    const float r = (i % 2 == 0) ? outer : inner;
    c.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return c;
}

std::vector<Pt> Cubic(Pt p0, Pt p1, Pt p2, Pt p3, int n = 40) {
  std::vector<Pt> pts;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float u = 1 - t;
    pts.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                   u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y +
                       t * t * t * p3.y});
  }
  return pts;
}

// A polyline of the given width with round joints and ends, as a union of quads and discs.
Path Stroke(const std::vector<Pt>& pts, float width) {
  Path path;
  const float h = width / 2;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const Pt a = pts[i], b = pts[i + 1];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::hypot(dx, dy);
    if (len < 1e-4f) continue;
    const float nx = -dy / len * h, ny = dx / len * h;
    path.push_back(Oriented({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny},
                             {a.x - nx, a.y - ny}}));
  }
  for (const Pt& p : pts) path.push_back(Oriented(EllipseC(p.x, p.y, h, h, 0, 20)));
  return path;
}

// Rotates a contour by `degrees` about `pivot`, then moves it by `offset`.
Contour Turned(Contour c, float degrees, Pt pivot, Pt offset = {}) {
  const float rot = degrees * std::numbers::pi_v<float> / 180.f;
  const float cr = std::cos(rot), sr = std::sin(rot);
  for (Pt& p : c) {
    const float x = p.x - pivot.x, y = p.y - pivot.y;
    p = {pivot.x + x * cr - y * sr + offset.x, pivot.y + x * sr + y * cr + offset.y};
  }
  return c;
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(std::max(w, 0)), h_(std::max(h, 0)), px_(static_cast<std::size_t>(w_ * h_)) {}

  int width() const { return w_; }
  int height() const { return h_; }

  // Fills a path. Non-zero winding by default; even-odd cuts holes with inner contours.
  void Fill(const Path& path, const Paint& paint, bool evenOdd = false, float opacity = 1) {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const Contour& c : path) {
      for (const Pt& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int x1 = std::min(w_, static_cast<int>(std::ceil(maxX)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(h_, static_cast<int>(std::ceil(maxY)) + 1);
    if (x0 >= x1 || y0 >= y1) return;

    constexpr int kSubRows = 5;
    constexpr float kRowWeight = 1.f / kSubRows;
    std::vector<float> cover(static_cast<std::size_t>(x1 - x0 + 1));
    struct Crossing {
      float x;
      int dir;
    };
    std::vector<Crossing> crossings;
    for (int y = y0; y < y1; ++y) {
      std::fill(cover.begin(), cover.end(), 0.f);
      bool any = false;
      for (int s = 0; s < kSubRows; ++s) {
        const float sy = static_cast<float>(y) + (static_cast<float>(s) + 0.5f) * kRowWeight;
        crossings.clear();
        for (const Contour& c : path) {
          for (std::size_t i = 0; i < c.size(); ++i) {
            const Pt& p = c[i];
            const Pt& q = c[(i + 1) % c.size()];
            if ((p.y <= sy && q.y > sy) || (q.y <= sy && p.y > sy)) {
              const float x = p.x + (sy - p.y) * (q.x - p.x) / (q.y - p.y);
              crossings.push_back({x, q.y > p.y ? 1 : -1});
            }
          }
        }
        if (crossings.size() < 2) continue;
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
          winding += evenOdd ? 1 : crossings[i].dir;
          const bool inside = evenOdd ? (winding % 2 != 0) : (winding != 0);
          if (!inside) continue;
          AddSpan(cover, x0, crossings[i].x, crossings[i + 1].x, kRowWeight);
          any = true;
        }
      }
      if (!any) continue;
      for (int x = x0; x < x1; ++x) {
        const float cv = std::min(1.f, cover[static_cast<std::size_t>(x - x0)]) * opacity;
        if (cv <= 0.f) continue;
        const Col c = paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const float a = c.a * cv;
        Over(x, y, PPx{c.r * a, c.g * a, c.b * a, a});
      }
    }
  }

  void Fill(const Contour& c, const Paint& paint) { Fill(Path{c}, paint); }

  // Draws another canvas into the rectangle, resampled (averaged when shrinking, bilinear when
  // growing), premultiplied throughout so that no dark fringe appears at soft edges.
  void Draw(const Canvas& src, float dx, float dy, float dw, float dh, float opacity = 1) {
    if (dw <= 0 || dh <= 0 || src.w_ == 0 || src.h_ == 0) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(dx)));
    const int x1 = std::min(w_, static_cast<int>(std::ceil(dx + dw)));
    const int y0 = std::max(0, static_cast<int>(std::floor(dy)));
    const int y1 = std::min(h_, static_cast<int>(std::ceil(dy + dh)));
    const float sx = static_cast<float>(src.w_) / dw, sy = static_cast<float>(src.h_) / dh;
    const int nx = std::clamp(static_cast<int>(std::ceil(sx)), 1, 8);
    const int ny = std::clamp(static_cast<int>(std::ceil(sy)), 1, 8);
    const float norm = opacity / static_cast<float>(nx * ny);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        PPx acc;
        for (int j = 0; j < ny; ++j) {
          const float py = static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / static_cast<float>(ny);
          if (py < dy || py >= dy + dh) continue;
          for (int i = 0; i < nx; ++i) {
            const float px = static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / static_cast<float>(nx);
            if (px < dx || px >= dx + dw) continue;
            const PPx s = src.Sample((px - dx) * sx, (py - dy) * sy);
            acc.r += s.r;
            acc.g += s.g;
            acc.b += s.b;
            acc.a += s.a;
          }
        }
        if (acc.a <= 0.f) continue;
        Over(x, y, PPx{acc.r * norm, acc.g * norm, acc.b * norm, acc.a * norm});
      }
    }
  }

  // The same shape in one flat colour (a drop shadow, a stamp).
  Canvas Silhouette(Col c) const {
    Canvas out(w_, h_);
    for (std::size_t i = 0; i < px_.size(); ++i) {
      const float a = px_[i].a * c.a;
      out.px_[i] = PPx{c.r * a, c.g * a, c.b * a, a};
    }
    return out;
  }

  // The bounding box of pixels that are not fully transparent; false when there are none.
  bool Bounds(int* x0, int* y0, int* x1, int* y1) const {
    *x0 = w_;
    *y0 = h_;
    *x1 = -1;
    *y1 = -1;
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        if (px_[static_cast<std::size_t>(y * w_ + x)].a > 0.02f) {
          *x0 = std::min(*x0, x);
          *x1 = std::max(*x1, x);
          *y0 = std::min(*y0, y);
          *y1 = std::max(*y1, y);
        }
      }
    }
    return *x1 >= 0;
  }

  static Canvas FromSurface(SDL_Surface* surface, bool premultiplied) {
    if (surface == nullptr) return Canvas(0, 0);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return Canvas(0, 0);
    Canvas c(argb->w, argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        const Uint32 p = row[x];
        const float a = static_cast<float>(p >> 24) / 255.f;
        float r = static_cast<float>((p >> 16) & 0xFF) / 255.f;
        float g = static_cast<float>((p >> 8) & 0xFF) / 255.f;
        float b = static_cast<float>(p & 0xFF) / 255.f;
        if (!premultiplied) {
          r *= a;
          g *= a;
          b *= a;
        }
        c.px_[static_cast<std::size_t>(y * c.w_ + x)] = PPx{std::min(r, a), std::min(g, a), std::min(b, a), a};
      }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return c;
  }

  // Straight-alpha ARGB8888: colours are divided back out of the alpha here.
  SurfacePtr ToSurface() const {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, std::max(w_, 1), std::max(h_, 1), 32,
                                                SDL_PIXELFORMAT_ARGB8888));
    if (!s) return s;
    SDL_LockSurface(s.get());
    for (int y = 0; y < h_; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * s->pitch);
      for (int x = 0; x < w_; ++x) {
        const PPx& p = px_[static_cast<std::size_t>(y * w_ + x)];
        const auto byte = [](float v) {
          return static_cast<Uint32>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
        };
        if (p.a <= 0.f) {
          row[x] = 0;
          continue;
        }
        row[x] = (byte(p.a) << 24) | (byte(p.r / p.a) << 16) | (byte(p.g / p.a) << 8) | byte(p.b / p.a);
      }
    }
    SDL_UnlockSurface(s.get());
    return s;
  }

 private:
  static void AddSpan(std::vector<float>& cover, int x0, float a, float b, float weight) {
    const float lo = static_cast<float>(x0);
    const float hi = static_cast<float>(x0) + static_cast<float>(cover.size()) - 1;
    a = std::clamp(a, lo, hi);
    b = std::clamp(b, lo, hi);
    if (b <= a) return;
    const int ia = static_cast<int>(std::floor(a)), ib = static_cast<int>(std::floor(b));
    auto at = [&](int x) -> float& { return cover[static_cast<std::size_t>(x - x0)]; };
    if (ia == ib) {
      at(ia) += (b - a) * weight;
      return;
    }
    at(ia) += (static_cast<float>(ia + 1) - a) * weight;
    for (int i = ia + 1; i < ib; ++i) at(i) += weight;
    at(ib) += (b - static_cast<float>(ib)) * weight;
  }

  PPx At(int x, int y) const {
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    return px_[static_cast<std::size_t>(y * w_ + x)];
  }

  // Bilinear sample at a point in pixel units (pixel centres at +0.5); transparent outside.
  PPx Sample(float u, float v) const {
    const float fu = u - 0.5f, fv = v - 0.5f;
    const int ix = static_cast<int>(std::floor(fu)), iy = static_cast<int>(std::floor(fv));
    const float tx = fu - static_cast<float>(ix), ty = fv - static_cast<float>(iy);
    const PPx p00 = At(ix, iy), p10 = At(ix + 1, iy), p01 = At(ix, iy + 1), p11 = At(ix + 1, iy + 1);
    const auto lerp = [&](float a, float b, float c, float d) {
      return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
    };
    return PPx{lerp(p00.r, p10.r, p01.r, p11.r), lerp(p00.g, p10.g, p01.g, p11.g),
               lerp(p00.b, p10.b, p01.b, p11.b), lerp(p00.a, p10.a, p01.a, p11.a)};
  }

  void Over(int x, int y, PPx s) {
    PPx& d = px_[static_cast<std::size_t>(y * w_ + x)];
    const float k = 1 - s.a;
    d = PPx{s.r + d.r * k, s.g + d.g * k, s.b + d.b * k, s.a + d.a * k};
  }

  int w_, h_;
  std::vector<PPx> px_;
};

// ---------------------------------------------------------------------------------------------
// Fonts used while painting.

struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

FontPtr OpenFont(const std::string& path, int size, const char* what) {
  FontPtr f(TTF_OpenFont(path.c_str(), size));
  if (!f) {
    platform::log::Line(std::string("art: no ") + what + " font at " + path + " (" +
                        TTF_GetError() + "); drawing without it");
  }
  return f;
}

// Renders a line of text into a canvas (empty when there is no font).
Canvas TextCanvas(TTF_Font* font, const std::string& text, Col c) {
  if (font == nullptr || text.empty()) return Canvas(0, 0);
  const SDL_Color colour{static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255),
                         static_cast<Uint8>(c.b * 255), 255};
  SurfacePtr s(TTF_RenderUTF8_Blended(font, text.c_str(), colour));
  return Canvas::FromSurface(s.get(), false);
}

// Renders text at the largest size from `size` down to `minSize` that fits maxWidth.
Canvas FittedText(TTF_Font* font, const std::string& text, int size, int minSize, float maxWidth,
                  Col c) {
  if (font == nullptr || text.empty()) return Canvas(0, 0);
  for (int s = size; s >= minSize; --s) {
    TTF_SetFontSize(font, s);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return Canvas(0, 0);
    if (static_cast<float>(w) <= maxWidth || s == minSize) break;
  }
  return TextCanvas(font, text, c);
}

// Draws a rendered text centred on (cx, cy), on whole pixels so it stays crisp.
void DrawCentred(Canvas& canvas, const Canvas& text, float cx, float cy) {
  const float w = static_cast<float>(text.width()), h = static_cast<float>(text.height());
  canvas.Draw(text, std::round(cx - w / 2), std::round(cy - h / 2), w, h);
}

// ---------------------------------------------------------------------------------------------
// Palette.

constexpr Col kInk = Rgb(52, 28, 20);
constexpr Col kCream = Rgb(255, 246, 228);
constexpr Col kWhite = Rgb(255, 255, 255);
constexpr Col kBlack = Rgb(0, 0, 0);
constexpr Col kRosa = Rgb(228, 0, 124);
constexpr Col kMarigold = Rgb(255, 166, 0);
constexpr Col kGold = Rgb(226, 172, 46);
constexpr Col kGoldLight = Rgb(255, 224, 120);
constexpr Col kGoldDark = Rgb(160, 104, 20);

constexpr std::array<Col, 8> kFlagColours{Rgb(228, 0, 124), Rgb(255, 166, 0),  Rgb(0, 170, 180),
                                          Rgb(140, 200, 40), Rgb(140, 60, 210), Rgb(235, 45, 50),
                                          Rgb(255, 214, 0),  Rgb(30, 120, 235)};

// A soft background colour per card number, going round the colour wheel.
Col PastelFor(int number) {
  const float hue = std::fmod(static_cast<float>(number) * 137.508f, 360.f) / 60.f;
  const float x = 1 - std::fabs(std::fmod(hue, 2.f) - 1);
  Col c;
  switch (static_cast<int>(hue)) {
    case 0: c = {1, x, 0, 1}; break;
    case 1: c = {x, 1, 0, 1}; break;
    case 2: c = {0, 1, x, 1}; break;
    case 3: c = {0, x, 1, 1}; break;
    case 4: c = {x, 0, 1, 1}; break;
    default: c = {1, 0, x, 1}; break;
  }
  return Mix(c, kWhite, 0.72f);
}

// ---------------------------------------------------------------------------------------------
// Vector pictures for cards without an emoji.

// A harp: the column, the curved neck, the sound box and the strings between them, in gold.
// Drawn into the card's picture area, a box 200x280 whose top-left corner is at (ox, oy).
void PaintHarp(Canvas& c, float ox, float oy) {
  auto P = [&](float x, float y) { return Pt{ox + x, oy + y}; };
  const std::vector<Pt> neck = Cubic(P(30, 40), P(70, -14), P(120, 74), P(178, 50), 48);
  const Contour box{P(38, 264), P(72, 264), P(186, 62), P(164, 46)};
  const Contour column = RoundRectC(ox + 21, oy + 40, 18, 214, 7);
  const Contour foot = RoundRectC(ox + 10, oy + 250, 76, 20, 8);
  const Paint gold = Linear(P(0, 0), kGoldLight, P(200, 280), kGold);
  const Paint goldDeep = Linear(P(40, 260), kGold, P(180, 50), kGoldDark);

  // Shadows first, then the frame.
  const Pt shadow{4, 4};
  for (const Contour& part : {box, column, foot}) c.Fill(Turned(part, 0, {}, shadow), WithAlpha(kBlack, 0.22f));
  std::vector<Pt> neckShadow = neck;
  for (Pt& p : neckShadow) p = {p.x + shadow.x, p.y + shadow.y};
  c.Fill(Stroke(neckShadow, 17), Solid(WithAlpha(kBlack, 0.22f)));

  // Strings, from the underside of the neck down to the sound box.
  auto neckY = [&](float x) {
    for (std::size_t i = 0; i + 1 < neck.size(); ++i) {
      const Pt a = neck[i], b = neck[i + 1];
      if ((x >= a.x && x <= b.x) || (x >= b.x && x <= a.x)) {
        const float t = (b.x == a.x) ? 0 : (x - a.x) / (b.x - a.x);
        return a.y + (b.y - a.y) * t;
      }
    }
    return neck.back().y;
  };
  auto boxY = [&](float x) {  // the box's inner edge, from (38,264) to (164,46)
    const float t = (x - (ox + 38)) / 126.f;
    return oy + 264 + (46 - 264) * t;
  };
  for (int k = 0; k < 9; ++k) {
    const float x = ox + 52 + 12.5f * static_cast<float>(k);
    const float top = neckY(x) + 6, bottom = boxY(x) - 2;
    if (bottom - top < 8) continue;
    c.Fill(Stroke({{x + 1, top}, {x + 1, bottom}}, 3), Solid(WithAlpha(kInk, 0.35f)));
    c.Fill(Stroke({{x, top}, {x, bottom}}, 1.8f), Solid(Rgb(250, 246, 235)));
  }

  c.Fill(box, goldDeep);
  c.Fill(Stroke({P(58, 252), P(168, 62)}, 3), Solid(WithAlpha(kGoldLight, 0.8f)));
  c.Fill(column, gold);
  c.Fill(Stroke({P(27, 48), P(27, 244)}, 3), Solid(WithAlpha(kWhite, 0.45f)));
  c.Fill(foot, goldDeep);
  c.Fill(Stroke(neck, 16), gold);
  std::vector<Pt> shine = neck;
  for (Pt& p : shine) p.y -= 4;
  c.Fill(Stroke(std::vector<Pt>(shine.begin() + 4, shine.end() - 4), 3),
         Solid(WithAlpha(kWhite, 0.45f)));
  // The scroll at the top of the column and the pegs along the neck.
  c.Fill(CircleC(ox + 30, oy + 36, 13), kGoldDark);
  c.Fill(CircleC(ox + 30, oy + 36, 8), kGoldLight);
  for (int k = 0; k < 9; ++k) {
    const float x = ox + 52 + 12.5f * static_cast<float>(k);
    c.Fill(CircleC(x, neckY(x) - 1, 2.2f), kGoldDark);
  }
}

// A medallion with the initial of the card's name: used when a card's emoji is missing from the
// font, so the card is never blank.
void PaintMedallion(Canvas& c, float cx, float cy, Col base, const Canvas& initial) {
  const Col deep = Mix(base, kInk, 0.55f);
  c.Fill(CircleC(cx + 4, cy + 5, 82), WithAlpha(kBlack, 0.2f));
  c.Fill(CircleC(cx, cy, 82), Radial({cx - 20, cy - 24}, 110, Mix(deep, kWhite, 0.25f), deep));
  c.Fill(StarC(cx, cy, 74, 48, 12), kMarigold);
  c.Fill(CircleC(cx, cy, 44), kCream);
  DrawCentred(c, initial, cx, cy);
}

// The letter a medallion shows: the first after the article ("El gallo" -> G).
std::string InitialOf(const std::string& name) {
  std::string word = name;
  if (const auto space = name.find(' '); space != std::string::npos) word = name.substr(space + 1);
  std::string initial;
  if (!word.empty()) {
    std::size_t len = 1;
    const auto lead = static_cast<unsigned char>(word[0]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    initial = word.substr(0, len);
    if (initial.size() == 1) initial[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(initial[0])));
  }
  return initial;
}

// ---------------------------------------------------------------------------------------------
// Menu art.

// A papel picado flag hanging from (topX, topY), turned by `degrees`; cut-outs are holes.
void PaintFlag(Canvas& c, float topX, float topY, float w, float h, float degrees, Col colour,
               int pattern) {
  const Pt pivot{topX, topY};
  const float l = topX - w / 2, t = topY;
  Path flag;
  // The body: a trapezoid, a little narrower at the bottom, with a zigzag hem.
  Contour body{{l, t}, {l + w, t}};
  const float inset = w * 0.06f;
  const int teeth = 6;
  for (int i = teeth * 2; i >= 0; --i) {
    const float fx = static_cast<float>(i) / static_cast<float>(teeth * 2);
    const float x = l + inset + (w - 2 * inset) * fx;
    const float y = t + h - ((i % 2 == 0) ? 0.f : h * 0.07f);
    body.push_back({x, y});
  }
  flag.push_back(body);
  // Cut-outs: a flower in the middle, diamonds above it, little triangles over the hem.
  const float cx = topX, cy = t + h * 0.48f;
  const float pr = w * 0.075f;
  flag.push_back(CircleC(cx, cy, pr));
  for (int k = 0; k < 6; ++k) {
    const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 3 + (pattern % 2) * 0.5f;
    flag.push_back(CircleC(cx + std::cos(a) * pr * 2.3f, cy + std::sin(a) * pr * 2.3f, pr * 0.85f));
  }
  for (int k = 0; k < 4; ++k) {
    const float dx = l + w * (0.2f + 0.2f * static_cast<float>(k)), dy = t + h * 0.14f;
    const float s = w * 0.05f;
    flag.push_back({{dx, dy - s}, {dx + s, dy}, {dx, dy + s}, {dx - s, dy}});
  }
  for (int k = 0; k < 5; ++k) {
    const float dx = l + w * (0.16f + 0.17f * static_cast<float>(k)), dy = t + h * 0.8f;
    const float s = w * 0.045f;
    flag.push_back({{dx - s, dy - s}, {dx + s, dy - s}, {dx, dy + s}});
  }
  Path shadow, turned;
  for (const Contour& part : flag) {
    shadow.push_back(Turned(part, degrees, pivot, {3, 5}));
    turned.push_back(Turned(part, degrees, pivot));
  }
  c.Fill(shadow, Solid(WithAlpha(kBlack, 0.2f)), true);
  c.Fill(turned, Linear({l, t}, Mix(colour, kWhite, 0.18f), {l, t + h}, colour), true, 0.96f);
}

SurfacePtr PaintBackground() {
  constexpr int W = 720, H = 1280;
  Canvas c(W, H);
  c.Fill(RectC(0, 0, W, H), [](float, float y) {
    const float t = y / H;
    const Col top = Rgb(104, 0, 72), mid = Rgb(206, 28, 96), bottom = Rgb(255, 142, 28);
    return t < 0.55f ? Mix(top, mid, t / 0.55f) : Mix(mid, bottom, (t - 0.55f) / 0.45f);
  });
  // A warm glow behind where the sun turns, and faint rays from it.
  const Pt glow{W / 2.f, 207};
  // (Both fade out completely at their radius, so nothing is painted beyond it.)
  c.Fill(RectC(glow.x - 420, glow.y - 420, 840, 840),
         Radial(glow, 420, Rgb(255, 200, 90, 0.45f), Rgb(255, 200, 90, 0)));
  for (int k = 0; k < 18; ++k) {
    const float a0 = (static_cast<float>(k) + 0.25f) * std::numbers::pi_v<float> / 9;
    const float a1 = a0 + std::numbers::pi_v<float> / 28;
    const float r = 1100;
    c.Fill(Contour{glow, {glow.x + std::cos(a0) * r, glow.y + std::sin(a0) * r},
                   {glow.x + std::cos(a1) * r, glow.y + std::sin(a1) * r}},
           Radial(glow, 1100, Rgb(255, 230, 160, 0.1f), Rgb(255, 230, 160, 0)));
  }
  // A band of little diamonds near the bottom, like an embroidered hem.
  for (int k = 0; k <= 18; ++k) {
    const float x = static_cast<float>(k) * 40;
    const float y = H - 40;
    const Col col = kFlagColours[static_cast<std::size_t>(k) % kFlagColours.size()];
    c.Fill(Contour{{x, y - 11}, {x + 11, y}, {x, y + 11}, {x - 11, y}}, Mix(col, kWhite, 0.25f));
    c.Fill(CircleC(x + 20, y, 3), Rgb(255, 246, 228, 0.8f));
  }

  // The string of papel picado across the top, sagging in the middle.
  auto stringY = [](float x) {
    const float u = (x - W / 2.f) / (W / 2.f);
    return 14 + 34 * (1 - u * u);
  };
  std::vector<Pt> line;
  for (int x = -10; x <= W + 10; x += 8) line.push_back({static_cast<float>(x), stringY(static_cast<float>(x))});
  c.Fill(Stroke(line, 3), Solid(Rgb(250, 240, 220, 0.9f)));
  constexpr int kFlags = 8;
  const float fw = 76, fh = 104;
  for (int k = 0; k < kFlags; ++k) {
    const float x = (static_cast<float>(k) + 0.5f) * W / kFlags;
    const float slope = (stringY(x + 1) - stringY(x - 1)) / 2;
    const float degrees = std::atan(slope) * 180.f / std::numbers::pi_v<float>;
    PaintFlag(c, x, stringY(x) - 2, fw, fh, degrees, kFlagColours[static_cast<std::size_t>(k)], k);
  }
  return c.ToSurface();
}

SurfacePtr PaintSun() {
  constexpr float S = 512, C = S / 2;
  Canvas c(512, 512);
  // Rays: long and short in turn, each a thin triangle with a soft two-tone fill.
  for (int k = 0; k < 24; ++k) {
    const bool longRay = k % 2 == 0;
    const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 12;
    const float half = std::numbers::pi_v<float> / (longRay ? 22.f : 28.f);
    const float tip = longRay ? 250.f : 208.f, base = 140;
    const Contour ray{{C + std::cos(a - half) * base, C + std::sin(a - half) * base},
                      {C + std::cos(a) * tip, C + std::sin(a) * tip},
                      {C + std::cos(a + half) * base, C + std::sin(a + half) * base}};
    c.Fill(ray, Radial({C, C}, tip, longRay ? Rgb(255, 150, 0) : Rgb(255, 204, 40),
                       longRay ? Rgb(240, 96, 0) : Rgb(255, 168, 20)));
  }
  c.Fill(CircleC(C, C, 156), Rgb(240, 110, 0));
  c.Fill(CircleC(C, C, 148), Radial({C - 40, C - 50}, 210, Rgb(255, 240, 130), Rgb(255, 176, 20)));
  // A ring of small triangles and a flower in the middle.
  Path ring{CircleC(C, C, 122), CircleC(C, C, 112)};
  c.Fill(ring, Solid(Rgb(235, 110, 10)), true);
  for (int k = 0; k < 16; ++k) {
    const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 8;
    const float r0 = 100, r1 = 82, half = 0.12f;
    c.Fill(Contour{{C + std::cos(a - half) * r0, C + std::sin(a - half) * r0},
                   {C + std::cos(a) * r1, C + std::sin(a) * r1},
                   {C + std::cos(a + half) * r0, C + std::sin(a + half) * r0}},
           Rgb(240, 120, 10));
  }
  for (int k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 4;
    c.Fill(EllipseC(C + std::cos(a) * 40, C + std::sin(a) * 40, 30, 13, a * 180.f / std::numbers::pi_v<float>),
           Rgb(255, 130, 20, 0.9f));
  }
  c.Fill(CircleC(C, C, 24), Rgb(228, 0, 124));
  c.Fill(CircleC(C - 6, C - 7, 8), Rgb(255, 255, 255, 0.5f));
  return c.ToSurface();
}

SurfacePtr PaintBean() {
  Canvas c(128, 96);
  c.Fill(EllipseC(66, 54, 54, 34, -14), WithAlpha(kBlack, 0.28f));
  c.Fill(EllipseC(62, 47, 54, 34, -14), Radial({50, 36}, 70, Rgb(168, 96, 52), Rgb(84, 40, 18)));
  // The hilum: the pale mark on the bean's side.
  c.Fill(EllipseC(66, 58, 14, 4.5f, -14), Rgb(236, 214, 180));
  c.Fill(EllipseC(66, 58, 8, 2, -14), Rgb(120, 70, 40));
  // The highlight.
  c.Fill(EllipseC(44, 32, 18, 8, -24), Rgb(255, 255, 255, 0.45f));
  c.Fill(EllipseC(40, 30, 7, 3, -24), Rgb(255, 255, 255, 0.6f));
  return c.ToSurface();
}

// A rounded button with a glossy top and an icon on its left: a play arrow or a tick.
SurfacePtr PaintRoomButton(Col light, Col dark, bool tick) {
  constexpr float W = 600, H = 180;
  Canvas c(600, 192);
  c.Fill(RoundRectC(0, 10, W, H, H / 2), WithAlpha(kBlack, 0.28f));
  c.Fill(RoundRectC(0, 0, W, H, H / 2), Mix(dark, kBlack, 0.35f));
  c.Fill(RoundRectC(5, 5, W - 10, H - 10, H / 2 - 5), Linear({0, 0}, light, {0, H}, dark));
  c.Fill(RoundRectC(22, 10, W - 44, H * 0.42f, H * 0.21f), Linear({0, 10}, Rgb(255, 255, 255, 0.45f), {0, 10 + H * 0.42f}, Rgb(255, 255, 255, 0.08f)));
  const float ix = 78, iy = H / 2, r = 42;
  c.Fill(CircleC(ix, iy + 3, r), WithAlpha(kBlack, 0.2f));
  c.Fill(CircleC(ix, iy, r), Rgb(255, 255, 255, 0.95f));
  if (tick) {
    c.Fill(Stroke({{ix - 20, iy + 2}, {ix - 6, iy + 17}, {ix + 21, iy - 15}}, 11), Solid(dark));
  } else {
    c.Fill(Contour{{ix - 13, iy - 22}, {ix + 24, iy}, {ix - 13, iy + 22}}, dark);
  }
  return c.ToSurface();
}

// Marigold studs round a frame of w x h: `step` apart and `inset` in from each edge, the side
// rows starting at `firstY`.
void Studs(Canvas& c, float w, float h, float step, float inset, float radius, float firstY) {
  for (float x = step; x <= w - step; x += step) {
    c.Fill(CircleC(x, inset, radius), kMarigold);
    c.Fill(CircleC(x, h - inset, radius), kMarigold);
  }
  for (float y = firstY; y <= h - step; y += step) {
    c.Fill(CircleC(inset, y, radius), kMarigold);
    c.Fill(CircleC(w - inset, y, radius), kMarigold);
  }
}

SurfacePtr PaintBoardBackground() {
  constexpr float W = 600, H = 960;
  Canvas c(600, 960);
  c.Fill(RoundRectC(0, 0, W, H, 34), Linear({0, 0}, Rgb(214, 24, 84), {0, H}, Rgb(150, 8, 62)));
  Studs(c, W, H, 30, 12, 4, 42);
  c.Fill(RoundRectC(24, 24, W - 48, H - 48, 20), Rgb(255, 236, 208));
  return c.ToSurface();
}

SurfacePtr PaintBadge(bool ready) {
  Canvas c(128, 128);
  const Col base = ready ? Rgb(40, 170, 80) : Rgb(245, 160, 20);
  c.Fill(CircleC(64, 67, 58), WithAlpha(kBlack, 0.22f));
  c.Fill(CircleC(64, 63, 58), Radial({48, 44}, 80, Mix(base, kWhite, 0.3f), base));
  if (ready) {
    c.Fill(Stroke({{36, 64}, {56, 84}, {92, 44}}, 13), Solid(kWhite));
  } else {
    c.Fill(Path{CircleC(64, 63, 38), CircleC(64, 63, 30)}, Solid(kWhite), true);
    c.Fill(Stroke({{64, 63}, {64, 40}}, 8), Solid(kWhite));
    c.Fill(Stroke({{64, 63}, {80, 72}}, 8), Solid(kWhite));
  }
  return c.ToSurface();
}


// ---------------------------------------------------------------------------------------------
// Cards and boards.

// Pictures drawn with vector art instead of an emoji, by card name.
bool IsHarp(const std::string& name) {
  std::string lower;
  for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower == "el arpa" || lower == "arpa";
}

// What a card takes from the fonts. SDL_ttf is not safe to use from several threads, so this
// is gathered first, one card after another; the painting can then run in parallel.
struct CardPieces {
  Canvas glyph{0, 0};    // the emoji, premultiplied as the font gives it; empty if none
  Canvas number{0, 0};
  Canvas name{0, 0};
  Canvas initial{0, 0};  // for the medallion, when there is no emoji
};

CardPieces GatherCardPieces(const scene::CatalogueData::CardInfo& info, TTF_Font* emojiFont,
                            TTF_Font* bold) {
  CardPieces p;
  const std::uint32_t cp = info.emoji ? FirstCodePoint(*info.emoji) : 0;
  // A glyph the font lacks renders blank without an error, so ask first.
  if (cp != 0 && emojiFont != nullptr && TTF_GlyphIsProvided32(emojiFont, cp)) {
    SurfacePtr glyph(TTF_RenderGlyph32_Blended(emojiFont, cp, SDL_Color{255, 255, 255, 255}));
    // The colour bitmaps come out premultiplied; they are read as such and divided out at the end.
    p.glyph = Canvas::FromSurface(glyph.get(), true);
  }
  if (bold != nullptr) {
    TTF_SetFontSize(bold, 26);
    p.number = TextCanvas(bold, std::to_string(info.number), kInk);
    p.name = FittedText(bold, info.name, 30, 16, Art::kCardWidth - 28, kInk);
    p.initial = FittedText(bold, InitialOf(info.name), 58, 58, 80, kInk);
  }
  return p;
}

// A printed card: cream stock, a thin dark border, the picture on a soft colour inside a ruled
// frame, the number in the top corner and the name below. Sets *drawn when the picture had to be
// drawn as vector art (no emoji, or the font lacks it).
SurfacePtr PaintCard(const scene::CatalogueData::CardInfo& info, const CardPieces& pieces,
                     bool* drawn) {
  constexpr float W = Art::kCardWidth, H = Art::kCardHeight;
  Canvas c(Art::kCardWidth, Art::kCardHeight);
  c.Fill(RoundRectC(0, 0, W, H, 16), kInk);
  c.Fill(RoundRectC(3, 3, W - 6, H - 6, 13), kCream);
  const float fx = 14, fy = 14, fw = W - 28, fh = 318;
  c.Fill(RectC(fx, fy, fw, fh), kInk);
  const Col pastel = PastelFor(info.number);
  c.Fill(RectC(fx + 2, fy + 2, fw - 4, fh - 4),
         Radial({W / 2, 170}, 190, Mix(pastel, kWhite, 0.6f), pastel));
  const float pcx = W / 2, pcy = fy + fh / 2 + 8;

  bool pictured = false;
  const Canvas& e = pieces.glyph;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (e.width() > 0 && e.Bounds(&x0, &y0, &x1, &y1)) {
    const float scale = std::min(196.f / static_cast<float>(e.width()),
                                 196.f / static_cast<float>(e.height()));
    const float ew = static_cast<float>(e.width()) * scale, eh = static_cast<float>(e.height()) * scale;
    // Centre on the ink, not on the glyph box, which has room for the pen's advance.
    const float inkCx = (static_cast<float>(x0 + x1 + 1) / 2) * scale;
    const float inkCy = (static_cast<float>(y0 + y1 + 1) / 2) * scale;
    const float ex = std::round(pcx - inkCx), ey = std::round(pcy - inkCy);
    c.Draw(e.Silhouette(WithAlpha(kInk, 0.22f)), ex + 5, ey + 6, ew, eh);
    c.Draw(e, ex, ey, ew, eh);
    pictured = true;
  }
  if (!pictured) {
    if (IsHarp(info.name)) {
      PaintHarp(c, pcx - 100, pcy - 140);
    } else {
      PaintMedallion(c, pcx, pcy, pastel, pieces.initial);
    }
  }
  *drawn = !pictured;

  if (pieces.number.width() > 0) {
    const Canvas& n = pieces.number;
    const float nw = static_cast<float>(n.width()), nh = static_cast<float>(n.height());
    c.Fill(RoundRectC(fx + 6, fy + 6, nw + 14, nh + 2, 9), WithAlpha(kCream, 0.9f));
    c.Fill(Path{RoundRectC(fx + 6, fy + 6, nw + 14, nh + 2, 9),
                RoundRectC(fx + 7.5f, fy + 7.5f, nw + 11, nh - 1, 7.5f)},
           Solid(WithAlpha(kInk, 0.6f)), true);
    c.Draw(n, fx + 13, fy + 7, nw, nh);
  }
  DrawCentred(c, pieces.name, W / 2, (fy + fh + H - 6) / 2);
  return c.ToSurface();
}

// Runs job(0) .. job(n-1) on a few threads (or on this one if threads cannot be had).
void ParallelFor(std::size_t n, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next++; i < n; i = next++) job(i);
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  try {
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  } catch (const std::exception&) {
    // Fewer helpers, or none: the rest is done here.
  }
  work();
  for (std::thread& t : pool) t.join();
}

}  // namespace

SurfacePtr Art::PaintBoard(int id) {
  // Sixteen cards in four rows, in a rosa frame studded with marigold.
  constexpr int kCell = 150, kCellH = 240, kGap = 6, kFrame = 16;
  constexpr int W = kFrame * 2 + kCell * 4 + kGap * 3, H = kFrame * 2 + kCellH * 4 + kGap * 3;
  Canvas c(W, H);
  c.Fill(RoundRectC(0, 0, W, H, 26), Linear({0, 0}, Rgb(238, 60, 130), {0, H}, Rgb(196, 16, 64)));
  Studs(c, static_cast<float>(W), static_cast<float>(H), 24, 6, 2.5f, 24);
  c.Fill(RoundRectC(kFrame - 4, kFrame - 4, W - 2 * kFrame + 8, H - 2 * kFrame + 8, 10), Rgb(110, 0, 44));
  const std::vector<int>& ids = catalogue_->boards[static_cast<std::size_t>(id)];
  for (std::size_t cell = 0; cell < 16; ++cell) {
    const float x = kFrame + static_cast<float>((cell % 4) * (kCell + kGap));
    const float y = kFrame + static_cast<float>((cell / 4) * (kCellH + kGap));
    const SDL_Surface* card = nullptr;
    if (cell < ids.size()) {
      if (auto it = entries_.find("card:" + std::to_string(ids[cell])); it != entries_.end()) {
        card = it->second.levels[0].get();
      }
    }
    if (card == nullptr) {
      c.Fill(RoundRectC(x, y, kCell, kCellH, 10), Rgb(255, 236, 208, 0.5f));
      continue;
    }
    const Canvas art = Canvas::FromSurface(const_cast<SDL_Surface*>(card), false);
    c.Draw(art, x, y, kCell, kCellH);
  }
  return c.ToSurface();
}

// ---------------------------------------------------------------------------------------------

SurfacePtr MakeRoundedRectSurface(int width, int height, float radius) {
  Canvas c(std::max(width, 1), std::max(height, 1));
  c.Fill(RoundRectC(0, 0, static_cast<float>(width), static_cast<float>(height), radius), kWhite);
  return c.ToSurface();
}

std::uint32_t FirstCodePoint(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(utf8[0]);
  auto cont = [&](std::size_t i) -> int {
    if (i >= utf8.size()) return -1;
    const auto b = static_cast<unsigned char>(utf8[i]);
    return (b & 0xC0) == 0x80 ? (b & 0x3F) : -1;
  };
  if (b0 < 0x80) return b0;
  int n = 0;
  std::uint32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    n = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 3;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i <= n; ++i) {
    const int c = cont(static_cast<std::size_t>(i));
    if (c < 0) return 0;
    cp = (cp << 6) | static_cast<std::uint32_t>(c);
  }
  return cp;
}

struct Art::OpenFonts {
  FontPtr emoji;
  FontPtr bold;
};

namespace {

// The menu's pictures by key, each painted the first time it is asked for.
SurfacePtr PaintMenuArt(const std::string& key) {
  if (key == "ui:background") return PaintBackground();
  if (key == "ui:sun") return PaintSun();
  if (key == "ui:bean") return PaintBean();
  if (key == "ui:host_button") return PaintRoomButton(Rgb(110, 214, 96), Rgb(24, 140, 52), false);
  if (key == "ui:client_button") return PaintRoomButton(Rgb(100, 176, 255), Rgb(26, 90, 206), true);
  if (key == "ui:boardBackground") return PaintBoardBackground();
  if (key == "ui:ready") return PaintBadge(true);
  if (key == "ui:waiting") return PaintBadge(false);
  return nullptr;
}

constexpr const char* kMenuArt[] = {"ui:background", "ui:sun",           "ui:bean",
                                    "ui:host_button", "ui:client_button", "ui:boardBackground",
                                    "ui:ready",       "ui:waiting"};

// The catalogue position named by "card:N" or "board:N" (below `count`), or -1.
int NumberAfter(const std::string& key, std::string_view prefix, std::size_t count) {
  if (key.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string digits = key.substr(prefix.size());
  if (digits.empty() || digits.size() > 6 ||
      !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    return -1;
  }
  const int id = std::stoi(digits);
  return static_cast<std::size_t>(id) < count ? id : -1;
}

}  // namespace

Art::Art(SDL_Renderer* renderer, const scene::CatalogueData* catalogue, FontFiles fonts)
    : renderer_(renderer), catalogue_(catalogue), fonts_(std::move(fonts)),
      fonts_open_(std::make_unique<OpenFonts>()) {
  if (TTF_Init() == 0) {
    ttfReady_ = true;
  } else {
    platform::log::Line(std::string("art: font library unavailable: ") + TTF_GetError());
  }
  const std::size_t cards = catalogue_ != nullptr ? catalogue_->cards.size() : 0;
  if (ttfReady_ && cards > 0) {
    // The colour emoji font has one bitmap size; asking for it gives the sharpest pictures.
    fonts_open_->emoji = OpenFont(fonts_.emoji, 109, "emoji");
    fonts_open_->bold = OpenFont(fonts_.bold, 30, "card text");
  }
  emojiFontLoaded_ = fonts_open_->emoji != nullptr;
  textFontLoaded_ = fonts_open_->bold != nullptr;

  // Which cards get drawn art is known from the font alone, before anything is painted.
  for (std::size_t i = 0; i < cards; ++i) {
    const auto& info = catalogue_->cards[i];
    const std::uint32_t cp = info.emoji ? FirstCodePoint(*info.emoji) : 0;
    if (cp == 0 || !emojiFontLoaded_ || !TTF_GlyphIsProvided32(fonts_open_->emoji.get(), cp)) {
      drawnCards_.push_back(static_cast<int>(i));
    }
  }

  // Start-up paints only what the first screen shows, side by side; the rest is painted the
  // first time it is needed, or a piece at a time by WarmUp() while the game is idle.
  const std::string first[] = {"ui:background", "ui:sun"};
  SurfacePtr painted[2];
  ParallelFor(2, [&](std::size_t j) {
    try {
      painted[j] = PaintMenuArt(first[j]);
    } catch (const std::exception&) {
      painted[j].reset();  // reported by Store below
    }
  });
  for (std::size_t j = 0; j < 2; ++j) Store(first[j], std::move(painted[j]));
  for (const char* key : kMenuArt) {
    if (entries_.count(key) == 0) pending_.emplace_back(key);
  }
  for (std::size_t i = 0; i < cards; ++i) pending_.push_back("card:" + std::to_string(i));
  std::reverse(pending_.begin(), pending_.end());  // taken from the back: menu art first
}

Art::~Art() {
  entries_.clear();
  fonts_open_.reset();
  if (ttfReady_) TTF_Quit();
}

bool Art::WarmUp() {
  while (!pending_.empty()) {
    const std::string key = std::move(pending_.back());
    pending_.pop_back();
    if (entries_.count(key) == 0) {
      Find(key);
      break;
    }
  }
  return !pending_.empty();
}

Art::Entry* Art::Find(const std::string& key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) return &it->second;
  if (key.compare(0, 3, "ui:") == 0) {
    SurfacePtr art = PaintMenuArt(key);
    return art ? Store(key, std::move(art)) : nullptr;
  }
  if (catalogue_ == nullptr) return nullptr;
  if (const int card = NumberAfter(key, "card:", catalogue_->cards.size()); card >= 0) {
    const auto& info = catalogue_->cards[static_cast<std::size_t>(card)];
    const CardPieces pieces =
        GatherCardPieces(info, fonts_open_->emoji.get(), fonts_open_->bold.get());
    bool drawn = false;
    SurfacePtr art = PaintCard(info, pieces, &drawn);
    if (drawn && std::find(drawnCards_.begin(), drawnCards_.end(), card) == drawnCards_.end()) {
      drawnCards_.insert(std::upper_bound(drawnCards_.begin(), drawnCards_.end(), card), card);
    }
    return Store(key, std::move(art));
  }
  // A board is composed from its cards the first time it is asked for.
  if (const int board = NumberAfter(key, "board:", catalogue_->boards.size()); board >= 0) {
    for (int id : catalogue_->boards[static_cast<std::size_t>(board)]) {
      Find("card:" + std::to_string(id));
    }
    return Store(key, PaintBoard(board));
  }
  return nullptr;
}

Art::Entry* Art::Store(const std::string& key, SurfacePtr surface) {
  if (!surface) {
    platform::log::Line("art: could not paint " + key + ": " + SDL_GetError());
    return nullptr;
  }
  Entry& e = entries_[key];
  e = Entry{};
  e.levels.push_back(std::move(surface));
  e.textures.resize(1);
  e.greys.resize(1);
  return &e;
}

namespace {

// Half the size in each direction, averaging in premultiplied form so soft edges stay clean.
SurfacePtr Halved(SDL_Surface* s) {
  const Canvas src = Canvas::FromSurface(s, false);
  Canvas half(std::max(1, src.width() / 2), std::max(1, src.height() / 2));
  half.Draw(src, 0, 0, static_cast<float>(half.width()), static_cast<float>(half.height()));
  return half.ToSurface();
}

// Flattened grey, keeping the alpha: the look of a widget that cannot be used.
SurfacePtr Greyed(SDL_Surface* src) {
  SurfacePtr grey(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
  if (!grey) return grey;
  SDL_LockSurface(grey.get());
  for (int y = 0; y < grey->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(grey->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * grey->pitch);
    for (int x = 0; x < grey->w; ++x) {
      const Uint32 p = row[x];
      const float l = 0.299f * static_cast<float>((p >> 16) & 0xFF) +
                      0.587f * static_cast<float>((p >> 8) & 0xFF) +
                      0.114f * static_cast<float>(p & 0xFF);
      const auto v = static_cast<Uint32>(std::lround(l * 0.45f + 150.f * 0.55f));
      row[x] = (p & 0xFF000000u) | (v << 16) | (v << 8) | v;
    }
  }
  SDL_UnlockSurface(grey.get());
  return grey;
}

}  // namespace

SDL_Texture* Art::LevelTexture(const std::string& key, Entry& e, std::size_t level, bool grey) {
  std::vector<TexturePtr>& slot = grey ? e.greys : e.textures;
  if (slot[level] || renderer_ == nullptr) return slot[level].get();
  SurfacePtr greyed;
  SDL_Surface* src = e.levels[level].get();
  if (grey) {
    greyed = Greyed(src);
    src = greyed.get();
  }
  if (src != nullptr) slot[level].reset(SDL_CreateTextureFromSurface(renderer_, src));
  if (!slot[level]) {
    platform::log::Line("art: no texture for " + key + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(slot[level].get(), SDL_BLENDMODE_BLEND);
  // Smooth when scaled, whatever the scale-quality hint was when the renderer was made.
  SDL_SetTextureScaleMode(slot[level].get(), SDL_ScaleModeLinear);
  return slot[level].get();
}

SDL_Texture* Art::Texture(const std::string& key) {
  Entry* e = Find(key);
  return e == nullptr ? nullptr : LevelTexture(key, *e, 0, false);
}

SDL_Texture* Art::GreyTexture(const std::string& key) {
  Entry* e = Find(key);
  return e == nullptr ? nullptr : LevelTexture(key, *e, 0, true);
}

SDL_Texture* Art::Texture(const std::string& key, int width, int height, bool grey) {
  Entry* e = Find(key);
  if (e == nullptr) return nullptr;
  std::size_t level = 0;
  for (;;) {
    const SDL_Surface* s = e->levels[level].get();
    // Step down while the next level would still cover the wanted size.
    if (s->w / 2 < std::max(width, 1) || s->h / 2 < std::max(height, 1) || s->w < 8 || s->h < 8) break;
    if (level + 1 == e->levels.size()) {
      SurfacePtr next = Halved(e->levels[level].get());
      if (!next) break;
      e->levels.push_back(std::move(next));
      e->textures.emplace_back();
      e->greys.emplace_back();
    }
    ++level;
  }
  return LevelTexture(key, *e, level, grey);
}

const SDL_Surface* Art::Surface(const std::string& key) {
  Entry* e = Find(key);
  return e == nullptr ? nullptr : e->levels[0].get();
}

void Art::ReloadTextures() {
  for (auto& [key, e] : entries_) {
    for (auto& t : e.textures) t.reset();
    for (auto& t : e.greys) t.reset();
  }
}

}  // namespace frontend
