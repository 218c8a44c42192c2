#include "frontend/art/CardArt.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "frontend/art/Svg.h"
#include "platform/log.h"
#include "platform/utf8.h"
#include "scene/BoardLayout.h"
#include "scene/CardDesign.h"
#include "scene/Palette.h"

namespace frontend {

namespace {

constexpr Uint32 ArgbOf(platform::Color c) {
  return (Uint32{c.a} << 24) | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b;
}

// The card's design, shared with the printed boards.
using scene::kFrameH;
using scene::kFrameX;
using scene::kFrameY;
using scene::kPictureBox;
constexpr Rgb kInk = scene::kCardInk;

// A line of text in the card's ink (null when there is no font), at the largest size from
// `size` down to `minSize` that fits maxWidth.
SurfacePtr CardText(TTF_Font* font, const std::string& text, int size, int minSize, int maxWidth) {
  if (font == nullptr || text.empty()) return nullptr;
  for (int s = size; s >= minSize; --s) {
    TTF_SetFontSize(font, s);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return nullptr;
    if (w <= maxWidth || s == minSize) break;
  }
  const SDL_Color ink{static_cast<Uint8>(kInk.r), static_cast<Uint8>(kInk.g),
                      static_cast<Uint8>(kInk.b), 255};
  return Argb(SurfacePtr(TTF_RenderUTF8_Blended(font, text.c_str(), ink)));
}

// The emoji, fitted on its ink (not on the glyph box, which has room for the pen's advance)
// in a square `box` pixels a side, with a soft shadow `shadow` pixels off, centred on (cx, cy);
// false when the font cannot draw it.
bool PaintEmoji(TTF_Font* emoji, std::uint32_t cp, SDL_Surface* card, float cx, float cy, float box,
                SDL_Point shadowOff) {
  // A glyph the font lacks renders blank without an error, so ask first.
  if (cp == 0 || emoji == nullptr || !TTF_GlyphIsProvided32(emoji, cp)) return false;
  // The colour bitmaps come out premultiplied: resampled as they are, then divided out.
  SurfacePtr glyph =
      Argb(SurfacePtr(TTF_RenderGlyph32_Blended(emoji, cp, SDL_Color{255, 255, 255, 255})));
  // The font keeps every glyph it has drawn (a colour emoji is some 70 KB of pixels), and a
  // card's emoji is drawn once: setting its size again lets the kept copy go.
  TTF_SetFontSize(emoji, CardPainting::kEmojiSize);
  SDL_Rect ink{};
  if (!glyph || !InkBounds(glyph.get(), &ink)) return false;
  const float scale = std::min(box / static_cast<float>(glyph->w), box / static_cast<float>(glyph->h));
  SurfacePtr fitted = ResampledPremultiplied(glyph.get(),
                                             static_cast<int>(std::lround(glyph->w * scale)),
                                             static_cast<int>(std::lround(glyph->h * scale)));
  if (!fitted) return false;
  Unpremultiply(fitted.get());
  const float inkCx = (static_cast<float>(ink.x) + static_cast<float>(ink.w) / 2) * scale;
  const float inkCy = (static_cast<float>(ink.y) + static_cast<float>(ink.h) / 2) * scale;
  const int ex = static_cast<int>(std::lround(cx - inkCx));
  const int ey = static_cast<int>(std::lround(cy - inkCy));
  SurfacePtr shadow = Silhouette(fitted.get(), kInk, 0.22f);
  BlitAt(shadow.get(), card, ex + shadowOff.x, ey + shadowOff.y);
  BlitAt(fitted.get(), card, ex, ey);
  return true;
}

// The pastel laid where the map has its gradient: each pixel between the card's light and
// its pastel by the map's grey, opaque (the map's rectangle lies on whole pixels).
void LayPastel(const SDL_Surface* map, SDL_Surface* card, Rgb pastel, Rgb light) {
  const auto channel = [](int from, int to, Uint32 grey) {
    return static_cast<Uint32>((from * 255 + (to - from) * static_cast<int>(grey) + 127) / 255);
  };
  for (int y = 0; y < map->h && y < card->h; ++y) {
    const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(map->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * map->pitch);
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(card->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * card->pitch);
    for (int x = 0; x < map->w && x < card->w; ++x) {
      if ((in[x] >> 24) != 0xFF) continue;
      const Uint32 grey = in[x] & 0xFF;
      out[x] = 0xFF000000u | channel(pastel.r, light.r, grey) << 16 |
               channel(pastel.g, light.g, grey) << 8 | channel(pastel.b, light.b, grey);
    }
  }
}

}  // namespace

SurfacePtr FaceGradient(const std::string& faceSvg, int width, int height) {
  if (faceSvg.empty()) return nullptr;
  SurfacePtr map = RenderSvg(Filled(faceSvg, {{"pastel", "#000000"}, {"pastelLight", "#ffffff"},
                                              {"tabWidth", "0"}, {"tabHeight", "0"}}),
                             width, height);
  if (!map || map->w != width || map->h != height) return nullptr;
  return map;
}

int CardPainting::HeightFor(int width) {
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * kHeight / kWidth)));
}

FontPtr OpenFont(const std::string& path, int size, const char* what) {
  FontPtr f(TTF_OpenFont(path.c_str(), size));
  if (!f) {
    platform::log::Line(std::string("art: no ") + what + " font at " + path + " (" +
                        TTF_GetError() + "); drawing without it");
  }
  return f;
}

std::uint32_t FirstCodePoint(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const platform::Utf8Char c = platform::DecodeUtf8(utf8, 0);
  return c.valid ? c.codePoint : 0;
}

SurfacePtr CardPainting::Paint(const scene::CatalogueData::CardInfo& info, bool* drawn, int width) const {
  // The card's design is in its own 250x400 units; every length is drawn `k` pixels a unit.
  const int W = std::max(width, 1), H = HeightFor(W);
  const float k = static_cast<float>(W) / kWidth;
  const auto px = [k](float units) { return static_cast<int>(std::lround(units * k)); };
  SurfacePtr number;
  if (bold != nullptr) {
    TTF_SetFontSize(bold, px(26));
    number = CardText(bold, std::to_string(info.number), px(26), px(26), W);
  }

  const Rgb pastel = scene::PastelFor(info.number);
  // The tab fits the number, in the card's units.
  const float tabW = number ? static_cast<float>(number->w) / k : 14, tabH = number ? static_cast<float>(number->h) / k : 30;
  // The stock is the same on every card, rendered once a size; its colour and tab are printed on it.
  const SDL_Surface* blank = stock ? stock(W, H) : nullptr;
  SurfacePtr card = blank != nullptr && blank->w == W && blank->h == H ? Argb(blank) : nullptr;
  if (!card) {
    card = NewSurface(W, H);  // no stock to print on: a plain cream card
    if (!card) return card;
    SDL_FillRect(card.get(), nullptr, ArgbOf(scene::kCream));
  }
  const auto values = scene::CardStockValues(info.number, tabW, tabH);
  const SDL_Surface* map = gradient ? gradient(W, H) : nullptr;
  if (map != nullptr && map->w == W && map->h == H && !part("card_tab").empty()) {
    LayPastel(map, card.get(), pastel, scene::PastelLight(pastel));
    const scene::TabBox box = scene::TabBoxFor(tabW, tabH);
    SurfacePtr tab = RenderSvg(Filled(part("card_tab"), values), px(static_cast<float>(box.w)),
                               px(static_cast<float>(box.h)));
    BlitAt(tab.get(), card.get(), px(scene::kTabBoxX), px(scene::kTabBoxY));
  } else {
    SurfacePtr face = RenderSvg(Filled(part("card_face"), values), W, H);
    if (face && face->w == W && face->h == H) BlitAt(face.get(), card.get(), 0, 0);
  }
  const float pcx = scene::kPictureCx * k, pcy = scene::kPictureCy * k;

  const std::uint32_t cp = info.emoji ? FirstCodePoint(*info.emoji) : 0;
  *drawn = !PaintEmoji(emoji, cp, card.get(), pcx, pcy, scene::kPictureBox * k, SDL_Point{px(5), px(6)});
  if (*drawn && scene::IsHarp(info.name)) {
    SurfacePtr harp = RenderSvg(part("harp"), px(200), px(280));
    BlitAt(harp.get(), card.get(), static_cast<int>(pcx) - px(100), static_cast<int>(pcy) - px(140));
  } else if (*drawn) {
    // A medallion with the initial of the card's name, so the card is never blank.
    SurfacePtr medal = RenderSvg(Filled(part("medallion"), scene::MedallionValues(pastel)), px(180), px(180));
    BlitAt(medal.get(), card.get(), static_cast<int>(pcx) - px(88), static_cast<int>(pcy) - px(88));
    SurfacePtr initial = CardText(bold, scene::InitialOf(info.name), px(58), px(58), px(80));
    BlitCentred(initial.get(), card.get(), pcx, pcy);
  }

  BlitAt(number.get(), card.get(), px(kFrameX + 13), px(kFrameY + 7));
  SurfacePtr name = CardText(bold, info.name, px(30), px(16), W - px(28));
  BlitCentred(name.get(), card.get(), static_cast<float>(W) / 2.f, scene::kNameCy * k);
  return card;
}

SurfacePtr PaintBoard(const std::vector<int>& ids, const std::string& frameSvg,
                      const std::function<const SDL_Surface*(int id)>& card, int width,
                      int height) {
  using scene::BoardLayout;
  width = std::max(width, 1);
  height = std::max(height, 1);
  SurfacePtr board = RenderSvg(frameSvg, width, height);
  if (board && (board->w != width || board->h != height)) board = Resampled(board.get(), width, height);
  if (!board) {
    board = NewSurface(width, height);
    if (!board) return board;
    SDL_FillRect(board.get(), nullptr, ArgbOf(scene::kWine));
  }
  // A cell's edges on this picture, rounded, so that neighbouring cells keep their gap.
  const float sx = static_cast<float>(width) / BoardLayout::kWidth;
  const float sy = static_cast<float>(height) / BoardLayout::kHeight;
  for (int cell = 0; cell < BoardLayout::kCells; ++cell) {
    const platform::Rect r = BoardLayout::Cell(cell);
    const int x = static_cast<int>(std::lround(r.x * sx));
    const int y = static_cast<int>(std::lround(r.y * sy));
    const int w = std::max(1, static_cast<int>(std::lround((r.x + r.w) * sx)) - x);
    const int h = std::max(1, static_cast<int>(std::lround((r.y + r.h) * sy)) - y);
    const auto at = static_cast<std::size_t>(cell);
    const SDL_Surface* picture = at < ids.size() ? card(ids[at]) : nullptr;
    if (picture == nullptr) {
      SurfacePtr empty = MakeRoundedRectSurface(w, h, 10 * std::min(sx, sy));
      if (empty) {
        SDL_SetSurfaceColorMod(empty.get(), 255, 236, 208);
        SDL_SetSurfaceAlphaMod(empty.get(), 128);
      }
      BlitAt(empty.get(), board.get(), x, y);
      continue;
    }
    SurfacePtr small = Resampled(picture, w, h);
    BlitAt(small.get(), board.get(), x, y);
  }
  return board;
}

}  // namespace frontend
