/*
 * Renders texts through SDL_ttf into textures and keeps them in a map, so a text drawn again with
 * the same look costs one lookup. Text() makes what is missing with the face Font() sets to size,
 * then lets old entries go if the byte budget is passed; Trim() bounds the number of entries
 * instead. Every insertion and removal must keep bytes_ in step with texts_. The caller's update
 * number is the clock: eviction spares entries stamped with the current one, so pointers handed
 * out during an update stay good until a later update evicts them or Clear() runs.
 */
#include "frontend/paint/TextCache.h"

#include <algorithm>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/utf8.h"

namespace frontend {

namespace {

// A threshold for Trim() rather than a hard cap: one update may use more texts than this, and they
// all stay.
constexpr std::size_t kTextsKept = 256;

int WrappedAlign(platform::TextAlign a) {
  switch (a) {
    case platform::TextAlign::kLeft: return TTF_WRAPPED_ALIGN_LEFT;
    case platform::TextAlign::kRight: return TTF_WRAPPED_ALIGN_RIGHT;
    case platform::TextAlign::kCenter: break;
  }
  return TTF_WRAPPED_ALIGN_CENTER;
}

// The start of `text` that the canvas could show at most, with "…" when it is cut. Laying out
// a wrapped text costs its length times its lines (a 60,000-letter name took seconds to its
// first frame), so what lies past the canvas is never laid out: no more lines than the canvas
// is high, no more characters to a line than a tenth of an em each would fill.
std::string AsFarAsTheCanvasShows(const std::string& text, int size, int lineSkip, int wrapWidth,
                                  const Layout& layout) {
  const double lineWidth =
      wrapWidth > 0 ? wrapWidth : platform::Scene::kCanvasWidth * layout.scale;
  const double perLine = lineWidth * 10 / std::max(size, 1) + 1;
  // Divisors are held at 1 or more. With size 20, line skip 24, a wrap of 400 and a canvas 1080
  // pixels high on the output, this gives 201 characters a line and 47 lines, so 9447 characters
  // at most.
  const double lines = platform::Scene::kCanvasHeight * layout.scale / std::max(lineSkip, 1) + 2;
  const auto maxCharacters = static_cast<std::size_t>(perLine * lines);
  const auto maxLines = static_cast<std::size_t>(lines);
  std::size_t at = 0, characters = 0, newlines = 0;
  while (at < text.size()) {
    // Tested before a character is taken, so a text of exactly the maximum length comes back
    // whole, and a cut falls between UTF-8 sequences.
    if (characters == maxCharacters || newlines == maxLines) return text.substr(0, at) + "…";
    if (text[at] == '\n') ++newlines;
    at += platform::DecodeUtf8(text, at).size;
    ++characters;
  }
  return text;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontFiles files)
    : renderer_(renderer), files_(std::move(files)) {
  if (TTF_Init() == 0) {
    ttfReady_ = true;
  } else {
    platform::log::Line(std::string("renderer: font library unavailable: ") + TTF_GetError());
  }
}

TextCache::~TextCache() {
  // Textures and fonts go here by hand because the members' own destructors run after this body,
  // when TTF_Quit has already shut the library.
  texts_.clear();
  regular_.font.reset();
  bold_.font.reset();
  if (ttfReady_) TTF_Quit();
}

TTF_Font* TextCache::Font(bool bold, int size) {
  if (!ttfReady_ || size < 1) return nullptr;
  Face& face = bold ? bold_ : regular_;
  if (!face.opened) {
    // Set before the attempt, so a file that fails to open is not tried again at each draw.
    face.opened = true;
    const std::string& path = bold ? files_.bold : files_.regular;
    face.font.reset(TTF_OpenFont(path.c_str(), size));
    face.size = size;
    if (!face.font && reportedFonts_.insert(path).second) {
      platform::log::Line("renderer: no font at " + path + " (" + TTF_GetError() +
                          "); its text is not drawn");
    }
  }
  if (!face.font) return nullptr;
  if (face.size != size) {
    // A failed resize records 0, which no valid request equals, so the next call sets the size
    // again.
    face.size = TTF_SetFontSize(face.font.get(), size) == 0 ? size : 0;
    if (face.size == 0) return nullptr;
  }
  return face.font.get();
}

TextCache::Entry* TextCache::Text(const platform::Text& text, int size, bool bold, int wrapWidth,
                                  SDL_Color colour, const Layout& layout, std::uint64_t now) {
  // The colour's alpha is not in the key and the text is rendered opaque, so one texture serves
  // every step of a fade.
  Key key{text.text(), size,
          (static_cast<std::uint32_t>(colour.r) << 16) | (static_cast<std::uint32_t>(colour.g) << 8) | colour.b,
          bold, wrapWidth, static_cast<int>(text.align)};
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    // Stored even when rendering fails, with a null texture, so the failure is not repeated at
    // each draw; callers must check the texture too.
    Entry entry;
    if (TTF_Font* font = Font(bold, size)) {
      // The face is shared, so the alignment left by the previous text has to be replaced before
      // each rendering.
      TTF_SetFontWrappedAlign(font, WrappedAlign(text.align));
      const std::string shown = AsFarAsTheCanvasShows(text.text(), size, TTF_FontLineSkip(font),
                                                      wrapWidth, layout);
      SurfacePtr s(TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(),
                                                  SDL_Color{colour.r, colour.g, colour.b, 255},
                                                  static_cast<Uint32>(wrapWidth)));
      if (s) {
        entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
        if (entry.texture) SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
        entry.w = s->w;
        entry.h = s->h;
      }
    }
    bytes_ += Bytes(entry);
    it = texts_.emplace(std::move(key), std::move(entry)).first;
    // Stamped before the eviction below, which spares entries of update `now`; erasing others from
    // a map leaves `it` valid.
    it->second.lastUsed = now;
    if (bytes_ > kTextBytesKept) LetGoOldest(now);
  }
  it->second.lastUsed = now;
  return &it->second;
}

std::size_t TextCache::Bytes(const Entry& e) {
  return e.texture ? static_cast<std::size_t>(e.w) * static_cast<std::size_t>(e.h) * 4 : 0;
}

void TextCache::LetGoOldest(std::uint64_t now) {
  // The map is ordered by key, not by age, so the candidates are gathered and sorted; each
  // iterator survives the erasure of the others.
  std::vector<std::map<Key, Entry>::iterator> old;
  for (auto it = texts_.begin(); it != texts_.end(); ++it) {
    if (it->second.lastUsed < now) old.push_back(it);
  }
  std::sort(old.begin(), old.end(),
            [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
  for (const auto& it : old) {
    if (bytes_ <= kTextBytesKept) break;
    bytes_ -= Bytes(it->second);
    texts_.erase(it);
  }
}

void TextCache::Trim(std::uint64_t now) {
  if (texts_.size() <= kTextsKept) return;
  for (auto it = texts_.begin(); it != texts_.end();) {
    // Once over the threshold, everything unused in this update goes: of 300 entries with 40 just
    // used, 40 remain.
    if (it->second.lastUsed < now) {
      bytes_ -= Bytes(it->second);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

void TextCache::Clear() {
  texts_.clear();
  bytes_ = 0;
}

}  // namespace frontend
