#pragma once
// SVG in and out: reading the art's files, filling in an SVG part's {{values}}, and rendering
// SVG text with SDL2_image (nanosvg inside) at the size the output needs.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frontend/art/Pixels.h"

namespace frontend {

// The whole file, or empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The picture's own size, from the width and height of its <svg> element.
bool SvgSize(const std::string& svg, int* w, int* h);

// Replaces each {{name}} in an SVG part by its value (scene/CardDesign.h).
using scene::Filled;

// An SVG picture rendered to fit width x height pixels, keeping its proportions (either may be
// 0: that side follows the other; both 0: the picture's own size). ARGB8888, straight alpha;
// null (SDL_GetError says why) when the text is not a picture nanosvg can read.
SurfacePtr RenderSvg(const std::string& svg, int width, int height);

// A white rounded rectangle of the given pixel size on a transparent ground, with smooth edges
// (ARGB8888, straight alpha); tinted when drawn. Radius is clamped to half the shorter side.
SurfacePtr MakeRoundedRectSurface(int width, int height, float radius);

}  // namespace frontend
