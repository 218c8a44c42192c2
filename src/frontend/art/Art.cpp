/*
 * Turns picture keys into SDL surfaces and textures and keeps what it has made for reuse. A key
 * names either an SVG file or art composed here (a card, a board, a QR code); Find gives it an
 * entry, and an empty svg text in that entry marks composed art, which decides how it is made and
 * let go. Requests pass from Texture or Surface through Find to Picture or Compose, and
 * MakeTexture uploads the result. One use counter stamps composed pictures and sized copies so
 * that the oldest go first. RenderAhead works without an Art, on another thread, and Adopt takes
 * in its surfaces afterwards.
 */
#include "frontend/art/Art.h"

#include <SDL_ttf.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "frontend/sdl/RendererChoice.h"
#include "platform/log.h"
#include "scene/BoardLayout.h"
#include "scene/CatalogueFile.h"
#include "web/QrCode.h"

namespace frontend {

namespace {

// The catalogue position named by "card:N" or "board:N" (below `count`), or -1.
int NumberAfter(const std::string& key, std::string_view prefix, std::size_t count) {
  if (key.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string digits = key.substr(prefix.size());
  // Six digits at most keeps std::stoi within int's range, so it cannot throw here. With a count
  // of 54, "card:12" gives 12 and "card:54" gives -1.
  if (digits.empty() || digits.size() > 6 ||
      !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    return -1;
  }
  const int id = std::stoi(digits);
  return static_cast<std::size_t>(id) < count ? id : -1;
}

// The file name of an SVG sprite "ui:NAME": letters, digits and underscores only, so a key
// can never reach outside the art directory.
std::string SvgName(const std::string& key) {
  // An empty result means the key is no SVG sprite; Find then tries it as composed art and
  // RenderAhead skips it. The 64 characters include the prefix, which leaves 61 for the name.
  if (key.compare(0, 3, "ui:") != 0 || key.size() == 3 || key.size() > 64) return {};
  const std::string name = key.substr(3);
  const bool plain = std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
  });
  return plain ? name : std::string{};
}

// Copies at other sizes kept for one key, plain and grey counted together. Adopt stops adding at
// this limit, while Texture drops the least recently used copy to make room.
constexpr std::size_t kSizesKept = 4;

// Four bytes a pixel, so 100x200 is 80,000. The factors are widened to size_t before multiplying,
// so a large picture does not overflow int.
std::size_t PixelBytes(int w, int h) {
  return static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)) * 4;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

PictureFit FitPicture(int natW, int natH, float boxW, float boxH, bool preserveAspect,
                      float scale) {
  // Without a known natural size, or when the shape need not be kept, the picture fills the box.
  // Otherwise the tighter side decides: 200x100 in a 100x100 box gives s = 0.5 and 100x50, which
  // at a scale of 1.5 is 150x75 pixels. The pixel size is never below 1x1.
  PictureFit f{boxW, boxH, 1, 1};
  if (preserveAspect && natW > 0 && natH > 0) {
    const float s = std::min(boxW / static_cast<float>(natW), boxH / static_cast<float>(natH));
    f.w = static_cast<float>(natW) * s;
    f.h = static_cast<float>(natH) * s;
  }
  f.pixelW = std::max(1, static_cast<int>(std::lround(f.w * scale)));
  f.pixelH = std::max(1, static_cast<int>(std::lround(f.h * scale)));
  return f;
}




// Held through a pointer so that the destructor can close both fonts at a moment it chooses,
// before the font library shuts down.
struct Art::OpenFonts {
  FontPtr emoji;
  FontPtr bold;
};

Art::Art(SDL_Renderer* renderer, const scene::CatalogueData* catalogue, FontFiles fonts,
         std::filesystem::path artDir)
    : renderer_(renderer), catalogue_(catalogue), fonts_(std::move(fonts)),
      artDir_(artDir.empty() ? scene::AssetsDir() / "art" : std::move(artDir)),
      fonts_open_(std::make_unique<OpenFonts>()) {
  // SDL_ttf counts its initialisations, so a success is remembered and matched by one TTF_Quit in
  // the destructor. Without the library there are no fonts, but SVG art still works.
  if (TTF_Init() == 0) {
    ttfReady_ = true;
  } else {
    platform::log::Line(std::string("art: font library unavailable: ") + TTF_GetError());
  }
  const std::size_t cards = catalogue_ != nullptr ? catalogue_->cards.size() : 0;
  if (ttfReady_ && cards > 0) {
    fonts_open_->emoji = OpenFont(fonts_.emoji, CardPainting::kEmojiSize, "emoji");
    fonts_open_->bold = OpenFont(fonts_.bold, 30, "card text");
  }
  emojiFontLoaded_ = fonts_open_->emoji != nullptr;
  textFontLoaded_ = fonts_open_->bold != nullptr;

  // Which cards get drawn art is known from the font alone, before anything is painted.
  for (std::size_t i = 0; i < cards; ++i) {
    const auto& info = catalogue_->cards[i];
    const std::uint32_t cp = info.emoji ? FirstCodePoint(*info.emoji) : 0;
    // The order of the tests matters: the glyph lookup needs an open font, and a code point of 0
    // stands for a card with no emoji. Only the emoji's first code point is looked up.
    if (cp == 0 || !emojiFontLoaded_ || !TTF_GlyphIsProvided32(fonts_open_->emoji.get(), cp)) {
      drawnCards_.push_back(static_cast<int>(i));
    }
  }
}

Art::~Art() {
  // Fonts must be closed while SDL_ttf is still running, so they go before TTF_Quit. Clearing the
  // entries frees their textures, which needs the SDL renderer to be alive still.
  entries_.clear();
  fonts_open_.reset();
  if (ttfReady_) TTF_Quit();
}

const std::string& Art::PartSvg(const std::string& name) {
  auto it = parts_.find(name);
  if (it == parts_.end()) {
    const std::filesystem::path path = artDir_ / "parts" / (name + ".svg");
    // An unreadable file is kept as an empty text, so it is read and logged once and not again for
    // each card that uses it.
    it = parts_.emplace(name, ReadFile(path)).first;
    if (it->second.empty()) platform::log::Line("art: no picture at " + path.string());
  }
  return it->second;
}

// The id must be a valid position in a loaded catalogue; the callers get it from NumberAfter,
// which checks the range.
SurfacePtr Art::PaintCard(int id, int width) {
  // The stock and the face's map are the same on every card: kept at the card's own size and at
  // the last other size asked (a card shown larger than its own size).
  const auto atSize = [](SurfacePtr& own, SurfacePtr& other, int w, int h, const auto& render) {
    // Two slots let a card's own size survive while larger cards are painted. Asking for a third
    // size replaces the second slot, so a surface from there lasts only until the size changes. A
    // failed render leaves the slot empty and is tried again.
    SurfacePtr& slot = w == CardPainting::kWidth && h == CardPainting::kHeight ? own : other;
    if (!slot || slot->w != w || slot->h != h) slot = render(w, h);
    return slot.get();
  };
  const CardPainting painting{
      fonts_open_->bold.get(), fonts_open_->emoji.get(),
      [this](const std::string& name) -> const std::string& { return PartSvg(name); },
      [this, atSize](int w, int h) -> const SDL_Surface* {
        return atSize(cardStock_, cardStockAtSize_, w, h,
                      [this](int sw, int sh) { return RenderSvg(PartSvg("card"), sw, sh); });
      },
      [this, atSize](int w, int h) -> const SDL_Surface* {
        return atSize(faceGradient_, faceGradientAtSize_, w, h,
                      [this](int sw, int sh) { return FaceGradient(PartSvg("card_face"), sw, sh); });
      }};
  bool drawn = false;
  SurfacePtr card = painting.Paint(catalogue_->cards[static_cast<std::size_t>(id)], &drawn, width);
  // The constructor's list is a forecast from the font; painting may find another card that needs
  // drawn art. It is inserted in place, which keeps the list sorted and without duplicates.
  if (drawn && std::find(drawnCards_.begin(), drawnCards_.end(), id) == drawnCards_.end()) {
    drawnCards_.insert(std::upper_bound(drawnCards_.begin(), drawnCards_.end(), id), id);
  }
  return card;
}

// Loads a key's entry on first use, without painting anything. Null means that there is no such
// picture; the key is then remembered in missing_, so later calls neither read the disk nor log
// again.
Art::Entry* Art::Find(const std::string& key) {
  auto it = entries_.find(key);
  if (it != entries_.end()) return &it->second;
  if (missing_.count(key) != 0) return nullptr;
  if (const std::string name = SvgName(key); !name.empty()) {
    const std::filesystem::path path = artDir_ / (name + ".svg");
    std::string svg = ReadFile(path);
    Entry e;
    if (svg.empty() || !SvgSize(svg, &e.width, &e.height)) {
      platform::log::Line("art: no picture for " + key + " at " + path.string());
      missing_.insert(key);
      return nullptr;
    }
    // From here on, a non-empty svg marks the entry as file art. The text is kept so the picture
    // can be rendered again at other sizes without reading the file.
    e.svg = std::move(svg);
    return &entries_.emplace(key, std::move(e)).first->second;
  }
  // Composed art is known by its size alone until it is first drawn.
  Entry e;
  if (!ComposedSize(key, &e.width, &e.height, &e.composedAtSize)) {
    missing_.insert(key);
    return nullptr;
  }
  return &entries_.emplace(key, std::move(e)).first->second;
}

// A QR code painted at the size it is drawn, each pixel the module under it: no smoothing, so
// a camera reads sharp squares at any size.
SurfacePtr PaintQr(const web::QrModules& qr, int width, int height) {
  SurfacePtr s = NewSurface(width, height);
  if (!s) return s;
  SDL_LockSurface(s.get());
  for (int y = 0; y < s->h; ++y) {
    // The pitch is in bytes and can be larger than the row's pixels, so the row is found through a
    // byte pointer before it is treated as 32-bit pixels.
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    // Scales by integer division: with 25 modules on 200 rows, rows 0 to 7 read module 0 and row 8
    // reads module 1. Since y is below the height, the result stays below qr.size.
    const std::size_t my = static_cast<std::size_t>(y) * qr.size / static_cast<std::size_t>(s->h);
    for (int x = 0; x < s->w; ++x) {
      const std::size_t mx = static_cast<std::size_t>(x) * qr.size / static_cast<std::size_t>(s->w);
      row[x] = qr.Dark(mx, my) ? 0xFF000000u : 0xFFFFFFFFu;
    }
  }
  SDL_UnlockSurface(s.get());
  return s;
}

bool Art::ComposedSize(const std::string& key, int* width, int* height, bool* atSize) const {
  // QR codes come first because they need no catalogue. Their natural size is eight pixels a
  // module, so 25 modules give 200x200. The atSize flag tells Texture to compose the art anew at
  // each size instead of resampling it.
  if (const std::optional<std::string> text = web::QrText(key)) {
    const std::optional<web::QrModules> qr = web::QrFor(*text);
    if (!qr) return false;
    *width = *height = static_cast<int>(qr->size) * 8;
    *atSize = true;
    return true;
  }
  if (catalogue_ == nullptr) return false;
  if (NumberAfter(key, "card:", catalogue_->cards.size()) >= 0) {
    *width = kCardWidth;
    *height = kCardHeight;
    *atSize = false;
    return true;
  }
  if (NumberAfter(key, "board:", catalogue_->boards.size()) >= 0) {
    *width = scene::BoardLayout::kWidth;
    *height = scene::BoardLayout::kHeight;
    *atSize = true;
    return true;
  }
  return false;
}

// Paints composed art from nothing, and returns null on failure. QR codes and boards follow the
// given size; a card ignores it here, and its larger sizes go through CardAtSize. A board asks
// Surface for its cards, so this can run again inside itself through Picture.
SurfacePtr Art::Compose(const std::string& key, int width, int height) {
  if (const std::optional<std::string> text = web::QrText(key)) {
    const std::optional<web::QrModules> qr = web::QrFor(*text);
    return qr ? PaintQr(*qr, width, height) : nullptr;
  }
  if (catalogue_ == nullptr) return nullptr;
  SurfacePtr painted;
  if (const int card = NumberAfter(key, "card:", catalogue_->cards.size()); card >= 0) {
    painted = PaintCard(card);
  } else if (const int board = NumberAfter(key, "board:", catalogue_->boards.size()); board >= 0) {
    // A board is composed from its cards, each resampled into its cell as it is painted.
    painted = PaintBoard(catalogue_->boards[static_cast<std::size_t>(board)], PartSvg("board"),
                         [this](int id) { return Surface("card:" + std::to_string(id)); },
                         width, height);
  } else {
    return nullptr;
  }
  if (!painted) platform::log::Line("art: could not paint " + key + ": " + SDL_GetError());
  return painted;
}

SurfacePtr Art::CardAtSize(const std::string& key, int width, int height) {
  const int card = catalogue_ == nullptr ? -1 : NumberAfter(key, "card:", catalogue_->cards.size());
  if (card < 0) return nullptr;
  // Only the width is passed on, and the card's height follows from it. Rounding can then miss the
  // requested height, which the resampling below corrects.
  SurfacePtr painted = PaintCard(card, width);
  if (painted && (painted->w != width || painted->h != height)) {
    painted = Resampled(painted.get(), width, height);  // a pixel off the card's proportions
  }
  return painted;
}

// Keeps the memory held by composed art within bounds; SVG entries are skipped. Entries themselves
// stay, with their sizes, so a picture let go of is painted again when next asked for. Textures
// are freed here too, so a pointer from Texture should be asked for afresh rather than stored.
void Art::TrimComposed() {
  std::vector<Entry*> pictures;
  std::vector<Sized*> cardCopies, boardCopies;
  for (auto& [key, e] : entries_) {
    if (!e.svg.empty()) continue;
    if (e.picture) pictures.push_back(&e);
    // Copies are split by how they are made, so QR codes count among the boards.
    for (Sized& s : e.sized) (e.composedAtSize ? boardCopies : cardCopies).push_back(&s);
  }
  if (pictures.size() > kComposedKept) {
    std::sort(pictures.begin(), pictures.end(),
              [](const Entry* a, const Entry* b) { return a->used < b->used; });
    // Frees all but the newest kComposedKept. If that were 3 with 5 pictures, i = 0 and 1 pass the
    // test and the two oldest go. Copies at other sizes are not touched by this step.
    for (std::size_t i = 0; i + kComposedKept < pictures.size(); ++i) {
      pictures[i]->picture.reset();
      pictures[i]->texture.reset();
      pictures[i]->grey.reset();
    }
  }
  // Copies are let go oldest first, marked (width 0) and then erased entry by entry: cards
  // down to their bytes, boards down to their count, all of them down to the bytes of all;
  // the newest always stays.
  const auto oldestFirst = [](const Sized* a, const Sized* b) { return a->used < b->used; };
  // Drops from the oldest while there are too many copies or too many bytes. With a limit of 5 MB,
  // copies of 4, 3 and 2 MB hold 9; dropping the first leaves 5, which is within the limit. Copies
  // are only marked, since erasing one would shift its vector and spoil the other pointers held
  // here.
  const auto letGo = [&](std::vector<Sized*>& copies, std::size_t count, std::size_t bytes) {
    std::sort(copies.begin(), copies.end(), oldestFirst);
    std::size_t held = 0;
    for (const Sized* s : copies) held += s->width == 0 ? 0 : PixelBytes(s->width, s->height);
    for (std::size_t i = 0; i + 1 < copies.size() && (copies.size() - i > count || held > bytes); ++i) {
      if (copies[i]->width == 0) continue;
      held -= PixelBytes(copies[i]->width, copies[i]->height);
      copies[i]->width = 0;
    }
  };
  letGo(cardCopies, cardCopies.size(), kCardCopyBytesKept);
  letGo(boardCopies, kBoardCopiesKept, kComposedBytesKept);
  std::vector<Sized*> all = cardCopies;
  all.insert(all.end(), boardCopies.begin(), boardCopies.end());
  // Passing the list's own length as the count switches that limit off, so only bytes matter.
  // Copies marked by the earlier passes weigh nothing and are skipped.
  letGo(all, all.size(), kComposedBytesKept);
  for (auto& [key, e] : entries_) {
    if (e.svg.empty()) std::erase_if(e.sized, [](const Sized& s) { return s.width == 0; });
  }
}

std::size_t Art::composedCount() const {
  std::size_t n = 0;
  for (const auto& [key, e] : entries_) n += e.svg.empty() && e.picture ? 1 : 0;
  return n;
}

std::size_t Art::composedSizedCount() const {
  std::size_t n = 0;
  for (const auto& [key, e] : entries_) n += e.svg.empty() ? e.sized.size() : 0;
  return n;
}

std::size_t Art::composedSizedBytes() const {
  std::size_t n = 0;
  for (const auto& [key, e] : entries_) {
    if (!e.svg.empty()) continue;
    for (const Sized& s : e.sized) n += PixelBytes(s.width, s.height);
  }
  return n;
}

// Looks in entries_ directly and not through Find, so asking does not load or paint anything.
bool Art::holdsPicture(const std::string& key) const {
  const auto it = entries_.find(key);
  return it != entries_.end() && it->second.picture != nullptr;
}

bool Art::holdsCopy(const std::string& key, int w, int h) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  // A copy taken in by Adopt counts only once its texture has been made. Plain and grey copies are
  // not told apart.
  return std::any_of(it->second.sized.begin(), it->second.sized.end(),
                     [&](const Sized& s) { return s.width == w && s.height == h && s.texture; });
}

// Returns the pixels at the picture's own size, making them if they are not held; null if that
// fails, and the next call tries again. Asking for composed art also refreshes its use stamp.
const SDL_Surface* Art::Picture(const std::string& key, Entry& e) {
  if (!e.picture && !e.svg.empty()) {
    e.picture = RenderSvg(e.svg, e.width, e.height);
    if (!e.picture) platform::log::Line("art: could not render " + key + ": " + SDL_GetError());
  }
  if (e.svg.empty()) {
    e.used = ++uses_;
    if (!e.picture) {  // not painted yet, or let go of: painted now
      e.picture = Compose(key, e.width, e.height);
      // Painting a board stamps its cards with later numbers than the board got above. Without a
      // new stamp the trim that follows could let go of the very picture about to be returned.
      e.used = ++uses_;  // after the cards a board is painted from
      TrimComposed();
    }
  }
  return e.picture.get();
}

// Fills the slot once and afterwards returns what it holds, so the caller must pass the slot that
// belongs to this size and this greyness. Without a renderer or a surface it returns null.
SDL_Texture* Art::MakeTexture(const std::string& key, const SDL_Surface* s, TexturePtr& slot,
                              bool grey) {
  if (slot || renderer_ == nullptr || s == nullptr) return slot.get();
  // Declared outside the block because s points into it until the texture has been made.
  SurfacePtr greyed;
  if (grey) {
    greyed = Greyed(s);
    s = greyed.get();
  }
  if (s != nullptr) slot = TextureOf(s);
  if (!slot) {
    platform::log::Line("art: no texture for " + key + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(slot.get(), SDL_BLENDMODE_BLEND);
  MarkOpaque(slot.get(), OpaqueInside(s));
  // Smooth when scaled, whatever the scale-quality hint was when the renderer was made.
  SDL_SetTextureScaleMode(slot.get(), SDL_ScaleModeLinear);
  return slot.get();
}

// With SDL's software renderer a picture goes into a streaming texture, whose pixels the
// painter can read where they lie to stretch it itself; the pixels are those a static
// texture would hold.
TexturePtr Art::TextureOf(const SDL_Surface* s) {
  // A negative value means not yet asked; the answer is kept for later textures.
  if (streams_ < 0) streams_ = IsSoftwareRenderer(renderer_);
  // The pixels are copied in without conversion, so the surface must already have the texture's
  // format. Other formats, and a streaming texture that could not be made or filled, take the
  // ordinary path below.
  if (streams_ == 1 && s->format->format == SDL_PIXELFORMAT_ARGB8888) {
    TexturePtr t(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   s->w, s->h));
    if (t && SDL_UpdateTexture(t.get(), nullptr, s->pixels, s->pitch) == 0) return t;
  }
  return TexturePtr(SDL_CreateTextureFromSurface(renderer_, const_cast<SDL_Surface*>(s)));
}

bool Art::Size(const std::string& key, int* width, int* height) {
  Entry* e = Find(key);
  if (e == nullptr) return false;
  *width = e->width;
  *height = e->height;
  return true;
}

SDL_Texture* Art::OwnSizeTexture(const std::string& key, bool grey) {
  Entry* e = Find(key);
  if (e == nullptr) return nullptr;
  TexturePtr& slot = grey ? e->grey : e->texture;
  // Only SVG art returns early. Composed art goes on through Picture even when its texture exists,
  // because that renews its stamp; otherwise a picture drawn on each frame would look old to
  // TrimComposed.
  if (slot && !e->svg.empty()) return slot.get();
  SDL_Texture* texture = MakeTexture(key, Picture(key, *e), slot, grey);
  // SVG art is drawn from its texture; its pixels are rendered again if they are asked for.
  if (!e->svg.empty()) e->picture.reset();
  return texture;
}

SDL_Texture* Art::Texture(const std::string& key) { return OwnSizeTexture(key, false); }

SDL_Texture* Art::GreyTexture(const std::string& key) { return OwnSizeTexture(key, true); }

// Finds the largest size with the picture's proportions inside the box, with neither side over
// 4096. A 200x100 picture in a 150x150 box takes the smaller of 0.75 and 1.5 and becomes 150x75.
// Zero or negative sizes count as 1, which avoids dividing by zero.
void FitInside(int w, int h, int width, int height, int* fitW, int* fitH) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  const double fit = std::min({static_cast<double>(std::max(width, 1)) / w,
                               static_cast<double>(std::max(height, 1)) / h, 4096.0 / w,
                               4096.0 / h});
  *fitW = std::max(1, static_cast<int>(std::lround(w * fit)));
  *fitH = std::max(1, static_cast<int>(std::lround(h * fit)));
}

std::future<std::vector<AheadPicture>> RenderAhead(std::vector<AheadRequest> wanted, float scale,
                                                   std::filesystem::path artDir) {
  if (artDir.empty()) artDir = scene::AssetsDir() / "art";
  // The task owns copies of all it uses and makes surfaces only, since textures belong to the
  // renderer and its thread. Keys that are not SVG sprites, or whose files cannot be read, are
  // left out of the result.
  return std::async(std::launch::async, [wanted = std::move(wanted), scale, artDir] {
    std::vector<AheadPicture> made;
    for (const AheadRequest& r : wanted) {
      const std::string name = SvgName(r.key);
      if (name.empty()) continue;
      const std::string svg = ReadFile(artDir / (name + ".svg"));
      int natW = 0, natH = 0;
      if (svg.empty() || !SvgSize(svg, &natW, &natH)) continue;
      // As the renderer asks: the box in the picture's proportions, in output pixels.
      const PictureFit box = FitPicture(natW, natH, r.boxW, r.boxH, r.preserveAspect, scale);
      AheadPicture picture{r.key, 0, 0, nullptr};
      FitInside(natW, natH, box.pixelW, box.pixelH, &picture.width, &picture.height);
      // At its natural size a picture is served from the entry's own texture, so a copy made ahead
      // would not be looked at.
      if (picture.width == natW && picture.height == natH) continue;
      picture.surface = RenderSvg(svg, picture.width, picture.height);
      if (picture.surface) made.push_back(std::move(picture));
    }
    return made;
  });
}

// Stores surfaces as sized copies without textures; Texture uploads one when that exact size is
// first asked for. Keys that are unknown or not SVG art are passed over, as are pictures beyond
// kSizesKept.
void Art::Adopt(std::vector<AheadPicture> pictures) {
  for (AheadPicture& a : pictures) {
    Entry* e = Find(a.key);
    if (e == nullptr || e->svg.empty() || !a.surface) continue;
    Sized s;
    s.width = a.width;
    s.height = a.height;
    s.ahead = std::move(a.surface);
    if (e->sized.size() < kSizesKept) e->sized.push_back(std::move(s));
  }
}

// Returns the key's texture fitted inside the given box, from a kept copy when one matches in size
// and greyness. The texture belongs to this object, and later calls may free it when copies are
// trimmed.
SDL_Texture* Art::Texture(const std::string& key, int width, int height, bool grey) {
  Entry* e = Find(key);
  if (e == nullptr) return nullptr;
  int w = 0, h = 0;
  FitInside(e->width, e->height, width, height, &w, &h);
  if (w == e->width && h == e->height) return grey ? GreyTexture(key) : Texture(key);
  ++uses_;
  for (Sized& s : e->sized) {
    if (s.width == w && s.height == h && s.grey == grey) {
      s.used = uses_;
      if (!s.texture && s.ahead) {
        MakeTexture(key, s.ahead.get(), s.texture, grey);
        s.ahead.reset();
      }
      return s.texture.get();
    }
  }
  // SVG art and boards are made straight at the size; a card shown larger than its own size is
  // painted at that size, and one shown smaller resampled from its picture.
  SurfacePtr made = !e->svg.empty()     ? RenderSvg(e->svg, w, h)
                    : e->composedAtSize ? Compose(key, w, h)
                    : w > e->width      ? CardAtSize(key, w, h)
                                        : Resampled(Picture(key, *e), w, h);
  if (!made) {
    platform::log::Line("art: could not make " + key + " at " + std::to_string(w) + "x" +
                        std::to_string(h) + ": " + SDL_GetError());
    return nullptr;
  }
  if (e->sized.size() >= kSizesKept) {
    e->sized.erase(std::min_element(e->sized.begin(), e->sized.end(),
                                    [](const Sized& a, const Sized& b) { return a.used < b.used; }));
  }
  Sized s;
  s.width = w;
  s.height = h;
  s.grey = grey;
  // Counted again because making the copy may have stamped other pictures; this one has to be the
  // newest when TrimComposed runs.
  s.used = ++uses_;
  if (MakeTexture(key, made.get(), s.texture, grey) == nullptr) return nullptr;
  e->sized.push_back(std::move(s));
  // Taken before the trim, which may move the copies within their vector. The texture itself stays
  // where it is; only its owner moves.
  SDL_Texture* texture = e->sized.back().texture.get();
  if (e->svg.empty()) TrimComposed();  // the copy just made is the newest: it stays
  return texture;
}

// The surface stays owned by the entry. For SVG art it is freed when an own-size texture is next
// made from it, and for composed art when it is trimmed, so use it at once.
const SDL_Surface* Art::Surface(const std::string& key) {
  Entry* e = Find(key);
  return e == nullptr ? nullptr : Picture(key, *e);
}

void Art::OutputResized() {
  // Sized copies were made for the old output's pixels. Pictures and textures at their own size do
  // not depend on it and stay.
  for (auto& [key, e] : entries_) e.sized.clear();
#if defined(__GLIBC__)
  // Pictures of a whole window's size were just let go; glibc would keep their pages resident.
  malloc_trim(0);
#endif
}

void Art::SetCatalogue(const scene::CatalogueData* catalogue) {
  catalogue_ = catalogue;
  // Card and board keys are positions in the catalogue, so under a new one they can name other
  // pictures. QR codes go as well and are composed again when asked for; SVG art stays.
  std::erase_if(entries_, [](const auto& entry) { return entry.second.svg.empty(); });
}

// Own-size surfaces are kept, so composed pictures need only a new upload. Sized copies hold no
// pixels once uploaded and are made again in full.
void Art::ReloadTextures() {
  for (auto& [key, e] : entries_) {
    e.texture.reset();
    e.grey.reset();
    e.sized.clear();
  }
}

}  // namespace frontend
