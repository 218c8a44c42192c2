#pragma once
// How a card of the deck is designed, for every place that draws one (the screen's art, the
// printed boards): its size and layout over the card stock (assets/art/parts/card.svg and
// card_face.svg), its pastel, and the pictures drawn where a card has no emoji.
#include <string>
#include <utility>
#include <vector>

#include "scene/Palette.h"

namespace scene {

struct Rgb {
  int r = 0, g = 0, b = 0;
};
constexpr Rgb RgbOf(platform::Color c) { return Rgb{c.r, c.g, c.b}; }
inline constexpr Rgb kCardInk = RgbOf(kInk);
inline constexpr Rgb kCardWhite = RgbOf(kWhite);

Rgb Mix(Rgb x, Rgb y, float t);
// "#rrggbb".
std::string Hex(Rgb c);

// The card stock's size, and where things go on it.
inline constexpr int kCardWidth = 250;
inline constexpr int kCardHeight = 400;
inline constexpr int kFrameX = 14, kFrameY = 14, kFrameH = 318;
inline constexpr int kPictureBox = 196;  // the emoji is fitted into a square this big
// The picture's centre, and the name's line below the frame.
inline constexpr float kPictureCx = kCardWidth / 2.f, kPictureCy = kFrameY + kFrameH / 2.f + 8;
inline constexpr float kNameCy = (kFrameY + kFrameH + kCardHeight - 6) / 2.f;

// A soft background colour per card number, going round the colour wheel.
Rgb PastelFor(int number);
// The lighter colour at the middle of a card's pastel.
Rgb PastelLight(Rgb pastel);
// The box the number tab's picture (parts/card_tab.svg) takes, from (kTabBoxX, kTabBoxY) on the
// card, where its stroke starts, to where it ends, in whole pixels, given the number's size.
inline constexpr int kTabBoxX = kFrameX + 6, kTabBoxY = kFrameY + 6;
struct TabBox {
  int w = 0, h = 0;
};
TabBox TabBoxFor(float numberWidth, float numberHeight);
// The values the card's parts' {{placeholders}} take for a card, given its number's size.
std::vector<std::pair<std::string, std::string>> CardStockValues(int number, float tabWidth,
                                                                 float tabHeight);
// Replaces each {{name}} in an SVG part by its value.
std::string Filled(std::string svg, const std::vector<std::pair<std::string, std::string>>& values);
// Pictures drawn instead of an emoji, by card name.
bool IsHarp(const std::string& name);
// The letter a medallion shows: the first after the article ("El gallo" -> G).
std::string InitialOf(const std::string& name);
// The medallion's colours for a card's pastel.
std::vector<std::pair<std::string, std::string>> MedallionValues(Rgb pastel);

}  // namespace scene
