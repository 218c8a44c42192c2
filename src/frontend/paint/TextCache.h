#pragma once
// The fonts (DejaVu Sans and Sans Bold: one open face each, set to the pixel size asked) and
// the textures of the texts drawn, by (text, pixel size, colour, bold, wrap width, alignment).
// A missing font file is logged once and its text is not drawn. Only as much of a text as the
// canvas could show is laid out.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "frontend/art/Art.h"
#include "frontend/art/CardArt.h"
#include "frontend/paint/Layout.h"
#include "platform/widgets.h"

namespace frontend {

class TextCache {
 public:
  struct Entry {
    TexturePtr texture;
    int w = 0, h = 0;
    std::uint64_t lastUsed = 0;
  };

  TextCache(SDL_Renderer* renderer, FontFiles files);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The font set to a pixel size, or null when its file is missing (logged once). The face is
  // shared by every size: use it before the next call.
  TTF_Font* Font(bool bold, int size);
  // The text's texture at `size` pixels in `colour`, wrapped at wrapWidth pixels (0: one
  // line), used at update `now`; null when it cannot be made.
  Entry* Text(const platform::Text& text, int size, bool bold, int wrapWidth, SDL_Color colour,
              const Layout& layout, std::uint64_t now);
  // After a full redraw: with many kept, those the update `now` did not use go.
  void Trim(std::uint64_t now);
  void Clear();
  std::size_t size() const { return texts_.size(); }
  // The pixels of the kept textures, in bytes: past kTextBytesKept, the texts used longest ago
  // go as a new one is made (never one the update making it has used).
  static constexpr std::size_t kTextBytesKept = std::size_t{1} << 20;
  std::size_t bytes() const { return bytes_; }

 private:
  struct Key {
    std::string text;
    int size;
    std::uint32_t colour;
    bool bold;
    int wrapWidth;
    int align;
    bool operator<(const Key& o) const {
      return std::tie(text, size, colour, bold, wrapWidth, align) <
             std::tie(o.text, o.size, o.colour, o.bold, o.wrapWidth, o.align);
    }
  };

  SDL_Renderer* renderer_;
  FontFiles files_;
  bool ttfReady_ = false;
  // A face opened once (each open face keeps its own tables and glyphs, some 200 KB) and the
  // size it is set to now.
  struct Face {
    FontPtr font;
    bool opened = false;
    int size = 0;
  };
  Face regular_, bold_;
  std::set<std::string> reportedFonts_;  // missing font files already logged
  static std::size_t Bytes(const Entry& e);
  void LetGoOldest(std::uint64_t now);

  std::map<Key, Entry> texts_;
  std::size_t bytes_ = 0;
};

}  // namespace frontend
