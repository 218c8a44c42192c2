#pragma once
// Card and board painting. A card: its SVG stock and frame (assets/art/parts/card.svg, the
// same on every card) with a pastel of its own inside and its number tab (parts/card_face.svg;
// the window lays the pastel on a map of its gradient and draws the tab from parts/card_tab.svg),
// its emoji from the colour font fitted on its ink with a soft shadow (or drawn art where the
// font has none: the harp for El arpa, a medallion with the initial for any other), its number
// and its name. A board: its sixteen cards in the frame of
// parts/board.svg, laid out as scene::BoardLayout says.
#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/CardDesign.h"
#include "frontend/art/Pixels.h"
#include "scene/CatalogueFile.h"

namespace frontend {

struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontCloser>;

// Opens a font, or logs that `what` is drawn without it and returns null.
FontPtr OpenFont(const std::string& path, int size, const char* what);

// The first code point of a UTF-8 string, or 0 when it is empty or malformed.
std::uint32_t FirstCodePoint(const std::string& utf8);

struct CardPainting {
  static constexpr int kWidth = scene::kCardWidth;
  static constexpr int kHeight = scene::kCardHeight;
  // The size the colour emoji font is opened at: its one bitmap size, the sharpest pictures.
  static constexpr int kEmojiSize = 109;

  TTF_Font* bold = nullptr;   // the number and the name; null: none
  TTF_Font* emoji = nullptr;  // the picture; null: drawn art
  // The SVG text of a part ("card_face", "harp", "medallion"), empty when it is missing.
  std::function<const std::string&(const std::string& name)> part;
  // The stock every card is printed on (parts/card.svg at width x height pixels), or null.
  std::function<const SDL_Surface*(int width, int height)> stock;
  // The face's colour as a map at width x height, the same for every card (FaceGradient), or
  // null: each card's colours are laid on it, and its tab (parts/card_tab.svg) over them,
  // rather than its whole face rendered from parts/card_face.svg (a gradient reckoned at every
  // pixel, each card).
  std::function<const SDL_Surface*(int width, int height)> gradient;

  // The card, `width` pixels wide (its own kWidth unless a card shown larger asks for more) and
  // high in the card's proportions, everything on it drawn at that size; *drawn is set when
  // its picture is drawn art rather than its emoji.
  SurfacePtr Paint(const scene::CatalogueData::CardInfo& card, bool* drawn, int width = kWidth) const;
  // The height of a card painted `width` pixels wide.
  static int HeightFor(int width);
};

// The face's gradient (parts/card_face.svg without its tab, `faceSvg`) rendered from white at
// its centre to black at its edge, at width x height (the card's own size unless asked): a
// pixel's grey is how far it lies towards the card's own pastel from its light. Null when it
// cannot be rendered.
SurfacePtr FaceGradient(const std::string& faceSvg, int width = scene::kCardWidth,
                        int height = scene::kCardHeight);

// A board of the given card positions on its frame (`frameSvg`; a plain one when empty),
// composed at width x height pixels (scene::BoardLayout's picture scaled to that size): the
// frame rendered at that size and each card resampled straight into its cell, so no copy at
// the layout's own 650x1010 is made unless that is the size asked. `card` gives a card's
// picture at its own size, or null (an empty cell then); it is used before the next is asked.
SurfacePtr PaintBoard(const std::vector<int>& ids, const std::string& frameSvg,
                      const std::function<const SDL_Surface*(int id)>& card, int width,
                      int height);

}  // namespace frontend
