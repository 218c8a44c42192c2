/*
 * Works out a card's colours, tab sizes and fallback letter, and writes them into SVG text. The
 * card number picks a pastel, the other colours are mixed from it, and the results travel as name
 * and value pairs that Filled puts in place of the tokens. No state is kept between calls.
 */
#include "scene/CardDesign.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/utf8.h"

namespace scene {

// A t of 0 gives x and 1 gives y; a channel going from 100 to 200 at 0.25 becomes 125.
Rgb Mix(Rgb x, Rgb y, float t) {
  auto m = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return Rgb{m(x.r, y.r), m(x.g, y.g), m(x.b, y.b)};
}

std::string Hex(Rgb c) {
  char out[8];
  // The mask holds each channel to two digits, so the text and its closing zero exactly fill the 8
  // bytes.
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
  return out;
}

Rgb PastelFor(int number) {
  // Turning by the golden angle sets neighbouring numbers far apart in colour. Number 1 gives hue
  // 2.29, x 74 and so {0, 255, 74} before whitening.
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
  return Mix(c, kCardWhite, 0.72f);
}

Rgb PastelLight(Rgb pastel) { return Mix(pastel, kCardWhite, 0.6f); }

namespace {
// The tab round the number, and the width of its stroke.
float TabWidth(float numberWidth) { return numberWidth + 12.5f; }
float TabHeight(float numberHeight) { return numberHeight + 0.5f; }
constexpr float kTabStroke = 1.5f;
}  // namespace

// A number 20.3 by 30 makes a tab of 32.8 by 30.5, and with the stroke a box of 35 by 32.
TabBox TabBoxFor(float numberWidth, float numberHeight) {
  return TabBox{static_cast<int>(std::ceil(TabWidth(numberWidth) + kTabStroke)),
                static_cast<int>(std::ceil(TabHeight(numberHeight) + kTabStroke))};
}

std::vector<std::pair<std::string, std::string>> CardStockValues(int number, float tabWidth,
                                                                 float tabHeight) {
  const Rgb pastel = PastelFor(number);
  const TabBox box = TabBoxFor(tabWidth, tabHeight);
  return {{"pastel", Hex(pastel)},
          {"pastelLight", Hex(PastelLight(pastel))},
          {"tabWidth", std::to_string(TabWidth(tabWidth))},
          {"tabHeight", std::to_string(TabHeight(tabHeight))},
          {"tabBoxWidth", std::to_string(box.w)},
          {"tabBoxHeight", std::to_string(box.h)}};
}

std::vector<std::pair<std::string, std::string>> MedallionValues(Rgb pastel) {
  const Rgb deep = Mix(pastel, kCardInk, 0.55f);
  return {{"deep", Hex(deep)}, {"deepLight", Hex(Mix(deep, kCardWhite, 0.25f))}};
}

std::string Filled(std::string svg, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [name, value] : values) {
    const std::string token = "{{" + name + "}}";
    for (std::size_t at = svg.find(token); at != std::string::npos; at = svg.find(token, at)) {
      svg.replace(at, token.size(), value);
      // Going on after the inserted value keeps a value that contains its own token from looping
      // forever.
      at += value.size();
    }
  }
  return svg;
}

bool IsHarp(const std::string& name) {
  std::string lower;
  for (char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower == "el arpa" || lower == "arpa" || lower == "the harp" || lower == "harp";
}

std::string InitialOf(const std::string& name) {
  std::string word = name;
  if (const auto space = name.find(' '); space != std::string::npos) word = name.substr(space + 1);
  std::string initial;
  if (!word.empty()) {
    // Takes the whole first character, which may be several bytes; only a single-byte letter is
    // raised to a capital.
    initial = word.substr(0, platform::DecodeUtf8(word, 0).size);
    if (initial.size() == 1) {
      initial[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(initial[0])));
    }
  }
  return initial;
}

}  // namespace scene
