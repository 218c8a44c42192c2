#pragma once
// The game's pictures. The menu's art (backdrop, sun, papel picado, bean, room buttons, badges,
// board background) is SVG under assets/art/, rendered by SDL2_image at the size the screen
// needs and kept as textures. Cards and boards are composed: a card from its SVG stock and
// frame, its emoji in the colour font (or drawn art), its number and its name; a board from its
// frame and its sixteen cards, the first time it is shown.
//
// A missing font or picture file is logged once and the art is drawn without it; a card whose
// emoji the font lacks (or that has none, like El arpa) gets drawn art instead. Nothing here
// stops the game.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frontend/art/CardArt.h"
#include "frontend/art/Pixels.h"
#include "frontend/art/Svg.h"

namespace frontend {

// The font files the front end reads. Tests point these elsewhere to check the fallbacks.
struct FontFiles {
  std::string emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// Where a picture of natW x natH pixels is drawn in a box of the canvas: the rectangle (canvas
// units; in the picture's proportions when `preserveAspect`) and its size in output pixels at
// `scale` pixels per canvas unit.
struct PictureFit {
  float w = 0, h = 0;
  int pixelW = 1, pixelH = 1;
};
PictureFit FitPicture(int natW, int natH, float boxW, float boxH, bool preserveAspect,
                      float scale);

// The largest size of a w x h picture's proportions that fits inside width x height pixels, at
// most 4096 a side: the size Art::Texture makes it at.
void FitInside(int w, int h, int width, int height, int* fitW, int* fitH);

// SVG art rendered ahead on other threads, for the first screen, while the window's renderer is
// still being made: the pictures (sprite key, the box they are drawn in on the canvas, whether
// in proportion) at `scale` output pixels per canvas unit. Art::Adopt takes the results.
struct AheadRequest {
  std::string key;
  float boxW = 0, boxH = 0;
  bool preserveAspect = true;
};
struct AheadPicture {
  std::string key;
  int width = 0, height = 0;
  SurfacePtr surface;
};
std::future<std::vector<AheadPicture>> RenderAhead(std::vector<AheadRequest> wanted, float scale,
                                                   std::filesystem::path artDir = {});

class Art {
 public:
  static constexpr int kCardWidth = CardPainting::kWidth;
  static constexpr int kCardHeight = CardPainting::kHeight;

  // `catalogue` may be null (no card art then). `artDir` holds the SVG files (empty: the
  // game's assets/art). Nothing is painted yet: every picture is made the first time it is
  // asked for. The renderer must outlive this object.
  Art(SDL_Renderer* renderer, const scene::CatalogueData* catalogue, FontFiles fonts = {},
      std::filesystem::path artDir = {});
  ~Art();
  Art(const Art&) = delete;
  Art& operator=(const Art&) = delete;

  // The picture's own size in pixels (a card 250x400, a board 650x1010, the sun 512x512);
  // false when the key ("card:3", "board:0", "ui:sun") names no picture. Nothing is painted.
  bool Size(const std::string& key, int* width, int* height);
  // The texture for a sprite key at the picture's own size, or null when the key names no
  // picture. A board is composed on its first request.
  SDL_Texture* Texture(const std::string& key);
  // A greyed, flattened copy of the same picture, for widgets that cannot be used.
  SDL_Texture* GreyTexture(const std::string& key);
  // The picture made to fit width x height output pixels, in proportion: SVG art rendered at
  // that size, a board composed at that size, a card resampled smoothly from its picture. The
  // last few sizes of each picture are kept.
  SDL_Texture* Texture(const std::string& key, int width, int height, bool grey = false);
  // The picture's pixels at its own size (ARGB8888, straight alpha), or null. Composed art may
  // be let go by the next call into the art: use the pixels before asking for more.
  const SDL_Surface* Surface(const std::string& key);
  // Keeps pictures rendered ahead (RenderAhead) as made at their sizes.
  void Adopt(std::vector<AheadPicture> pictures);

  // Composed art (cards, boards) is painted when first drawn and kept within bounds: the
  // pictures at their own size of the last kComposedKept, and of the copies at output sizes
  // the cards' last kCardCopyBytesKept (a screen of every card at the size of the call
  // record's fits) and the last kBoardCopiesKept boards, together at most kComposedBytesKept;
  // the newest copy is always kept. What was let go is painted again if it is asked for
  // again. A board drawn at a size is composed at that size and has no picture at its own
  // size unless that is asked for.
  static constexpr std::size_t kComposedKept = 1;
  static constexpr std::size_t kCardCopyBytesKept = std::size_t{3} << 19;  // 1.5 MB
  static constexpr std::size_t kBoardCopiesKept = 4;
  static constexpr std::size_t kComposedBytesKept = std::size_t{8} << 20;
  // How many composed pictures (at their own size), and copies of them at output sizes, are
  // kept, and the copies' pixels in bytes.
  std::size_t composedCount() const;
  std::size_t composedSizedCount() const;
  std::size_t composedSizedBytes() const;
  // Whether the picture at its own size, or a copy made at w x h, is held now.
  bool holdsPicture(const std::string& key) const;
  bool holdsCopy(const std::string& key, int w, int h) const;

  // The cards' words changed (the game's language): every card and board is painted again, from
  // `catalogue`, when next asked for. It must outlive this object, or the next call here.
  void SetCatalogue(const scene::CatalogueData* catalogue);
  // After the renderer lost its textures (device reset): they are made again when next asked.
  void ReloadTextures();
  // After the output changed size: the copies made at output sizes go, since every picture is
  // drawn at a size of the new output now, and are made at it when next asked.
  void OutputResized();

  bool hasEmojiFont() const { return emojiFontLoaded_; }
  bool hasTextFont() const { return textFontLoaded_; }
  // Cards drawn from vector art because their emoji is absent or not in the font.
  const std::vector<int>& drawnCards() const { return drawnCards_; }

 private:
  // A picture at its own size, its textures, and copies made at output sizes.
  struct Sized {
    int width = 0, height = 0;
    bool grey = false;
    TexturePtr texture;
    SurfacePtr ahead;  // rendered ahead, its texture not made yet
    std::uint64_t used = 0;
  };
  struct Entry {
    std::string svg;  // the SVG text, for SVG art; empty for composed art
    int width = 0, height = 0;
    SurfacePtr picture;  // at its own size; for SVG art made only when asked for
    TexturePtr texture, grey;
    std::vector<Sized> sized;
    std::uint64_t used = 0;  // composed art: when its picture was last asked for
    bool composedAtSize = false;  // composed art made straight at any size (a board)
  };

  Entry* Find(const std::string& key);
  // The own size of a composed key, and whether it is composed straight at other sizes;
  // false when it names no card or board.
  bool ComposedSize(const std::string& key, int* width, int* height, bool* atSize) const;
  const SDL_Surface* Picture(const std::string& key, Entry& e);
  SDL_Texture* MakeTexture(const std::string& key, const SDL_Surface* s, TexturePtr& slot, bool grey);
  TexturePtr TextureOf(const SDL_Surface* s);
  SDL_Texture* OwnSizeTexture(const std::string& key, bool grey);
  const std::string& PartSvg(const std::string& name);
  // Card `id` painted `width` pixels wide (its own size unless asked).
  SurfacePtr PaintCard(int id, int width = CardPainting::kWidth);
  // A card ("card:3") painted straight at width x height, for a card shown larger than its own
  // size; null when the key names no card.
  SurfacePtr CardAtSize(const std::string& key, int width, int height);
  // The picture of a composed key ("card:3", "board:0"), painted now; null when it names none.
  // A card is painted at its own size; a board at width x height.
  SurfacePtr Compose(const std::string& key, int width, int height);
  // Lets go of the least recently used composed pictures and copies beyond the bounds.
  void TrimComposed();

  struct OpenFonts;

  SDL_Renderer* renderer_;
  int streams_ = -1;  // -1: not asked yet; 1: SDL's software renderer, streaming textures
  const scene::CatalogueData* catalogue_;
  FontFiles fonts_;
  std::filesystem::path artDir_;
  bool emojiFontLoaded_ = false;
  bool textFontLoaded_ = false;
  bool ttfReady_ = false;
  std::vector<int> drawnCards_;
  std::unique_ptr<OpenFonts> fonts_open_;  // kept open: cards are painted on demand
  std::map<std::string, Entry, std::less<>> entries_;
  std::map<std::string, std::string, std::less<>> parts_;  // the card and board SVG parts
  SurfacePtr cardStock_;  // the stock every card is printed on, rendered once
  SurfacePtr faceGradient_;  // the map of the face's colour, the same on every card
  // The same two at the last size a card was painted at other than its own.
  SurfacePtr cardStockAtSize_, faceGradientAtSize_;
  std::set<std::string, std::less<>> missing_;             // keys already found to name nothing
  std::uint64_t uses_ = 0;
};

}  // namespace frontend
