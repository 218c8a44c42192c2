/*
 * Supplies pictures by string key: "ui:NAME" comes from an SVG file, while "card:N" and "board:N"
 * are painted from the catalogue. Find is the way in for every lookup; it returns the cached
 * entry, or creates it, or records the key as missing. From an entry, Picture gives the pixels at
 * natural size and MakeTexture uploads them, plain or greyed, into a slot that keeps the result.
 * Other sizes are made on request and held in a short list per entry. RenderAhead draws SVG
 * pictures on another thread without touching this cache, and Adopt later hands them to it.
 */
#include "frontend/Art.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/log.h"
#include "platform/utf8.h"
#include "scene/CatalogueFile.h"

namespace frontend {

namespace {

// ---------------------------------------------------------------------------------------------
// Pixels. Every surface here is ARGB8888; pictures are kept in straight alpha, and resampling
// is done in premultiplied form so that soft edges keep their colour.

struct Rgb {
  int r = 0, g = 0, b = 0;
};

constexpr Rgb kInk{52, 28, 20};
constexpr Rgb kWhite{255, 255, 255};

Rgb Mix(Rgb x, Rgb y, float t) {
  auto m = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return Rgb{m(x.r, y.r), m(x.g, y.g), m(x.b, y.b)};
}

std::string Hex(Rgb c) {
  // Eight bytes hold the hash sign, six digits and the terminator; the masks below keep each
  // channel to two digits.
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
  return out;
}

// Sizes below 1 are raised to 1. The result can still be null when SDL cannot allocate it, so
// callers check.
SurfacePtr NewSurface(int w, int h) {
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32,
                                                   SDL_PIXELFORMAT_ARGB8888));
}

// Makes a new surface even when the format already matches. Resampled, Silhouette and Greyed rely
// on this: they change the copy in place and leave the source as it was.
SurfacePtr Argb(const SDL_Surface* s) {
  if (s == nullptr) return nullptr;
  return SurfacePtr(
      SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(s), SDL_PIXELFORMAT_ARGB8888, 0));
}

// Takes a surface over, converted to ARGB8888 if it is not already.
SurfacePtr Argb(SurfacePtr s) {
  if (!s || s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  return Argb(s.get());
}

// Calls f(pixel&) for every pixel of an ARGB8888 surface.
template <class F>
void EachPixel(SDL_Surface* s, F f) {
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    // Rows are stepped by pitch and not by width, since SDL may pad the end of a row.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) f(row[x]);
  }
  SDL_UnlockSurface(s);
}

void Premultiply(SDL_Surface* s) {
  EachPixel(s, [](Uint32& p) {
    const Uint32 a = p >> 24;
    // Adding 127 rounds to nearest: a channel of 200 at alpha 128 gives 25727 / 255 = 100.
    auto ch = [a](Uint32 v) { return (v * a + 127) / 255; };
    p = (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
  });
}

void Unpremultiply(SDL_Surface* s) {
  EachPixel(s, [](Uint32& p) {
    const Uint32 a = p >> 24;
    // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
    // division by zero.
    if (a == 0) {
      p = 0;
      return;
    }
    // Rounding during resampling can leave a channel slightly above its alpha, so the quotient is
    // capped at 255. The round trip is not exact: 100 at alpha 128 comes back as 199, not 200.
    auto ch = [a](Uint32 v) { return std::min<Uint32>(255, (v * 255 + a / 2) / a); };
    p = (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
  });
}

// Premultiplied pixels resampled to w x h: halved (each pixel the mean of four) while that
// still covers the size, then bilinear, so a picture shrunk a lot does not shimmer.
SurfacePtr ResampledPremultiplied(const SDL_Surface* src, int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  SurfacePtr cur = Argb(src);
  // Both sides must still cover the target after halving. Going from 1000x1000 to 200x200 passes
  // through 500 and 250, stops because 125 would be too small, and leaves the last step to the
  // stretch below. If a halving fails, the loop ends with the last good surface.
  while (cur && cur->w / 2 >= w && cur->h / 2 >= h) {
    SurfacePtr half = NewSurface(cur->w / 2, cur->h / 2);
    if (!half || SDL_SoftStretchLinear(cur.get(), nullptr, half.get(), nullptr) != 0) break;
    cur = std::move(half);
  }
  if (!cur || (cur->w == w && cur->h == h)) return cur;
  SurfacePtr out = NewSurface(w, h);
  if (!out || SDL_SoftStretchLinear(cur.get(), nullptr, out.get(), nullptr) != 0) return nullptr;
  return out;
}

// A straight-alpha picture resampled to w x h.
SurfacePtr Resampled(const SDL_Surface* src, int w, int h) {
  // The work is done on a premultiplied copy, so the caller's picture, often a cached one, keeps
  // its straight alpha.
  SurfacePtr pre = Argb(src);
  if (!pre) return nullptr;
  Premultiply(pre.get());
  SurfacePtr out = ResampledPremultiplied(pre.get(), w, h);
  if (out) Unpremultiply(out.get());
  return out;
}

// Draws src over dst with its top-left corner at (x, y).
void BlitAt(const SDL_Surface* src, SDL_Surface* dst, int x, int y) {
  // Null on either side draws nothing, which lets the painters pass on a text or shape that could
  // not be made without checking it first.
  if (src == nullptr || dst == nullptr) return;
  auto* s = const_cast<SDL_Surface*>(src);
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  // SDL writes the clipped rectangle back into the one it is given, so it gets a local.
  SDL_Rect at{x, y, src->w, src->h};
  SDL_BlitSurface(s, nullptr, dst, &at);
}

// The same shape in one flat colour (a drop shadow).
SurfacePtr Silhouette(const SDL_Surface* src, Rgb c, float alpha) {
  SurfacePtr out = Argb(src);
  if (!out) return out;
  const Uint32 rgb = (static_cast<Uint32>(c.r) << 16) | (static_cast<Uint32>(c.g) << 8) |
                     static_cast<Uint32>(c.b);
  EachPixel(out.get(), [&](Uint32& p) {
    // Scales the shape's own alpha, so soft edges stay soft: a solid pixel at 0.22 becomes 56, and
    // a transparent one stays transparent.
    const auto a = static_cast<Uint32>(std::lround(static_cast<float>(p >> 24) * alpha));
    p = (a << 24) | rgb;
  });
  return out;
}

// The box of pixels that are not (nearly) transparent; false when there are none.
bool InkBounds(SDL_Surface* s, SDL_Rect* box) {
  // The corners start inside out, so the first inked pixel sets all four. With no ink x1 stays -1,
  // the function returns false and the box must not be used.
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] >> 24) > 5) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  SDL_UnlockSurface(s);
  *box = SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return x1 >= 0;
}

// Flattened grey, keeping the alpha: the look of a widget that cannot be used.
SurfacePtr Greyed(const SDL_Surface* src) {
  SurfacePtr grey = Argb(src);
  if (!grey) return grey;
  EachPixel(grey.get(), [](Uint32& p) {
    const float l = 0.299f * static_cast<float>((p >> 16) & 0xFF) +
                    0.587f * static_cast<float>((p >> 8) & 0xFF) +
                    0.114f * static_cast<float>(p & 0xFF);
    // Pulls the brightness towards 150, keeping 45% of it. Black ends near 83 and white near 197,
    // so contrast drops but shapes stay readable.
    const auto v = static_cast<Uint32>(std::lround(l * 0.45f + 150.f * 0.55f));
    p = (p & 0xFF000000u) | (v << 16) | (v << 8) | v;
  });
  return grey;
}

// ---------------------------------------------------------------------------------------------
// SVG.

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, the same as an empty file; callers
  // treat both as no picture.
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The picture's own size, from the width and height of its <svg> element.
bool SvgSize(const std::string& svg, int* w, int* h) {
  const std::size_t root = svg.find("<svg");
  if (root == std::string::npos) return false;
  const std::size_t end = svg.find('>', root);
  // The search is limited to the opening tag, so the width of a shape inside the drawing is not
  // taken for the picture's.
  const std::string_view head(svg.data() + root, (end == std::string::npos ? svg.size() : end) - root);
  auto number = [&](std::string_view attr, int* out) {
    // The attribute text starts with a space, which keeps an attribute such as stroke-width from
    // matching. It also means that the size must be written with a space before it and double
    // quotes.
    const std::size_t at = head.find(attr);
    if (at == std::string_view::npos) return false;
    const std::string digits(head.substr(at + attr.size(), 12));
    char* stop = nullptr;
    const double v = std::strtod(digits.c_str(), &stop);
    // Parsing stops at the first character that is not part of a number, so "64px" gives 64.
    // Writing the range test as !(v >= 1) rejects NaN as well as sizes below 1.
    if (stop == digits.c_str() || !(v >= 1) || v > 16384) return false;
    *out = static_cast<int>(std::lround(v));
    return true;
  };
  return number(" width=\"", w) && number(" height=\"", h);
}

// Replaces each {{name}} in an SVG part by its value.
std::string Filled(std::string svg, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string token = "{{" + name + "}}";
    for (std::size_t at = svg.find(token); at != std::string::npos; at = svg.find(token, at)) {
      svg.replace(at, token.size(), value);
      // Continues after the inserted text, so a value that itself contained the token could not
      // make the loop endless.
      at += value.size();
    }
  }
  return svg;
}

// ---------------------------------------------------------------------------------------------
// Cards.

struct FontCloser {
  // Closing a font needs the font library still running, which is why ~Art drops the fonts before
  // TTF_Quit.
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

// A missing font is logged and gives null, not an error: the cards are then painted without the
// parts that need it.
FontPtr OpenFont(const std::string& path, int size, const char* what) {
  FontPtr f(TTF_OpenFont(path.c_str(), size));
  if (!f) {
    platform::log::Line(std::string("art: no ") + what + " font at " + path + " (" +
                        TTF_GetError() + "); drawing without it");
  }
  return f;
}

// A line of text in the card's ink (null when there is no font), at the largest size from
// `size` down to `minSize` that fits maxWidth.
SurfacePtr CardText(TTF_Font* font, const std::string& text, int size, int minSize, int maxWidth) {
  // The font object is shared and keeps the size last set on it, so the size is set again on each
  // call and nothing is restored afterwards.
  if (font == nullptr || text.empty()) return nullptr;
  for (int s = size; s >= minSize; --s) {
    TTF_SetFontSize(font, s);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return nullptr;
    // At minSize the text is accepted even if it is wider than maxWidth, so a very long name is
    // drawn too wide and not dropped.
    if (w <= maxWidth || s == minSize) break;
  }
  const SDL_Color ink{static_cast<Uint8>(kInk.r), static_cast<Uint8>(kInk.g),
                      static_cast<Uint8>(kInk.b), 255};
  return Argb(SurfacePtr(TTF_RenderUTF8_Blended(font, text.c_str(), ink)));
}

void BlitCentred(const SDL_Surface* src, SDL_Surface* dst, float cx, float cy) {
  // BlitAt also accepts null, but the size is read here first, so the test is needed before that.
  if (src == nullptr) return;
  BlitAt(src, dst, static_cast<int>(std::lround(cx - static_cast<float>(src->w) / 2)),
         static_cast<int>(std::lround(cy - static_cast<float>(src->h) / 2)));
}

// A soft background colour per card number, going round the colour wheel.
Rgb PastelFor(int number) {
  // The step of 137.508 degrees puts neighbouring numbers far apart on the wheel. Card 1 has hue
  // 2.29 in sixths of the wheel, which picks case 2 with x = 74, so {0, 255, 74}; mixing in 72%
  // white gives {184, 255, 204}.
  const float hue = std::fmod(static_cast<float>(number) * 137.508f, 360.f) / 60.f;
  const auto x = static_cast<int>(std::lround(255 * (1 - std::fabs(std::fmod(hue, 2.f) - 1))));
  Rgb c;
  switch (static_cast<int>(hue)) {
    case 0: c = {255, x, 0}; break;
    case 1: c = {x, 255, 0}; break;
    case 2: c = {0, 255, x}; break;
    case 3: c = {0, x, 255}; break;
    case 4: c = {x, 0, 255}; break;
    default: c = {255, 0, x}; break;
  }
  return Mix(c, kWhite, 0.72f);
}

// Pictures drawn instead of an emoji, by card name.
bool IsHarp(const std::string& name) {
  std::string lower;
  // The cast to unsigned char matters for UTF-8 names: their bytes may be negative as char, which
  // tolower does not accept.
  for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower == "el arpa" || lower == "arpa";
}

// The letter a medallion shows: the first after the article ("El gallo" -> G).
std::string InitialOf(const std::string& name) {
  std::string word = name;
  // A one-word name has no article to skip and is used whole.
  if (const auto space = name.find(' '); space != std::string::npos) word = name.substr(space + 1);
  std::string initial;
  if (!word.empty()) {
    // Takes the whole first character and not its first byte, so an accented letter is not cut in
    // half. Only a one-byte letter is put in upper case; a longer one stays as written.
    initial = word.substr(0, platform::DecodeUtf8(word, 0).size);
    if (initial.size() == 1) initial[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(initial[0])));
  }
  return initial;
}

// The card's layout (see assets/art/parts/card.svg): the picture frame and where things go.
constexpr int kFrameX = 14, kFrameY = 14, kFrameH = 318;
constexpr int kPictureBox = 196;  // the emoji is fitted into a square this big

// The catalogue position named by "card:N" or "board:N" (below `count`), or -1.
int NumberAfter(const std::string& key, std::string_view prefix, std::size_t count) {
  if (key.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string digits = key.substr(prefix.size());
  // Six digits at most keep std::stoi within int, and the digit test shuts out signs and spaces.
  // With 54 entries, "card:12" gives 12 while "card:54" and "card:-1" give -1.
  if (digits.empty() || digits.size() > 6 ||
      !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    return -1;
  }
  const int id = std::stoi(digits);
  return static_cast<std::size_t>(id) < count ? id : -1;
}

// The file name of an SVG sprite "ui:NAME": letters, digits and underscores only, so a key
// can never reach outside the art directory.
std::string SvgName(const std::string& key) {
  // An empty result means that the key is not a usable "ui:" key; Find then goes on to try it as a
  // card or a board.
  if (key.compare(0, 3, "ui:") != 0 || key.size() == 3 || key.size() > 64) return {};
  const std::string name = key.substr(3);
  const bool plain = std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
  });
  return plain ? name : std::string{};
}

// How many sizes one key may hold besides its natural size. Plain and grey versions of the same
// size count separately.
constexpr std::size_t kSizesKept = 4;

}  // namespace

// ---------------------------------------------------------------------------------------------

PictureFit FitPicture(int natW, int natH, float boxW, float boxH, bool preserveAspect,
                      float scale) {
  // Without preserveAspect, or with an unknown natural size, the picture fills the box. Otherwise
  // the tighter side decides: 200x100 in a 100x100 box is laid out as 100x50, and at scale 2 asks
  // for 200x100 pixels.
  PictureFit f{boxW, boxH, 1, 1};
  if (preserveAspect && natW > 0 && natH > 0) {
    const float s = std::min(boxW / static_cast<float>(natW), boxH / static_cast<float>(natH));
    f.w = static_cast<float>(natW) * s;
    f.h = static_cast<float>(natH) * s;
  }
  f.pixelW = std::max(1, static_cast<int>(std::lround(f.w * scale)));
  f.pixelH = std::max(1, static_cast<int>(std::lround(f.h * scale)));
  return f;
}

SurfacePtr RenderSvg(const std::string& svg, int width, int height) {
  // The stream reads straight from the string's memory without copying it, so svg has to stay
  // alive until the load below is done.
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (rw == nullptr) return nullptr;
  // The picture can come back in another size than the one asked for, so callers that need exact
  // dimensions compare them afterwards.
  SurfacePtr raw(IMG_LoadSizedSVG_RW(rw, std::max(width, 0), std::max(height, 0)));
  SDL_RWclose(rw);
  return Argb(std::move(raw));
}

SurfacePtr MakeRoundedRectSurface(int width, int height, float radius) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // The radius cannot exceed half the shorter side: 100x40 with radius 50 is drawn with radius 20,
  // as a pill.
  const float r = std::clamp(radius, 0.f, static_cast<float>(std::min(width, height)) / 2);
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                          std::to_string(width) + "\" height=\"" + std::to_string(height) +
                          "\"><rect width=\"" + std::to_string(width) + "\" height=\"" +
                          std::to_string(height) + "\" rx=\"" + std::to_string(r) +
                          "\" fill=\"#ffffff\"/></svg>";
  SurfacePtr s = RenderSvg(svg, width, height);
  if (s && (s->w != width || s->h != height)) s = Resampled(s.get(), width, height);
  return s;
}

std::uint32_t FirstCodePoint(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const platform::Utf8Char c = platform::DecodeUtf8(utf8, 0);
  // Empty and malformed text both give 0, which the callers read as "no emoji". Of an emoji built
  // from several code points, just the first counts.
  return c.valid ? c.codePoint : 0;
}

// Defined here so that the font library's types stay in this source file. Either pointer may be
// null, and the painters check before use.
struct Art::OpenFonts {
  FontPtr emoji;
  FontPtr bold;
};

// The catalogue is read again whenever a card or board is painted, and the renderer whenever a
// texture is made, so both must outlive this object. Either may be null: without a catalogue there
// are no cards or boards, and without a renderer there are surfaces but no textures.
Art::Art(SDL_Renderer* renderer, const scene::CatalogueData* catalogue, FontFiles fonts,
         std::filesystem::path artDir)
    : renderer_(renderer), catalogue_(catalogue), fonts_(std::move(fonts)),
      artDir_(artDir.empty() ? scene::AssetsDir() / "art" : std::move(artDir)),
      fonts_open_(std::make_unique<OpenFonts>()) {
  if (TTF_Init() == 0) {
    // Remembered so that the destructor calls TTF_Quit just when this TTF_Init succeeded.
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
      // Appended in rising order, which PaintCard depends on when it inserts into the same list
      // later.
      drawnCards_.push_back(static_cast<int>(i));
    }
  }
  // Queued from last to first because WarmUp takes from the back, so card 0 is painted first.
  for (std::size_t i = cards; i-- > 0;) pending_.push_back("card:" + std::to_string(i));
}

Art::~Art() {
  // The entries own the textures, so they are released here while the renderer must still exist.
  entries_.clear();
  fonts_open_.reset();
  if (ttfReady_) TTF_Quit();
}

// Paints at most one card per call, so the work can be spread over frames. Cards already painted
// on demand are skipped at no cost, and the result tells whether keys remain in the queue.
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

const std::string& Art::PartSvg(const std::string& name) {
  auto it = parts_.find(name);
  if (it == parts_.end()) {
    const std::filesystem::path path = artDir_ / "parts" / (name + ".svg");
    // An unreadable part is stored as an empty string, so the file is tried and logged once and
    // not for each card.
    it = parts_.emplace(name, ReadFile(path)).first;
    if (it->second.empty()) platform::log::Line("art: no picture at " + path.string());
  }
  return it->second;
}

SurfacePtr Art::PaintCard(int id) {
  const auto& info = catalogue_->cards[static_cast<std::size_t>(id)];
  TTF_Font* bold = fonts_open_->bold.get();
  TTF_Font* emoji = fonts_open_->emoji.get();
  SurfacePtr number;
  if (bold != nullptr) {
    TTF_SetFontSize(bold, 26);
    // The number is rendered before the card stock because the tab behind it is sized from the
    // text.
    number = CardText(bold, std::to_string(info.number), 26, 26, kCardWidth);
  }

  const Rgb pastel = PastelFor(info.number);
  // Without a number the tab falls back to 14x30, which the template receives as 26.5 by 30.5
  // after the margins below.
  const int tabW = number ? number->w : 14, tabH = number ? number->h : 30;
  SurfacePtr card = RenderSvg(Filled(PartSvg("card"), {{"pastel", Hex(pastel)},
                                                       {"pastelLight", Hex(Mix(pastel, kWhite, 0.6f))},
                                                       {"tabWidth", std::to_string(tabW + 12.5)},
                                                       {"tabHeight", std::to_string(tabH + 0.5)}}),
                              kCardWidth, kCardHeight);
  if (!card || card->w != kCardWidth || card->h != kCardHeight) {
    card = NewSurface(kCardWidth, kCardHeight);  // no stock to print on: a plain cream card
    if (!card) return card;
    SDL_FillRect(card.get(), nullptr, 0xFFFFF6E4u);
  }
  // The picture's centre lies 8 pixels below the middle of the frame: 14 + 159 + 8 = 181 from the
  // top.
  const float pcx = kCardWidth / 2.f, pcy = kFrameY + kFrameH / 2.f + 8;

  // The picture: the emoji, fitted on its ink (not on the glyph box, which has room for the
  // pen's advance), with a soft shadow.
  bool pictured = false;
  const std::uint32_t cp = info.emoji ? FirstCodePoint(*info.emoji) : 0;
  // A glyph the font lacks renders blank without an error, so ask first.
  if (cp != 0 && emoji != nullptr && TTF_GlyphIsProvided32(emoji, cp)) {
    // The colour bitmaps come out premultiplied: resampled as they are, then divided out.
    SurfacePtr glyph =
        Argb(SurfacePtr(TTF_RenderGlyph32_Blended(emoji, cp, SDL_Color{255, 255, 255, 255})));
    SDL_Rect ink{};
    if (glyph && InkBounds(glyph.get(), &ink)) {
      // The scale comes from the whole bitmap and the ink box is used for centring alone. A
      // 136x128 bitmap is scaled by 196 / 136 to 196x184.
      const float scale = std::min(static_cast<float>(kPictureBox) / static_cast<float>(glyph->w),
                                   static_cast<float>(kPictureBox) / static_cast<float>(glyph->h));
      SurfacePtr fitted = ResampledPremultiplied(glyph.get(),
                                                 static_cast<int>(std::lround(glyph->w * scale)),
                                                 static_cast<int>(std::lround(glyph->h * scale)));
      if (fitted) {
        Unpremultiply(fitted.get());
        // The ink's centre has to be scaled like the picture. Ink starting at 20 and 80 wide, at
        // scale 1.5, is centred at 90, so the picture is placed 90 pixels left of pcx.
        const float inkCx = (static_cast<float>(ink.x) + static_cast<float>(ink.w) / 2) * scale;
        const float inkCy = (static_cast<float>(ink.y) + static_cast<float>(ink.h) / 2) * scale;
        const int ex = static_cast<int>(std::lround(pcx - inkCx));
        const int ey = static_cast<int>(std::lround(pcy - inkCy));
        // The shadow goes down first, so the picture covers all of it but the offset edge.
        SurfacePtr shadow = Silhouette(fitted.get(), kInk, 0.22f);
        BlitAt(shadow.get(), card.get(), ex + 5, ey + 6);
        BlitAt(fitted.get(), card.get(), ex, ey);
        // Set after the drawing is done, so a failure at any step above falls through to the drawn
        // art below.
        pictured = true;
      }
    }
  }
  if (!pictured) {
    if (IsHarp(info.name)) {
      SurfacePtr harp = RenderSvg(PartSvg("harp"), 200, 280);
      BlitAt(harp.get(), card.get(), static_cast<int>(pcx) - 100, static_cast<int>(pcy) - 140);
    } else {
      // A medallion with the initial of the card's name, so the card is never blank.
      const Rgb deep = Mix(pastel, kInk, 0.55f);
      SurfacePtr medal = RenderSvg(Filled(PartSvg("medallion"),
                                          {{"deep", Hex(deep)}, {"deepLight", Hex(Mix(deep, kWhite, 0.25f))}}),
                                   180, 180);
      BlitAt(medal.get(), card.get(), static_cast<int>(pcx) - 88, static_cast<int>(pcy) - 88);
      SurfacePtr initial = CardText(bold, InitialOf(info.name), 58, 58, 80);
      BlitCentred(initial.get(), card.get(), pcx, pcy);
    }
    // Covers a card whose glyph the font claims to have but which could not be drawn. The search
    // prevents duplicates, and upper_bound keeps the list sorted.
    if (std::find(drawnCards_.begin(), drawnCards_.end(), id) == drawnCards_.end()) {
      drawnCards_.insert(std::upper_bound(drawnCards_.begin(), drawnCards_.end(), id), id);
    }
  }

  BlitAt(number.get(), card.get(), kFrameX + 13, kFrameY + 7);
  // Long names shrink from size 30 down to 16 to leave 14 pixels free on each side.
  SurfacePtr name = CardText(bold, info.name, 30, 16, kCardWidth - 28);
  BlitCentred(name.get(), card.get(), kCardWidth / 2.f, (kFrameY + kFrameH + kCardHeight - 6) / 2.f);
  return card;
}

SurfacePtr Art::PaintBoard(int id) {
  // Sixteen cards in four rows in the board's frame (assets/art/parts/board.svg).
  constexpr int kCell = 150, kCellH = 240, kGap = 6, kFrame = 16;
  // Works out to 650x1010: two borders of 16, four cells of 150 or 240, and three gaps of 6.
  constexpr int W = kFrame * 2 + kCell * 4 + kGap * 3, H = kFrame * 2 + kCellH * 4 + kGap * 3;
  SurfacePtr board = RenderSvg(PartSvg("board"), W, H);
  if (!board || board->w != W || board->h != H) {
    board = NewSurface(W, H);
    if (!board) return board;
    SDL_FillRect(board.get(), nullptr, 0xFF6E002Cu);
  }
  const std::vector<int>& ids = catalogue_->boards[static_cast<std::size_t>(id)];
  for (std::size_t cell = 0; cell < 16; ++cell) {
    // Cells fill row by row. Cell 6 is column 2 of row 1, so it lands at x = 16 + 2 * 156 = 328
    // and y = 16 + 246 = 262.
    const int x = kFrame + static_cast<int>(cell % 4) * (kCell + kGap);
    const int y = kFrame + static_cast<int>(cell / 4) * (kCellH + kGap);
    // Asking through Surface paints and caches any card not made yet. A short board or an id
    // outside the catalogue gives null, and the cell gets a pale, half-transparent placeholder;
    // ids past the sixteenth are ignored.
    const SDL_Surface* card = cell < ids.size() ? Surface("card:" + std::to_string(ids[cell])) : nullptr;
    if (card == nullptr) {
      SurfacePtr empty = MakeRoundedRectSurface(kCell, kCellH, 10);
      if (empty) {
        // The rectangle is drawn white, so the colour factor becomes its actual colour.
        SDL_SetSurfaceColorMod(empty.get(), 255, 236, 208);
        SDL_SetSurfaceAlphaMod(empty.get(), 128);
      }
      BlitAt(empty.get(), board.get(), x, y);
      continue;
    }
    SurfacePtr small = Resampled(card, kCell, kCellH);
    BlitAt(small.get(), board.get(), x, y);
  }
  return board;
}

Art::Entry* Art::Find(const std::string& key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) return &it->second;
  // A key that failed once is answered at once, without reading the disk or logging again.
  // ReloadTextures does not clear this set, so a file added later is not picked up.
  if (missing_.count(key) != 0) return nullptr;
  if (const std::string name = SvgName(key); !name.empty()) {
    const std::filesystem::path path = artDir_ / (name + ".svg");
    std::string svg = ReadFile(path);
    Entry e;
    // Only the size is taken from the file at this point; the drawing waits until Picture is asked
    // for pixels.
    if (svg.empty() || !SvgSize(svg, &e.width, &e.height)) {
      platform::log::Line("art: no picture for " + key + " at " + path.string());
      missing_.insert(key);
      return nullptr;
    }
    e.svg = std::move(svg);
    return &entries_.emplace(key, std::move(e)).first->second;
  }
  if (catalogue_ != nullptr) {
    if (const int card = NumberAfter(key, "card:", catalogue_->cards.size()); card >= 0) {
      return Store(key, PaintCard(card));
    }
    // A board is composed from its cards the first time it is asked for.
    if (const int board = NumberAfter(key, "board:", catalogue_->boards.size()); board >= 0) {
      // PaintBoard comes back into Find for its cards, one level deep, because painting a card
      // looks up no other key.
      return Store(key, PaintBoard(board));
    }
  }
  missing_.insert(key);
  return nullptr;
}

Art::Entry* Art::Store(const std::string& key, SurfacePtr surface) {
  if (!surface) {
    platform::log::Line("art: could not paint " + key + ": " + SDL_GetError());
    missing_.insert(key);
    return nullptr;
  }
  Entry& e = entries_[key];
  e = Entry{};
  e.width = surface->w;
  e.height = surface->h;
  e.picture = std::move(surface);
  return &e;
}

const SDL_Surface* Art::Picture(const std::string& key, Entry& e) {
  // Painted cards and boards already hold a picture and have no SVG text, so this applies to files
  // alone. A failed render is not remembered, so the next request tries again.
  if (!e.picture && !e.svg.empty()) {
    e.picture = RenderSvg(e.svg, e.width, e.height);
    if (!e.picture) platform::log::Line("art: could not render " + key + ": " + SDL_GetError());
  }
  return e.picture.get();
}

SDL_Texture* Art::MakeTexture(const std::string& key, const SDL_Surface* s, TexturePtr& slot,
                              bool grey) {
  // A filled slot is returned as it is, so each variant is uploaded once until its slot is
  // cleared.
  if (slot || renderer_ == nullptr || s == nullptr) return slot.get();
  SurfacePtr greyed;
  if (grey) {
    // The grey copy is temporary: it has to live until the texture is created and is freed on
    // return, leaving the cached picture in colour.
    greyed = Greyed(s);
    s = greyed.get();
  }
  if (s != nullptr) slot.reset(SDL_CreateTextureFromSurface(renderer_, const_cast<SDL_Surface*>(s)));
  if (!slot) {
    platform::log::Line("art: no texture for " + key + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(slot.get(), SDL_BLENDMODE_BLEND);
  // Smooth when scaled, whatever the scale-quality hint was when the renderer was made.
  SDL_SetTextureScaleMode(slot.get(), SDL_ScaleModeLinear);
  return slot.get();
}

// For an SVG this costs just reading the file, but for a card or board not seen before it paints
// the whole picture.
bool Art::Size(const std::string& key, int* width, int* height) {
  Entry* e = Find(key);
  if (e == nullptr) return false;
  *width = e->width;
  *height = e->height;
  return true;
}

SDL_Texture* Art::Texture(const std::string& key) {
  Entry* e = Find(key);
  return e == nullptr ? nullptr : MakeTexture(key, Picture(key, *e), e->texture, false);
}

SDL_Texture* Art::GreyTexture(const std::string& key) {
  Entry* e = Find(key);
  return e == nullptr ? nullptr : MakeTexture(key, Picture(key, *e), e->grey, true);
}

void FitInside(int w, int h, int width, int height, int* fitW, int* fitH) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  // The tightest of four limits wins, the last two capping each side at 4096. The picture may grow
  // as well as shrink: 300x200 in 150x150 becomes 150x100. A side that would round to 0 is kept at
  // 1.
  const double fit = std::min({static_cast<double>(std::max(width, 1)) / w,
                               static_cast<double>(std::max(height, 1)) / h, 4096.0 / w,
                               4096.0 / h});
  *fitW = std::max(1, static_cast<int>(std::lround(w * fit)));
  *fitH = std::max(1, static_cast<int>(std::lround(h * fit)));
}

std::future<std::vector<AheadPicture>> RenderAhead(std::vector<AheadRequest> wanted, float scale,
                                                   std::filesystem::path artDir) {
  if (artDir.empty()) artDir = scene::AssetsDir() / "art";
  // The task owns copies of all it uses and so shares nothing with an Art object. A future from
  // std::async waits in its destructor, so dropping it early blocks until the drawing is done.
  return std::async(std::launch::async, [wanted = std::move(wanted), scale, artDir] {
    std::vector<AheadPicture> made;
    for (const AheadRequest& r : wanted) {
      const std::string name = SvgName(r.key);
      if (name.empty()) continue;
      const std::string svg = ReadFile(artDir / (name + ".svg"));
      int natW = 0, natH = 0;
      // Pictures that cannot be read are skipped without a log line; Find reports them when they
      // are asked for.
      if (svg.empty() || !SvgSize(svg, &natW, &natH)) continue;
      // As the renderer asks: the box in the picture's proportions, in output pixels.
      const PictureFit box = FitPicture(natW, natH, r.boxW, r.boxH, r.preserveAspect, scale);
      AheadPicture picture{r.key, 0, 0, nullptr};
      // Must round exactly as the sized Texture does, or the adopted picture would not match the
      // size requested there and would go unused.
      FitInside(natW, natH, box.pixelW, box.pixelH, &picture.width, &picture.height);
      // At its natural size a picture is served from the entry itself, so a sized copy would be
      // wasted.
      if (picture.width == natW && picture.height == natH) continue;
      picture.surface = RenderSvg(svg, picture.width, picture.height);
      if (picture.surface) made.push_back(std::move(picture));
    }
    return made;
  });
}

// Works on the cache without a lock, so it belongs on the thread that uses this object. No texture
// is made here; the surface waits for its first request. When the list is full the picture is
// dropped, so sizes already in use are not pushed out.
void Art::Adopt(std::vector<AheadPicture> pictures) {
  for (AheadPicture& a : pictures) {
    Entry* e = Find(a.key);
    if (e == nullptr || e->svg.empty() || !a.surface) continue;
    Sized s;
    s.width = a.width;
    s.height = a.height;
    s.ahead = std::move(a.surface);
    if (e->sized.size() < kSizesKept) e->sized.push_back(std::move(s));
  }
}

// The returned texture belongs to the cache. A later request for another size may evict it and
// ReloadTextures destroys it, so callers should ask again and not keep the pointer.
SDL_Texture* Art::Texture(const std::string& key, int width, int height, bool grey) {
  Entry* e = Find(key);
  if (e == nullptr) return nullptr;
  int w = 0, h = 0;
  FitInside(e->width, e->height, width, height, &w, &h);
  if (w == e->width && h == e->height) return grey ? GreyTexture(key) : Texture(key);
  // A running counter serves as the clock for eviction: the larger the value, the more recent the
  // use.
  ++uses_;
  for (Sized& s : e->sized) {
    if (s.width == w && s.height == h && s.grey == grey) {
      s.used = uses_;
      // A picture drawn ahead is uploaded on its first request, and its surface is then freed
      // because the texture replaces it.
      if (!s.texture && s.ahead) {
        MakeTexture(key, s.ahead.get(), s.texture, grey);
        s.ahead.reset();
      }
      return s.texture.get();
    }
  }
  // An SVG is drawn afresh at the target size and stays sharp, while a painted picture has only
  // its pixels and is resampled.
  SurfacePtr made = e->svg.empty() ? Resampled(Picture(key, *e), w, h) : RenderSvg(e->svg, w, h);
  if (!made) {
    platform::log::Line("art: could not make " + key + " at " + std::to_string(w) + "x" +
                        std::to_string(h) + ": " + SDL_GetError());
    return nullptr;
  }
  if (e->sized.size() >= kSizesKept) {
    // Drops the size unused for longest: with marks 3, 9, 5 and 7, the one marked 3 goes.
    e->sized.erase(std::min_element(e->sized.begin(), e->sized.end(),
                                    [](const Sized& a, const Sized& b) { return a.used < b.used; }));
  }
  Sized s;
  s.width = w;
  s.height = h;
  s.grey = grey;
  s.used = uses_;
  // Without a texture nothing is stored, so the next request starts over.
  if (MakeTexture(key, made.get(), s.texture, grey) == nullptr) return nullptr;
  e->sized.push_back(std::move(s));
  return e->sized.back().texture.get();
}

// The surface stays owned by the entry; callers such as PaintBoard read it and must not free it.
const SDL_Surface* Art::Surface(const std::string& key) {
  Entry* e = Find(key);
  return e == nullptr ? nullptr : Picture(key, *e);
}

void Art::ReloadTextures() {
  // Natural-size pictures and SVG texts stay, so the next request uploads again without repainting
  // a card. The sized list goes entirely, including surfaces drawn ahead and not yet uploaded.
  for (auto& [key, e] : entries_) {
    e.texture.reset();
    e.grey.reset();
    e.sized.clear();
  }
}

}  // namespace frontend
