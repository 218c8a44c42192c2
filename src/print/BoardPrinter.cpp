#include "print/BoardPrinter.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "rules/BoardLayout.h"
#include "rules/Deck.h"
#include "scene/CardDesign.h"
#include "scene/CatalogueFile.h"

namespace print {

namespace {

constexpr double kMargin = 40;       // points from the paper's edge
constexpr double kTitle = 34;        // a board's title line
// A crop mark starts a little way from the corner: far on a board's wide margin, near on the
// cards' narrow gaps.
struct Marks {
  double gap, length;
};
constexpr Marks kBoardMarks{4, 12}, kCardMarks{2, 4};
constexpr double kDpi = 300;         // the emoji pictures' resolution
constexpr int kCardColumns = 8, kCardRows = 7;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fonts as cairo faces, each holding its FreeType face until cairo lets go of it.
class Fonts {
 public:
  explicit Fonts(const PrintOptions& options) {
    // One FreeType library for the process: cairo may keep a face in its cache after the
    // print is done, and a face must not outlive its library.
    static FT_Library library = [] {
      FT_Library l = nullptr;
      return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    library_ = library;
    emoji_ = Open(options.emojiFont, FT_LOAD_COLOR, true);
    bold_ = Open(options.boldFont, FT_LOAD_DEFAULT, false);
  }
  ~Fonts() {
    if (emoji_ != nullptr) cairo_font_face_destroy(emoji_);
    if (bold_ != nullptr) cairo_font_face_destroy(bold_);
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  cairo_font_face_t* emoji() const { return emoji_; }
  cairo_font_face_t* bold() const { return bold_; }
  // Whether the emoji font draws this code point.
  bool HasGlyph(std::uint32_t cp) const {
    return emojiFace_ != nullptr && FT_Get_Char_Index(emojiFace_, cp) != 0;
  }

 private:
  cairo_font_face_t* Open(const std::string& path, int flags, bool emoji) {
    if (library_ == nullptr) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path.c_str(), 0, &face) != 0) return nullptr;
    // A colour font of bitmaps has one strike; it is chosen before cairo scales it.
    if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, flags);
    static const cairo_user_data_key_t key{};
    if (cairo_font_face_set_user_data(cf, &key, face,
                                      [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); }) !=
        CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(cf);
      FT_Done_Face(face);
      return nullptr;
    }
    if (emoji) emojiFace_ = face;
    return cf;
  }

  FT_Library library_ = nullptr;
  FT_Face emojiFace_ = nullptr;
  cairo_font_face_t* emoji_ = nullptr;
  cairo_font_face_t* bold_ = nullptr;
};

void SetInk(cairo_t* cr, scene::Rgb c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// Draws an SVG document into (x, y, w, h) of the current user space; false when it cannot.
bool DrawSvg(cairo_t* cr, const std::string& svg, double x, double y, double w, double h) {
  if (svg.empty()) return false;
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (handle == nullptr) {
    if (error != nullptr) g_error_free(error);
    return false;
  }
  const RsvgRectangle viewport{x, y, w, h};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  g_object_unref(handle);
  return drawn;
}

// One line of bold ink centred on (cx, cy), at the largest size from `size` down to
// `minSize` that fits maxWidth.
void CentredText(cairo_t* cr, const Fonts& fonts, const std::string& text, double size,
                 double minSize, double maxWidth, double cx, double cy) {
  if (fonts.bold() == nullptr || text.empty()) return;
  cairo_set_font_face(cr, fonts.bold());
  cairo_text_extents_t ext{};
  for (double s = size; s >= minSize; s -= 1) {
    cairo_set_font_size(cr, s);
    cairo_text_extents(cr, text.c_str(), &ext);
    if (ext.x_advance <= maxWidth) break;
  }
  cairo_font_extents_t font{};
  cairo_font_extents(cr, &font);
  SetInk(cr, scene::kCardInk);
  cairo_move_to(cr, cx - ext.x_advance / 2, cy + (font.ascent - font.descent) / 2);
  cairo_show_text(cr, text.c_str());
}

std::uint32_t FirstCodePoint(const std::string& s) {
  if (s.empty()) return 0;
  const auto b = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (b(0) < 0x80) return b(0);
  const int n = b(0) >= 0xF0 ? 4 : b(0) >= 0xE0 ? 3 : 2;
  if (s.size() < static_cast<std::size_t>(n)) return 0;
  std::uint32_t cp = b(0) & (0x7F >> (n + 1));
  for (int i = 1; i < n; ++i) cp = (cp << 6) | (b(static_cast<std::size_t>(i)) & 0x3F);
  return cp;
}

// The deck's pictures as the cards print them, drawn once each.
class Pictures {
 public:
  Pictures(const scene::CatalogueData& catalogue, const Fonts& fonts,
           const std::filesystem::path& artDir)
      : catalogue_(catalogue), fonts_(fonts) {
    for (const char* part : {"card", "card_face", "board", "harp", "medallion"}) {
      parts_[part] = ReadFile(artDir / "parts" / (std::string(part) + ".svg"));
    }
  }
  ~Pictures() {
    for (auto& [id, s] : emoji_) cairo_surface_destroy(s);
  }
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  const std::string& Part(const std::string& name) { return parts_[name]; }

  // The card's emoji as a square picture `pixels` wide at most, or null when it has none the
  // font draws. Drawn at the first size asked for (the largest the pages need).
  cairo_surface_t* Emoji(int id, int pixels) {
    if (auto it = emoji_.find(id); it != emoji_.end()) return it->second;
    const auto& info = catalogue_.cards[static_cast<std::size_t>(id)];
    const std::uint32_t cp = info.emoji ? FirstCodePoint(*info.emoji) : 0;
    cairo_surface_t* picture = nullptr;
    if (cp != 0 && fonts_.emoji() != nullptr && fonts_.HasGlyph(cp)) {
      picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
      cairo_t* cr = cairo_create(picture);
      cairo_set_font_face(cr, fonts_.emoji());
      cairo_set_font_size(cr, 100);
      cairo_text_extents_t ink{};
      cairo_text_extents(cr, info.emoji->c_str(), &ink);
      // Fitted on its ink, as the screen's art fits it.
      const double side = std::max(ink.width, ink.height);
      if (side > 0) {
        const double scale = pixels / side;
        cairo_scale(cr, scale, scale);
        cairo_move_to(cr, -ink.x_bearing + (side - ink.width) / 2,
                      -ink.y_bearing + (side - ink.height) / 2);
        cairo_show_text(cr, info.emoji->c_str());
      }
      cairo_destroy(cr);
    }
    emoji_[id] = picture;
    return picture;
  }

 private:
  const scene::CatalogueData& catalogue_;
  const Fonts& fonts_;
  std::map<std::string, std::string> parts_;
  std::map<int, cairo_surface_t*> emoji_;
};

// The card's picture: its emoji with a soft shadow, or the harp, or a medallion with its
// initial, in card-stock units.
void DrawPicture(cairo_t* cr, Pictures& pictures, const Fonts& fonts,
                 const scene::CatalogueData::CardInfo& info, int id, double pointsPerUnit) {
  using namespace scene;
  const int pixels = static_cast<int>(std::ceil(kPictureBox * 0.9 * pointsPerUnit / 72 * kDpi));
  if (cairo_surface_t* emoji = pictures.Emoji(id, std::max(pixels, 16))) {
    const double side = kPictureBox * 0.9;
    const double scale = side / cairo_image_surface_get_width(emoji);
    const double x = kPictureCx - side / 2, y = kPictureCy - side / 2;
    cairo_save(cr);
    cairo_translate(cr, x + 5, y + 6);
    cairo_scale(cr, scale, scale);
    SetInk(cr, kCardInk, 0.22);
    cairo_mask_surface(cr, emoji, 0, 0);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, emoji, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return;
  }
  if (IsHarp(info.name)) {
    DrawSvg(cr, pictures.Part("harp"), kPictureCx - 100, kPictureCy - 140, 200, 280);
    return;
  }
  DrawSvg(cr, Filled(pictures.Part("medallion"), MedallionValues(PastelFor(info.number))),
          kPictureCx - 88, kPictureCy - 88, 180, 180);
  CentredText(cr, fonts, InitialOf(info.name), 58, 58, 80, kPictureCx, kPictureCy);
}

// Card `id` drawn into `box` (points), as the screen's art draws it.
void DrawCard(cairo_t* cr, Pictures& pictures, const Fonts& fonts,
              const scene::CatalogueData& catalogue, int id, const Box& box) {
  using namespace scene;
  const auto& info = catalogue.cards[static_cast<std::size_t>(id)];
  cairo_save(cr);
  cairo_translate(cr, box.x, box.y);
  const double unit = box.w / kCardWidth;
  cairo_scale(cr, unit, box.h / kCardHeight);

  const std::string number = std::to_string(info.number);
  double tabW = 14, tabH = 30;
  if (fonts.bold() != nullptr) {
    cairo_set_font_face(cr, fonts.bold());
    cairo_set_font_size(cr, 26);
    cairo_text_extents_t ext{};
    cairo_text_extents(cr, number.c_str(), &ext);
    cairo_font_extents_t font{};
    cairo_font_extents(cr, &font);
    tabW = ext.x_advance;
    tabH = font.height;
  }
  // The stock, and printed on it the card's colour and its number tab.
  if (!DrawSvg(cr, pictures.Part("card"), 0, 0, kCardWidth, kCardHeight)) {
    cairo_set_source_rgb(cr, 1, 246 / 255.0, 228 / 255.0);  // no stock: a plain cream card
    cairo_rectangle(cr, 0, 0, kCardWidth, kCardHeight);
    cairo_fill(cr);
  }
  DrawSvg(cr, Filled(pictures.Part("card_face"), CardStockValues(info.number, tabW, tabH)), 0, 0,
          kCardWidth, kCardHeight);
  DrawPicture(cr, pictures, fonts, info, id, unit);
  if (fonts.bold() != nullptr) {
    cairo_font_extents_t font{};
    cairo_set_font_size(cr, 26);
    cairo_font_extents(cr, &font);
    SetInk(cr, kCardInk);
    cairo_move_to(cr, kFrameX + 13, kFrameY + 7 + font.ascent);
    cairo_show_text(cr, number.c_str());
  }
  CentredText(cr, fonts, info.name, 30, 16, kCardWidth - 28, kCardWidth / 2.0, kNameCy);
  cairo_restore(cr);
}

// Four corner marks just outside `box`, to cut by.
void CropMarks(cairo_t* cr, const Box& box, Marks marks) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 0.5);
  for (const double x : {box.x, box.x + box.w}) {
    for (const double y : {box.y, box.y + box.h}) {
      const double sx = x == box.x ? -1 : 1, sy = y == box.y ? -1 : 1;
      cairo_move_to(cr, x + sx * marks.gap, y);
      cairo_line_to(cr, x + sx * (marks.gap + marks.length), y);
      cairo_move_to(cr, x, y + sy * marks.gap);
      cairo_line_to(cr, x, y + sy * (marks.gap + marks.length));
    }
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

void Title(cairo_t* cr, const Fonts& fonts, const std::string& text, double cx, double cy) {
  if (fonts.bold() == nullptr) return;
  cairo_set_font_face(cr, fonts.bold());
  cairo_set_font_size(cr, 18);
  cairo_text_extents_t ext{};
  cairo_text_extents(cr, text.c_str(), &ext);
  SetInk(cr, scene::kCardInk);
  cairo_move_to(cr, cx - ext.x_advance / 2, cy);
  cairo_show_text(cr, text.c_str());
}

void DrawBoard(cairo_t* cr, Pictures& pictures, const Fonts& fonts,
               const scene::CatalogueData& catalogue, std::size_t board, const Box& box,
               const std::string& title) {
  if (!DrawSvg(cr, pictures.Part("board"), box.x, box.y, box.w, box.h)) {
    cairo_set_source_rgb(cr, 0x6E / 255.0, 0, 0x2C / 255.0);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_fill(cr);
  }
  const std::vector<int>& ids = catalogue.boards[board];
  for (int i = 0; i < rules::BoardLayout::kCells && static_cast<std::size_t>(i) < ids.size(); ++i) {
    DrawCard(cr, pictures, fonts, catalogue, ids[static_cast<std::size_t>(i)], CellBox(box, i));
  }
  CropMarks(cr, box, kBoardMarks);
  // Titled as the game titles it: its catalogue number counted from 1.
  Title(cr, fonts, platform::Fill(title, {std::to_string(board + 1)}), box.x + box.w / 2,
        box.y - 12);
}

Box CardPlace(Paper paper, int i) {
  const PageSize page = SizeOf(paper);
  constexpr double kGap = 10;
  const double w = std::min(
      (page.width - 2 * kMargin - (kCardColumns - 1) * kGap) / kCardColumns,
      (page.height - 2 * kMargin - kTitle - (kCardRows - 1) * kGap) / kCardRows *
          scene::kCardWidth / scene::kCardHeight);
  const double h = w * scene::kCardHeight / scene::kCardWidth;
  const double left = (page.width - (kCardColumns * w + (kCardColumns - 1) * kGap)) / 2;
  return Box{left + (i % kCardColumns) * (w + kGap),
             kMargin + kTitle + static_cast<double>(i / kCardColumns) * (h + kGap), w, h};
}

// A new file of its own beside `pdf` (created, never opened if something is there), with the
// permissions a new file gets: the pages go there and it is renamed over `pdf` at the end, so
// the file is never half written.
bool OpenPartial(const std::filesystem::path& pdf, std::FILE*& out, std::string& partial) {
  partial = pdf.string() + ".XXXXXX";
  const int fd = ::mkstemp(partial.data());
  if (fd < 0) return false;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    ::close(fd);
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

cairo_status_t WriteTo(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

PageSize SizeOf(Paper paper) {
  return paper == Paper::kLetter ? PageSize{612, 792} : PageSize{595.2756, 841.8898};
}

Box BoardBox(Paper paper, int slot) {
  const PageSize portrait = SizeOf(paper);
  const double pageW = portrait.height, pageH = portrait.width;  // boards print landscape
  const double h = pageH - 2 * kMargin - kTitle;
  const double w = h * rules::BoardLayout::kWidth / rules::BoardLayout::kHeight;
  const double gap = (pageW - 2 * w) / 3;
  return Box{gap + slot * (w + gap), kMargin + kTitle, w, h};
}

Box CellBox(const Box& board, int i) {
  const rules::CellRect r = rules::BoardLayout::Cell(static_cast<float>(board.w), i);
  return Box{board.x + r.x, board.y + r.y, r.w, r.h};
}

namespace {

// The boards two to a landscape page, then the cards on an upright one; empty, or what went
// wrong.
std::string DrawPages(const scene::CatalogueData& catalogue, std::FILE* out,
                      const std::filesystem::path& artDir, const PrintOptions& options) {
  const PageSize portrait = SizeOf(options.paper);
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(WriteTo, out, portrait.height, portrait.width);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return "cannot make the PDF";
  }
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                 options.words.documentTitle.c_str());
  std::string error;
  Fonts fonts(options);
  Pictures pictures(catalogue, fonts, artDir);
  cairo_t* cr = cairo_create(surface);
  for (std::size_t b = 0; b < catalogue.boards.size(); ++b) {
    DrawBoard(cr, pictures, fonts, catalogue, b, BoardBox(options.paper, static_cast<int>(b % 2)),
              options.words.boardTitle);
    if (b % 2 == 1 || b + 1 == catalogue.boards.size()) cairo_show_page(cr);
  }
  // The deck for a caller without a screen, on an upright page.
  cairo_pdf_surface_set_size(surface, portrait.width, portrait.height);
  Title(cr, fonts, options.words.cardsTitle, portrait.width / 2, kMargin + 16);
  for (std::size_t i = 0; i < catalogue.cards.size(); ++i) {
    const Box place = CardPlace(options.paper, static_cast<int>(i));
    DrawCard(cr, pictures, fonts, catalogue, static_cast<int>(i), place);
    CropMarks(cr, place, kCardMarks);
  }
  cairo_show_page(cr);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) error = cairo_status_to_string(cairo_status(cr));
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (error.empty() && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(cairo_surface_status(surface));
  }
  cairo_surface_destroy(surface);
  return error;
}

}  // namespace

std::string PrintBoards(const scene::CatalogueData& catalogue, const std::filesystem::path& pdf,
                        const PrintOptions& options) {
  const std::filesystem::path artDir =
      options.artDir.empty() ? scene::AssetsDir() / "art" : options.artDir;
  // Only a regular file, or nothing, is replaced: never a device, a pipe or a folder.
  std::error_code ec;
  const std::filesystem::file_status there = std::filesystem::status(pdf, ec);
  if (std::filesystem::exists(there) && !std::filesystem::is_regular_file(there)) {
    return pdf.string() + " is not a regular file";
  }
  std::FILE* out = nullptr;
  std::string partial;
  if (!OpenPartial(pdf, out, partial)) return "cannot write " + pdf.string();
  const std::string error = DrawPages(catalogue, out, artDir, options);
  const bool closed = std::fclose(out) == 0;
  std::string result = error.empty() && !closed ? "cannot write " + pdf.string() : error;
  if (result.empty()) {
    std::filesystem::rename(partial, pdf, ec);
    if (ec) result = "cannot write " + pdf.string() + ": " + ec.message();
  }
  if (!result.empty()) std::filesystem::remove(partial, ec);
  return result;
}

}  // namespace print
