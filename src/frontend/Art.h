#pragma once
// The game's pictures, painted in software as they are first needed: one card per catalogue
// entry (its emoji on a cream card, its number and its name), the boards (a 4x4 grid of their
// cards in a red frame, composed the first time a board is shown) and the menu's art (the
// backdrop with papel picado, the sun, the bean, the room buttons). Every picture is kept as a
// straight-alpha surface and as a texture of the renderer it was made for.
//
// A missing font is logged once and the art is drawn without it; a card whose emoji the font
// lacks (or that has none, like El arpa) gets drawn vector art instead. Nothing here stops the
// game.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scene {
struct CatalogueData;
}

namespace frontend {

// The font files the front end reads. Tests point these elsewhere to check the fallbacks.
struct FontFiles {
  std::string emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// A white rounded rectangle of the given pixel size on a transparent ground, with smooth edges
// (ARGB8888, straight alpha); tinted when drawn. Radius is clamped to half the shorter side.
SurfacePtr MakeRoundedRectSurface(int width, int height, float radius);

// The first code point of a UTF-8 string, or 0 when it is empty or malformed.
std::uint32_t FirstCodePoint(const std::string& utf8);

class Art {
 public:
  static constexpr int kCardWidth = 250;
  static constexpr int kCardHeight = 400;

  // Paints the first screen's art (backdrop and sun) at once; the rest on demand. `catalogue` may be null (no card art then).
  // The renderer must outlive this object.
  Art(SDL_Renderer* renderer, const scene::CatalogueData* catalogue, FontFiles fonts = {});
  ~Art();
  Art(const Art&) = delete;
  Art& operator=(const Art&) = delete;

  // The texture for a sprite key ("card:3", "board:0", "ui:sun"), or null when the key names no
  // picture. A board is composed on its first request.
  SDL_Texture* Texture(const std::string& key);
  // A greyed, flattened copy of the same picture, for widgets that cannot be used.
  SDL_Texture* GreyTexture(const std::string& key);
  // The same, from the smallest of the picture's halved copies that is still at least
  // width x height pixels: a picture shrunk a lot stays smooth instead of shimmering.
  SDL_Texture* Texture(const std::string& key, int width, int height, bool grey = false);
  // The picture's pixels (ARGB8888, straight alpha), or null. Composes a board if needed.
  const SDL_Surface* Surface(const std::string& key);

  // Paints one picture that nobody has asked for yet (menu art, then cards), so that they are
  // ready when a game needs them. Returns false once everything is painted.
  bool WarmUp();

  // After the renderer lost its textures (device reset): make them again from the surfaces.
  void ReloadTextures();

  bool hasEmojiFont() const { return emojiFontLoaded_; }
  bool hasTextFont() const { return textFontLoaded_; }
  // Cards drawn from vector art because their emoji is absent or not in the font.
  const std::vector<int>& drawnCards() const { return drawnCards_; }

 private:
  // A picture and its halved copies (levels[0] is the picture itself), each with its texture
  // and greyed texture once asked for.
  struct Entry {
    std::vector<SurfacePtr> levels;
    std::vector<TexturePtr> textures;
    std::vector<TexturePtr> greys;
  };

  Entry* Find(const std::string& key);
  Entry* Store(const std::string& key, SurfacePtr surface);
  SDL_Texture* LevelTexture(const std::string& key, Entry& e, std::size_t level, bool grey);
  SurfacePtr PaintBoard(int id);

  struct OpenFonts;

  SDL_Renderer* renderer_;
  const scene::CatalogueData* catalogue_;
  FontFiles fonts_;
  bool emojiFontLoaded_ = false;
  bool textFontLoaded_ = false;
  bool ttfReady_ = false;
  std::vector<int> drawnCards_;
  std::unique_ptr<OpenFonts> fonts_open_;  // kept open: cards are painted on demand
  std::vector<std::string> pending_;       // not painted yet, taken from the back
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace frontend
