/*
 * Reads SVG text from disk, finds the size it declares and turns it into ARGB8888 pixels. The
 * rounded rectangle is itself written as SVG text and sent through the same renderer. Failures
 * come back as empty text, false or null.
 */
#include "frontend/art/Svg.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace frontend {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool SvgSize(const std::string& svg, int* w, int* h) {
  const std::size_t root = svg.find("<svg");
  if (root == std::string::npos) return false;
  const std::size_t end = svg.find('>', root);
  const std::string_view head(svg.data() + root, (end == std::string::npos ? svg.size() : end) - root);
  auto number = [&](std::string_view attr, int* out) {
    const std::size_t at = head.find(attr);
    if (at == std::string_view::npos) return false;
    // Copied because strtod needs a terminated string, which a view is not. It stops at the first
    // character that cannot belong to a number, so 250px reads as 250.
    const std::string digits(head.substr(at + attr.size(), 12));
    char* stop = nullptr;
    const double v = std::strtod(digits.c_str(), &stop);
    if (stop == digits.c_str() || !(v >= 1) || v > 16384) return false;
    *out = static_cast<int>(std::lround(v));
    return true;
  };
  // The leading space keeps an attribute such as stroke-width from matching. *w may already be set
  // when the height fails.
  return number(" width=\"", w) && number(" height=\"", h);
}

SurfacePtr RenderSvg(const std::string& svg, int width, int height) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (rw == nullptr) return nullptr;
  SurfacePtr raw(IMG_LoadSizedSVG_RW(rw, std::max(width, 0), std::max(height, 0)));
  // The loader leaves the stream open, so it is closed here whether or not a picture came out.
  SDL_RWclose(rw);
  return Argb(std::move(raw));
}

SurfacePtr MakeRoundedRectSurface(int width, int height, float radius) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const float r = std::clamp(radius, 0.f, static_cast<float>(std::min(width, height)) / 2);
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                          std::to_string(width) + "\" height=\"" + std::to_string(height) +
                          "\"><rect width=\"" + std::to_string(width) + "\" height=\"" +
                          std::to_string(height) + "\" rx=\"" + std::to_string(r) +
                          "\" fill=\"#ffffff\"/></svg>";
  SurfacePtr s = RenderSvg(svg, width, height);
  // Fitting keeps proportions and may not land on the exact size asked, which callers are given
  // here.
  if (s && (s->w != width || s->h != height)) s = Resampled(s.get(), width, height);
  return s;
}

}  // namespace frontend
