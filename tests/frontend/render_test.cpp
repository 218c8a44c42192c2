// The SDL front end: what the renderer puts on screen for hand-built scenes (drawn with a
// software renderer into an off-screen picture), the card and menu art, the input layer, and
// the window loop on SDL's off-screen video driver.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frontend/art/Art.h"
#include "frontend/art/CardArt.h"
#include "frontend/window/Input.h"
#include "frontend/paint/Renderer.h"
#include "frontend/art/Svg.h"
#include "frontend/paint/TextCache.h"
#include "frontend/window/Window.h"
#include "platform/engine.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/scene.h"
#include "platform/widgets.h"
#include "scene/CatalogueFile.h"
#include "scene/SceneBuilder.h"
#include "platform/frame_pacer.h"
#include "shell/ElementoGiratorio.h"
#include "shell/GameManager.h"
#include "solo/GamePlayAlone.h"

namespace {

using platform::Clock;
using platform::Color;
using platform::Engine;
using platform::GameObject;
using platform::Rect;
using platform::Scene;

// The tests rely on this ratio of exactly 2: Target::Canvas and Region::Of both divide canvas
// units by two, and kW doubles as the row length when pixels from Target::Pixels are indexed. A
// different output size would need those divisions changed along with it.
constexpr int kW = 540, kH = 960;  // half the canvas: one output pixel is two canvas units
constexpr Color kRed{220, 30, 30, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kRosa{228, 0, 124, 255};
constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kCream{255, 245, 225, 255};

// Loads the catalogue on the first call and keeps it in a function static, so its address stays
// valid until the program ends. The renderers and art caches in these tests are given that address
// rather than a catalogue of their own.
const scene::CatalogueData& Catalogue() {
  static const scene::CatalogueData data =
      scene::LoadCatalogue(std::filesystem::path(LOTERIA_DEFAULT_ASSETS) / "catalogue.json");
  return data;
}

// The directory in these paths is not expected to exist, so opening any of the three fonts fails.
// The tests also search the log for the regular and emoji paths to count the reports, so the three
// names have to differ from one another.
const frontend::FontFiles kNoFonts{"/nonexistent/loteria-test/emoji.ttf",
                                   "/nonexistent/loteria-test/regular.ttf",
                                   "/nonexistent/loteria-test/bold.ttf"};

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Takes the channels out of a pixel with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
// 7, and drops the top byte. 0xFFDC1E1E gives 220, 30, 30, which is kRed. ARGB8888 and RGB888 both
// place their colours this way, so pictures of either format can be read with it.
Rgb Split(Uint32 p) {
  return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
             static_cast<int>(p & 0xFF)};
}

// The spread between the strongest and the weakest channel: any grey, black or white gives 0, and
// kRosa gives 228 - 0 = 228. Tests use it to tell coloured parts from grey ones whatever their
// brightness.
int Chroma(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }
// Brightness on a scale of 0 to 255, since the three weights add up to 1. kCream comes to about
// 246 and kRed to about 87, so a threshold in between tells cream from red.
double Luma(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// An off-screen picture with a software renderer drawing into it.
class Target {
 public:
  // The surface is declared before the renderer, so it is already set when the renderer's
  // initialiser tests it. If the surface could not be made both pointers are null, and the pixel
  // readers and width() and height() must not be called.
  Target(int w, int h, Uint32 format = SDL_PIXELFORMAT_ARGB8888)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}
  // The renderer goes first because it draws into the surface and may still refer to it while it
  // is being destroyed.
  ~Target() {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
  }
  // Both pointers are owned, so a copy would destroy the same renderer and surface a second time.
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Surface* surface() const { return surface_; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }

  // SDL may hold drawing commands back in a batch, so they are flushed before memory is read;
  // without that the pixel could be from before the last draw. The pitch is in bytes and is
  // divided by 4 to step in 32-bit pixels. The point must lie inside the surface, as nothing is
  // checked here.
  Uint32 At(int x, int y) const {
    SDL_RenderFlush(renderer_);
    return static_cast<const Uint32*>(surface_->pixels)[y * (surface_->pitch / 4) + x];
  }
  Rgb RgbAt(int x, int y) const { return Split(At(x, y)); }
  // At a canvas point (the output is half the canvas).
  Rgb Canvas(float x, float y) const { return RgbAt(static_cast<int>(x / 2), static_cast<int>(y / 2)); }

  // Copies the picture row by row and leaves out any padding at the end of a row, so pixel (x, y)
  // is always at y * width + x in the result. CountDifferent and the tests that index with kW
  // depend on that packing.
  std::vector<Uint32> Pixels() const {
    SDL_RenderFlush(renderer_);
    std::vector<Uint32> out;
    for (int y = 0; y < surface_->h; ++y) {
      const auto* row = static_cast<const Uint32*>(surface_->pixels) + y * (surface_->pitch / 4);
      out.insert(out.end(), row, row + surface_->w);
    }
    return out;
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

// The output pixels covering a canvas rectangle (at the half-size output).
struct Region {
  int x0, y0, x1, y1;
  // Takes the inset, in canvas units, off every side and then halves to output pixels. A rectangle
  // {340, 700, 400, 640} with an inset of 40 becomes x 190 to 350 and y 370 to 650. A negative
  // inset grows the region instead: -2 adds one output pixel on each side.
  static Region Of(Rect r, float inset = 0) {
    return Region{static_cast<int>((r.x + inset) / 2), static_cast<int>((r.y + inset) / 2),
                  static_cast<int>((r.x + r.w - inset) / 2), static_cast<int>((r.y + r.h - inset) / 2)};
  }
  // The right and bottom edges are left out, so two regions that share an edge do not both count
  // the pixels along it.
  bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct Stats {
  int pixels = 0;
  double chroma = 0;  // mean colourfulness
  double luma = 0;
  double maxLuma = 0;
  std::size_t distinct = 0;
};

// Adds up over the region and divides at the end, so chroma and luma are means while maxLuma is
// the single brightest pixel. An empty region leaves everything at zero, which would satisfy a
// check for darkness. The region is not clipped, so it must lie inside the target.
Stats Measure(const Target& t, Region r) {
  Stats s;
  std::set<Uint32> colours;
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) {
      const Uint32 p = t.At(x, y);
      const Rgb c = Split(p);
      // Alpha is masked off so that two pixels of the same colour count as one, whatever the top
      // byte holds.
      colours.insert(p & 0xFFFFFF);
      s.chroma += Chroma(c);
      s.luma += Luma(c);
      s.maxLuma = std::max(s.maxLuma, Luma(c));
      ++s.pixels;
    }
  }
  if (s.pixels > 0) {
    s.chroma /= s.pixels;
    s.luma /= s.pixels;
  }
  s.distinct = colours.size();
  return s;
}

// Both pictures are packed rows of `width` pixels, and a position is worked out from the index:
// with a width of 540, index 1090 is x 10, y 2. Alpha is ignored, so only visible colour counts.
// Where the lengths differ only the common part is compared.
int CountDifferent(const std::vector<Uint32>& a, const std::vector<Uint32>& b, int width,
                   Region inside) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
    if (inside.Contains(x, y) && (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF)) ++n;
  }
  return n;
}

// Scene-building helpers, as the game's own scene builder would use the widgets.
platform::Image* Panel(Scene& s, const std::string& name, GameObject* parent, Rect r, Color c,
                       float radius = 0) {
  auto* img = s.Create(name, parent, r)->AddComponent<platform::Image>();
  img->color = c;
  img->cornerRadius = radius;
  return img;
}

platform::Image* Picture(Scene& s, const std::string& name, GameObject* parent, Rect r,
                         const std::string& key) {
  auto* img = s.Create(name, parent, r)->AddComponent<platform::Image>();
  img->SetSprite(platform::Sprite{key});
  return img;
}

platform::Text* Label(Scene& s, const std::string& name, GameObject* parent, Rect r,
                      const std::string& text, float size, Color c, bool bold = true) {
  auto* t = s.Create(name, parent, r)->AddComponent<platform::Text>();
  t->SetText(text);
  t->fontSize = size;
  t->color = c;
  t->bold = bold;
  return t;
}

// The label is a child placed relative to the button and covering all of it, and it is named after
// the button with ".label" added, which is how tests find it. A corner radius of half the height
// rounds both ends into half circles.
platform::Button* MakeButton(Scene& s, const std::string& name, GameObject* parent, Rect r,
                             const std::string& text, Color c) {
  GameObject* go = s.Create(name, parent, r);
  auto* img = go->AddComponent<platform::Image>();
  img->color = c;
  img->cornerRadius = r.h / 2;
  auto* b = go->AddComponent<platform::Button>();
  Label(s, name + ".label", go, Rect{0, 0, r.w, r.h}, text, 64, kWhite);
  return b;
}

// The typed text and the placeholder are two child labels in the same rectangle, 36 units in from
// each side, so a field 800 wide leaves 728 for text. The InputField is told about both through
// textComponent and placeholder, so they have to exist before the field is used.
platform::InputField* MakeField(Scene& s, const std::string& name, GameObject* parent, Rect r) {
  GameObject* go = s.Create(name, parent, r);
  auto* img = go->AddComponent<platform::Image>();
  img->color = kCream;
  img->cornerRadius = 28;
  auto* f = go->AddComponent<platform::InputField>();
  f->textComponent = Label(s, name + ".text", go, Rect{36, 0, r.w - 72, r.h}, "", 60,
                           Color{52, 28, 20, 255})
                         ->gameObject();
  f->placeholder =
      Label(s, name + ".placeholder", go, Rect{36, 0, r.w - 72, r.h}, "Tu nombre", 56,
            Color{150, 120, 110, 255}, false)
          ->gameObject();
  return f;
}

// An engine on an in-memory network, pinned to loopback: nothing a drawn scene does reaches a
// real socket.
std::unique_ptr<Engine> MakeEngine(std::function<void(Scene&)> build) {
  // LoadScene comes last because it is what runs the build function: by then the network and the
  // address are in place, so whatever the scene creates finds the in-memory ones. Callers may use
  // pointers filled in by their build function as soon as this returns, since the scene is built
  // by then.
  auto engine = std::make_unique<Engine>(std::move(build), nullptr, nullptr);
  engine->SetNetwork(std::make_shared<platform::MemoryNetwork>());
  engine->pinnedAddress = "127.0.0.1";
  engine->LoadScene();
  return engine;
}

// One renderer (and so one set of card art) for the whole suite: painting the art is the slow
// part. Each test starts from a reset renderer without fades.
class RenderTest : public ::testing::Test {
 protected:
  // The target is made first because the renderer is built on its SDL renderer, and
  // TearDownTestSuite deletes them in the opposite order for the same reason.
  static void SetUpTestSuite() {
    target_ = new Target(kW, kH);
    renderer_ = new frontend::Renderer(target_->renderer(), &Catalogue());
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete target_;
    renderer_ = nullptr;
    target_ = nullptr;
  }
  // The renderer outlives each test's engine, so whatever it kept from the last scene is dropped
  // here. With a fade of 0 things appear at full strength in the first picture that shows them;
  // tests about fading set their own duration afterwards.
  void SetUp() override {
    renderer_->Reset();
    renderer_->SetFadeSeconds(0);
  }

  // The time is simply passed on to the renderer, so a test can draw any moment it likes without
  // running the engine's clock. Tests in which nothing moves leave it at 0.
  void Draw(Engine& e, double t = 0) { renderer_->Draw(e.scene(), t); }

  static Target* target_;
  static frontend::Renderer* renderer_;
};

Target* RenderTest::target_ = nullptr;
frontend::Renderer* RenderTest::renderer_ = nullptr;

// ---------------------------------------------------------------------------------------------
// Drawing the scene.

TEST_F(RenderTest, AFullMenuIsDrawnWithManyColours) {
  auto engine = MakeEngine([](Scene& s) {
    GameObject* root = s.root();
    Picture(s, "background", root, {0, 0, 1080, 1920}, "ui:background");
    Picture(s, "sun", root, {340, 110, 400, 400}, "ui:sun");
    Label(s, "title", root, {0, 230, 1080, 200}, "Lotería", 170, kCream);
    MakeField(s, "name", root, {140, 560, 800, 130});
    MakeButton(s, "play", root, {240, 760, 600, 170}, "Jugar", kRosa);
    Picture(s, "card", root, {120, 1000, 300, 480}, "card:0");
    Picture(s, "harp", root, {660, 1000, 300, 480}, "card:52");
    auto* slider = s.Create("pace", root, {200, 1560, 680, 100})->AddComponent<platform::Slider>();
    slider->SetRange(0, 2, true);
    slider->SetValue(1);
    Picture(s, "bean", root, {480, 1700, 120, 90}, "ui:bean");
  });
  Draw(*engine);
  // A flat fill would give one colour and a few panels a handful. Passing 2000 takes gradients,
  // pictures and smoothed text together, so the check fails if the art as a whole does not appear.
  const Stats all = Measure(*target_, Region{0, 0, kW, kH});
  EXPECT_GT(all.distinct, 2000u) << "the menu should be a full, varied picture";
  // The title is drawn in cream over the magenta backdrop.
  const Stats title = Measure(*target_, Region::Of({100, 250, 880, 160}));
  // kCream has a luma of about 246, so a threshold of 235 is passed only where something close to
  // cream or white was drawn inside the title's strip.
  EXPECT_GT(title.maxLuma, 235);

  const std::filesystem::path shot =
      std::filesystem::path(::testing::TempDir()) / "loteria-frontend-menu.png";
  // The picture is written out and read back, so the checks below cover the size, the colours and
  // the alpha of the file itself and not only the renderer's own memory.
  ASSERT_TRUE(frontend::SaveRenderTarget(target_->renderer(), shot.string()));
  SDL_Surface* back = IMG_Load(shot.string().c_str());
  ASSERT_NE(back, nullptr) << IMG_GetError();
  // A PNG may be loaded in another pixel layout, so it is converted to the target's format first;
  // the direct comparison of 32-bit values below depends on it.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ARGB8888, 0);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb->w, kW);
  EXPECT_EQ(argb->h, kH);
  // The points are output pixels, one for each kind of content: the first is bare backdrop, the
  // second is canvas (540, 360), where the title crosses the sun, and the third is canvas (400,
  // 1400), inside the first card.
  for (auto [x, y] : {std::pair{10, 10}, std::pair{270, 180}, std::pair{200, 700}}) {
    const Uint32 saved = static_cast<const Uint32*>(argb->pixels)[y * (argb->pitch / 4) + x];
    EXPECT_EQ(saved & 0xFFFFFF, target_->At(x, y) & 0xFFFFFF) << "at " << x << "," << y;
    EXPECT_EQ(saved >> 24, 0xFFu) << "the saved frame is opaque";
  }
  SDL_FreeSurface(argb);
  SDL_FreeSurface(back);
}

// The game's own main menu, as the scene builds it.
TEST_F(RenderTest, TheGamesMainMenuIsDrawnAndShowsTheTypedName) {
  auto engine = MakeEngine([](Scene& s) { scene::BuildLoteriaScene(s, Catalogue()); });
  // One frame runs before the first picture so that the scene's components have updated once. The
  // empty-field measurements below are then of a menu in its ordinary state.
  engine->Frame(0.02);
  Draw(*engine);
  EXPECT_GT(Measure(*target_, Region{0, 0, kW, kH}).distinct, 2000u) << "a blank or flat menu";

  const Rect field = engine->scene().Find("nameInputField")->WorldRect();
  const Rect play = engine->scene().Find("playButton")->WorldRect();
  // Counts the pixels darker than 80 in a canvas rectangle, halving the coordinates as Region
  // does. The count is only meaningful against another count of the same rectangle, because a
  // field's own edge adds to it as well.
  auto inkIn = [&](Rect r) {
    int dark = 0;
    for (int y = static_cast<int>(r.y / 2); y < static_cast<int>((r.y + r.h) / 2); ++y) {
      for (int x = static_cast<int>(r.x / 2); x < static_cast<int>((r.x + r.w) / 2); ++x) {
        if (Luma(target_->RgbAt(x, y)) < 80) ++dark;
      }
    }
    return dark;
  };
  const std::vector<Uint32> before = target_->Pixels();
  const int emptyInk = inkIn(field);  // the field's edge; the placeholder is light
  // Taken while no name is entered and the button is still grey. The inset of 20 keeps the
  // button's outline out of the mean, and the same region is measured again after the name is set,
  // so the two figures can be compared directly.
  const double greyPlay = Measure(*target_, Region::Of(play, 20)).chroma;

  engine->scene().FindComponent<platform::InputField>("nameInputField")->SetText("José");
  engine->Frame(0.02);  // the shell allows the play button on the next frame
  Draw(*engine);
  EXPECT_GT(inkIn(field), emptyInk + 100) << "the typed name is drawn in dark ink";
  EXPECT_GT(CountDifferent(before, target_->Pixels(), kW, Region::Of(field)), 200);
  EXPECT_GT(Measure(*target_, Region::Of(play, 20)).chroma, greyPlay + 60)
      << "the play button turns from grey to rosa once there is a name";
}

// The scale is the smaller of width / 1080 and height / 1920, and what is left over is split
// evenly. For 1000x960 that is min(0.93, 0.5) = 0.5, so the canvas is 540 wide and (1000 - 540) /
// 2 = 230 is left on each side. For 270x960 the width decides: 0.25, a height of 480 and bars of
// 240.
TEST(RenderLayout, TheCanvasIsFittedCentredAndClipped) {
  struct Case {
    int w, h;
    float scale, offsetX, offsetY;
  };
  for (const Case& c : {Case{540, 960, 0.5f, 0, 0}, Case{1000, 960, 0.5f, 230, 0},
                        Case{540, 1200, 0.5f, 0, 120}, Case{270, 960, 0.25f, 0, 240}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Target target(c.w, c.h);
    // No catalogue is passed here; the scene consists of plain panels only, so no card or board
    // art is asked for.
    frontend::Renderer renderer(target.renderer(), nullptr);
    auto engine = MakeEngine([](Scene& s) {
      Panel(s, "fill", s.root(), {0, 0, 1080, 1920}, kRed);
      // Reaches past the canvas on every side: nothing of it may land in the bars.
      Panel(s, "spill", s.root(), {-400, -400, 1880, 2720}, Color{0, 200, 0, 120});
    });
    renderer.Draw(engine->scene(), 0);
    const frontend::Layout& l = renderer.layout();
    EXPECT_FLOAT_EQ(l.scale, c.scale);
    EXPECT_FLOAT_EQ(l.offsetX, c.offsetX);
    EXPECT_FLOAT_EQ(l.offsetY, c.offsetY);
    // The half-clear green lies over the red. With alpha 120 the mix is about 116 red (220 x
    // 135/255) and 110 green (16 + 94), so both thresholds are met only when both panels were
    // drawn, and in the right order.
    const Rgb centre = target.RgbAt(c.w / 2, c.h / 2);
    EXPECT_GT(centre.r, 100);
    EXPECT_GT(centre.g, 60);
    if (c.offsetX > 0) {
      // Looks at the middle of the bar. The spilling panel reaches 400 canvas units past the edge,
      // or 200 output pixels at a scale of 0.5, so without clipping it would colour this point.
      const Rgb bar = target.RgbAt(static_cast<int>(c.offsetX / 2), c.h / 2);
      EXPECT_LT(bar.r + bar.g + bar.b, 100) << "the side bars stay dark";
    }
    if (c.offsetY > 0) {
      const Rgb bar = target.RgbAt(c.w / 2, static_cast<int>(c.offsetY / 2));
      EXPECT_LT(bar.r + bar.g + bar.b, 100) << "the top bar stays dark";
    }
    // The way back from output to canvas: the middle of the drawn area must come out as (540, 960)
    // whatever the scale and bars are. Presses are mapped through the same layout, so an error
    // here would shift them.
    EXPECT_NEAR(l.ToCanvasX(c.offsetX + 540 * c.scale), 540, 0.01);
    EXPECT_NEAR(l.ToCanvasY(c.offsetY + 960 * c.scale), 960, 0.01);
  }
}

TEST_F(RenderTest, HiddenThingsDrawNothing) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> hide;
  };
  const std::vector<Case> cases{
      {"object inactive", [](Scene& s) { s.Find("box")->SetActive(false); }},
      {"parent inactive", [](Scene& s) { s.Find("group")->SetActive(false); }},
      {"picture disabled",
       [](Scene& s) {
         // Disabling a component leaves the objects below it alone, and the label is a child
         // object with a Text of its own. Both are therefore switched off for the picture to equal
         // the one without a box.
         s.FindComponent<platform::Image>("box")->SetEnabled(false);
         s.FindComponent<platform::Text>("box.label")->SetEnabled(false);
       }},
      {"transparent colour",
       [](Scene& s) {
         // Only the panel's own colour is made clear. The label has a colour of its own, so it is
         // hidden separately on the next line to leave this case about the alpha alone.
         s.FindComponent<platform::Image>("box")->color.a = 0;
         s.Find("box.label")->SetActive(false);
       }},
  };
  // Returns a builder that makes the same backdrop and group with or without the box. The version
  // without it gives the baseline, so "draws nothing" can be tested as an exact match and not as a
  // guess about colours.
  auto build = [](bool withBox) {
    return [withBox](Scene& s) {
      Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, Color{30, 60, 90, 255});
      GameObject* group = s.Create("group", s.root(), {100, 300, 880, 600});
      if (withBox) {
        Panel(s, "box", group, {40, 40, 800, 400}, kRed, 40);
        Label(s, "box.label", s.Find("box"), {0, 0, 800, 400}, "Oculto", 90, kWhite);
      }
    };
  };
  auto empty = MakeEngine(build(false));
  Draw(*empty);
  const std::vector<Uint32> baseline = target_->Pixels();

  auto shown = MakeEngine(build(true));
  // Each engine has a scene of its own, so the renderer has to forget the last one; otherwise the
  // difference counted could include what it kept from before.
  renderer_->Reset();
  Draw(*shown);
  // Shows that the cases below prove something: the box covers 400 by 200 output pixels, about
  // 80,000, so if it were not drawn in the first place every hidden case would pass for the wrong
  // reason.
  ASSERT_GT(CountDifferent(baseline, target_->Pixels(), kW, Region{0, 0, kW, kH}), 10000)
      << "the box is drawn while shown";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = MakeEngine(build(true));
    c.hide(engine->scene());
    renderer_->Reset();
    Draw(*engine);
    EXPECT_EQ(CountDifferent(baseline, target_->Pixels(), kW, Region{0, 0, kW, kH}), 0);
  }
}

TEST_F(RenderTest, PicturesAndPanelsFollowTheirSpriteAndColour) {
  struct Case {
    const char* what;
    std::string key;
    Color colour;
    bool expectDrawn;
    bool expectColourful;  // art has many colours; a fill has one
  };
  const std::vector<Case> cases{
      {"card art", "card:0", kWhite, true, true},
      {"unknown key still fills its colour", "ui:no-such-art", Color{20, 180, 60, 255}, true, false},
      {"unknown key without colour", "card:9999", Color{20, 180, 60, 0}, false, false},
      {"plain panel", "", Color{20, 180, 60, 255}, true, false},
      {"malformed board key", "board:x1", Color{0, 0, 0, 0}, false, false},
  };
  const Rect r{340, 700, 400, 640};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto engine = MakeEngine([&](Scene& s) {
      Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, kBlack);
      // The colour is set after the sprite because it decides what happens when the key has no
      // art: an unknown key with an opaque colour is drawn as a fill, and one with alpha 0 leaves
      // the black backdrop as it was.
      auto* img = Picture(s, "pic", s.root(), r, c.key);
      img->color = c.colour;
    });
    renderer_->Reset();
    Draw(*engine);
    // The inset of 40 canvas units keeps the edges out, where smoothing or a card's rounded
    // corners would mix in other colours. Inside it a plain fill has to be exactly one colour.
    const Stats inside = Measure(*target_, Region::Of(r, 40));
    if (!c.expectDrawn) {
      EXPECT_LT(inside.maxLuma, 1) << "nothing drawn over the black backdrop";
      // The checks below are for things that were drawn, so the cases that draw nothing end here,
      // once the region has been found black.
      continue;
    }
    EXPECT_GT(inside.luma, 30);
    if (c.expectColourful) {
      EXPECT_GT(inside.distinct, 500u);
    } else {
      EXPECT_EQ(inside.distinct, 1u);
      const Rgb mid = target_->Canvas(r.CenterX(), r.CenterY());
      EXPECT_NEAR(mid.g, c.colour.g, 2);
    }
  }

  // A rounded panel leaves its corners open.
  auto engine = MakeEngine([&](Scene& s) {
    Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, kBlack);
    Panel(s, "round", s.root(), r, kWhite, 120);
  });
  renderer_->Reset();
  Draw(*engine);
  // The point is 6 units in from both sides. From the corner's centre at (120, 120) it is about
  // 161 away, more than the radius of 120, so it lies outside the curve and shows black. The next
  // point is just as close to the left edge but half way down, where the side is straight and
  // white.
  EXPECT_LT(Luma(target_->Canvas(r.x + 6, r.y + 6)), 5);
  EXPECT_GT(Luma(target_->Canvas(r.x + 6, r.CenterY())), 250);
}

TEST_F(RenderTest, ADisabledButtonIsGreyWithADimmedLabel) {
  struct Case {
    const char* what;
    std::string sprite;
  };
  for (const Case& c : {Case{"plain button", ""}, Case{"button with art", "ui:host_button"}}) {
    SCOPED_TRACE(c.what);
    const Rect on{90, 600, 420, 180}, off{570, 600, 420, 180};
    auto engine = MakeEngine([&](Scene& s) {
      Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, Color{40, 20, 60, 255});
      for (auto [name, rect] : {std::pair{"enabled", on}, std::pair{"disabled", off}}) {
        auto* b = MakeButton(s, name, s.root(), rect, "Jugar", kRosa);
        if (!c.sprite.empty()) {
          b->image()->SetSprite(platform::Sprite{c.sprite});
          b->image()->color = kWhite;
        }
      }
      s.FindComponent<platform::Button>("disabled")->SetInteractable(false);
    });
    // The question is asked about the label, not the button: the answer comes from the button
    // above it, which is what allows a label to be dimmed along with its button. An enabled button
    // gives null.
    EXPECT_NE(frontend::DisabledBy(*engine->scene().Find("disabled.label")), nullptr);
    EXPECT_EQ(frontend::DisabledBy(*engine->scene().Find("enabled.label")), nullptr);
    renderer_->Reset();
    Draw(*engine);
    // The body: a patch right of the label; the label: the middle, clear of any icon.
    auto body = [](Rect r) { return Region::Of({r.x + 330, r.y + 75, 50, 30}); };
    // The middle 180 by 100 units, where the centred word is. Its brightest pixel is taken as the
    // label's colour and compared with the mean of the plain patch from `body`.
    auto label = [](Rect r) { return Region::Of({r.x + 120, r.y + 40, 180, 100}); };
    const Stats onBody = Measure(*target_, body(on));
    const Stats offBody = Measure(*target_, body(off));
    EXPECT_GT(onBody.chroma, 80) << "an enabled button keeps its colour";
    EXPECT_LT(offBody.chroma, 12) << "a disabled button is grey";
    // The label stands out less from a disabled button's body.
    const Stats onLabel = Measure(*target_, label(on));
    const Stats offLabel = Measure(*target_, label(off));
    // Compares contrast and not brightness: label minus body for each button. The disabled one
    // must have less than 70 percent of the enabled one's, so a button that only changed colour
    // under an equally strong label would fail.
    EXPECT_LT(offLabel.maxLuma - offBody.luma, 0.7 * (onLabel.maxLuma - onBody.luma));

    // A held press darkens an enabled button, and only while it is held.
    renderer_->SetPressed(engine->scene().Find("enabled"));
    Draw(*engine);
    const Stats pressed = Measure(*target_, body(on));
    EXPECT_LT(pressed.luma, onBody.luma - 5);
    // The suite shares one renderer while this engine ends with the loop's pass, so the pointer to
    // its button has to be cleared before the object goes away.
    renderer_->SetPressed(nullptr);
  }
}

TEST_F(RenderTest, TypingIntoAFieldChangesItsPixelsAndNotifies) {
  const Rect fieldRect{140, 560, 800, 130};
  platform::InputField* field = nullptr;
  auto engine = MakeEngine([&](Scene& s) {
    Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, Color{120, 0, 80, 255});
    field = MakeField(s, "name", s.root(), fieldRect);
  });
  std::vector<std::string> changes;
  // The listener is handed the whole text after each change and not the piece that was typed,
  // which is why the three pieces are expected as "Lu", "Lupi" and "Lupita".
  field->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
  frontend::InputHandler input;
  // Gives the handler the layout of a 540x960 output. Press and Release below take canvas
  // coordinates themselves, so they use the same rectangle the field was built with.
  input.SetMapping(frontend::ViewMapping::ForOutput(kW, kH));

  Draw(*engine);
  const std::vector<Uint32> before = target_->Pixels();
  EXPECT_TRUE(input.Press(engine->scene(), fieldRect.CenterX(), fieldRect.CenterY(), 0));
  input.Release(engine->scene(), fieldRect.CenterX(), fieldRect.CenterY());
  ASSERT_EQ(input.focused(), field);
  for (const char* piece : {"Lu", "pi", "ta"}) input.Type(piece, 0);
  EXPECT_EQ(field->text(), "Lupita");
  EXPECT_EQ(changes, (std::vector<std::string>{"Lu", "Lupi", "Lupita"}));
  EXPECT_FALSE(engine->scene().Find("name.placeholder")->activeSelf());

  renderer_->SetFocus(input.focusedObject(), 0);
  Draw(*engine, 0.6);  // caret off, so only the text and focus ring differ
  const std::vector<Uint32> after = target_->Pixels();
  const Region inside = Region::Of(fieldRect, 4);
  EXPECT_GT(CountDifferent(before, after, kW, inside), 800) << "the typed name shows in the field";
  // A band from 20 units below the field down to canvas y 1310. It must be identical before and
  // after, so a change of text or focus that spilled downwards would be found.
  const Region below = Region::Of({0, fieldRect.y + fieldRect.h + 20, 1080, 600});
  EXPECT_EQ(CountDifferent(before, after, kW, below), 0) << "nothing else moved";
}

TEST_F(RenderTest, TheCaretBlinksOnlyInTheFocusedField) {
  const Rect fieldRect{140, 560, 800, 130};
  auto engine = MakeEngine([&](Scene& s) {
    Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, Color{120, 0, 80, 255});
    MakeField(s, "name", s.root(), fieldRect)->SetText("Ana");
  });
  // The period is read from the renderer, so the moments below follow it if it changes. Counted
  // from when focus was given, the caret is lit in the first half period and dark in the second.
  const double half = frontend::Renderer::kCaretHalfPeriod;
  Draw(*engine, 0.1);
  const std::vector<Uint32> unfocused = target_->Pixels();
  EXPECT_FALSE(renderer_->NeedsRedraw(0.1 + half)) << "no caret, nothing to blink";

  // Focus starts at time 0, so 0.1 falls in the lit half and half + 0.1 in the dark one.
  // NeedsRedraw answers for the last picture drawn, so it is false while the caret's state is
  // still the same and true once it has switched.
  renderer_->SetFocus(engine->scene().Find("name"), 0);
  Draw(*engine, 0.1);
  const std::vector<Uint32> lit = target_->Pixels();
  EXPECT_FALSE(renderer_->NeedsRedraw(0.2));
  EXPECT_TRUE(renderer_->NeedsRedraw(half + 0.1)) << "the caret goes out";
  Draw(*engine, half + 0.1);
  const std::vector<Uint32> dark = target_->Pixels();
  EXPECT_TRUE(renderer_->NeedsRedraw(2 * half + 0.1)) << "and comes back";

  const Region inside = Region::Of(fieldRect, 4);
  // Both pictures have the focus ring and the same text, so the caret is the one thing that can
  // differ. The upper limit of 400 pixels would be broken if the whole field changed with the
  // blink.
  const int caret = CountDifferent(lit, dark, kW, inside);
  EXPECT_GT(caret, 20);
  EXPECT_LT(caret, 400) << "only a thin bar blinks";
  // Compares a focused field whose caret is out with an unfocused one, so the difference is the
  // ring and not the bar.
  EXPECT_GT(CountDifferent(unfocused, dark, kW, Region{0, 0, kW, kH}), 0) << "focus ring";
}

TEST_F(RenderTest, TurnedObjectsAndTheirChildrenTurnAboutTheCentre) {
  // A long white bar with a red tip at its right end, turned by the scene's angle
  // (anticlockwise for a positive angle, as the scene counts it).
  struct Case {
    float degrees;
    float tipX, tipY;  // where the red tip lands, relative to the centre (canvas units)
  };
  // The bar's centre is (540, 960) and the tip's centre is 250 to the right of it. A quarter turn
  // anticlockwise puts it at (0, -250), which is upwards because y grows downwards on the canvas.
  for (const Case& c : {Case{0, 250, 0}, Case{90, 0, -250}, Case{-90, 0, 250}, Case{180, -250, 0}}) {
    SCOPED_TRACE(c.degrees);
    auto engine = MakeEngine([&](Scene& s) {
      Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, kBlack);
      GameObject* bar = Panel(s, "bar", s.root(), {240, 910, 600, 100}, kWhite)->gameObject();
      bar->localEulerAngles.z = c.degrees;
      // The rectangle is relative to the bar, and the tip has no angle of its own. It can only
      // land in the expected place if a child turns about its parent's centre together with the
      // parent.
      Panel(s, "tip", bar, {500, 0, 100, 100}, kRed);
    });
    renderer_->Reset();
    Draw(*engine);
    const Rgb tip = target_->Canvas(540 + c.tipX, 960 + c.tipY);
    EXPECT_GT(tip.r, 180);
    EXPECT_LT(tip.g, 90);
    const Rgb opposite = target_->Canvas(540 - c.tipX, 960 - c.tipY);
    EXPECT_GT(opposite.g, 200) << "the bar's white end is opposite the tip";
    // Swapping the two offsets gives a point at right angles to the bar. It is 250 from the centre
    // while the bar reaches only 50 to each side, so the black backdrop must show there.
    const Rgb across = target_->Canvas(540 + c.tipY, 960 + c.tipX);
    EXPECT_LT(across.r + across.g + across.b, 30) << "nothing across the bar";
  }
}

TEST_F(RenderTest, ObjectsThatComeOnScreenFadeIn) {
  renderer_->SetFadeSeconds(0.2);
  auto engine = MakeEngine([](Scene& s) {
    Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, kBlack);
    // It starts hidden, so the first picture is made without it and showing it later counts as
    // coming on screen. The panel below is on from the start and must be there at full strength at
    // once.
    Panel(s, "screen", s.root(), {100, 400, 880, 800}, kWhite)->gameObject()->SetActive(false);
    Panel(s, "always", s.root(), {100, 1400, 880, 200}, kWhite);
  });
  const Rect r{100, 400, 880, 800};
  Draw(*engine, 0);
  EXPECT_GT(Luma(target_->Canvas(540, 1500)), 250) << "the first frame shows the scene at once";
  EXPECT_FALSE(renderer_->NeedsRedraw(0.01));

  engine->scene().Find("screen")->SetActive(true);
  struct Step {
    double t;
    double minLuma, maxLuma;
  };
  // White over black makes the brightness a measure of opacity. The fade starts with the first
  // picture that includes the panel, at 1.0, where it is still clear; at 1.1 it is part way
  // through its 0.2 s, and by 1.25 it is fully there.
  for (const Step& s : {Step{1.0, 0, 1}, Step{1.1, 40, 240}, Step{1.25, 254, 256}}) {
    SCOPED_TRACE(s.t);
    Draw(*engine, s.t);
    const double l = Luma(target_->Canvas(r.CenterX(), r.CenterY()));
    EXPECT_GE(l, s.minLuma);
    EXPECT_LE(l, s.maxLuma);
  }
  EXPECT_FALSE(renderer_->NeedsRedraw(1.3)) << "the fade is over";

  // Hidden and shown again: it fades again.
  engine->scene().Find("screen")->SetActive(false);
  // A picture has to be drawn while the panel is hidden, because the renderer learns what is on
  // screen when it draws. Without it the panel would seem to have been there all along and no
  // second fade would begin.
  Draw(*engine, 2.0);
  engine->scene().Find("screen")->SetActive(true);
  Draw(*engine, 2.0);
  EXPECT_LT(Luma(target_->Canvas(r.CenterX(), r.CenterY())), 1);
  EXPECT_TRUE(renderer_->NeedsRedraw(2.05));
}

TEST_F(RenderTest, SlidersAndTogglesShowTheirValue) {
  const Rect sr{200, 800, 680, 100};
  platform::Slider* slider = nullptr;
  platform::Toggle* toggle = nullptr;
  auto engine = MakeEngine([&](Scene& s) {
    Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, kCream);
    slider = s.Create("pace", s.root(), sr)->AddComponent<platform::Slider>();
    slider->SetRange(0, 10, false);
    toggle = s.Create("tick", s.root(), {200, 1100, 100, 100})->AddComponent<platform::Toggle>();
  });
  // The track is shorter than the slider's rectangle, so the test asks the same function for its
  // ends that the input tests use to aim their drags.
  const frontend::SliderTrack track = frontend::SliderTrack::Of(sr);
  auto fillAt = [&](float f) { return target_->Canvas(track.x0 + f * (track.x1 - track.x0), track.y); };
  struct Case {
    float value;
  };
  for (const Case& c : {Case{2}, Case{8}}) {
    SCOPED_TRACE(c.value);
    slider->SetValue(c.value);
    Draw(*engine);
    const float f = c.value / 10;
    // Samples the middle of the filled part and the middle of the rest: for a value of 2 out of 10
    // at 0.1 and 0.6 of the track, for 8 at 0.4 and 0.9. Both stay clear of the knob, which sits
    // where the two parts meet.
    const Rgb filled = fillAt(f * 0.5f), empty = fillAt(f + (1 - f) * 0.5f);
    EXPECT_GT(Chroma(filled), 150) << "the filled part is rosa";
    EXPECT_LT(Chroma(empty), 60) << "the rest is the plain track";
  }
  const Rgb boxOff = target_->Canvas(250, 1150);
  toggle->SetIsOn(true);
  Draw(*engine);
  const Rgb boxOn = target_->Canvas(250, 1150);
  EXPECT_LT(Chroma(boxOff), 40);
  EXPECT_GT(Chroma(boxOn), 150);
}

// ---------------------------------------------------------------------------------------------
// The animators' changes of state, played as tweens on the game's own scene.

// The game's own scene.
std::unique_ptr<Engine> GameEngine() {
  return MakeEngine([](Scene& s) { scene::BuildLoteriaScene(s, Catalogue()); });
}

// Steps the game frame by frame, drawing each frame as the window would, until `done`.
bool RunUntil(Engine& e, frontend::Renderer& r, const std::function<bool()>& done,
              double seconds = 20) {
  // Advances the simulated clock in steps of 0.02 s, so the default of 20 s is about a thousand
  // frames and takes no real waiting. A `done` that always returns false simply runs the game for
  // the given time. The condition is tested once more after the last frame, so one that comes true
  // in that frame still counts.
  for (double waited = 0; waited < seconds; waited += 0.02) {
    if (done()) return true;
    e.Frame(0.02);
    r.Update(e.scene(), e.clock().time());
  }
  return done();
}

// Clicks the button directly, without a pointer, then runs one frame so that the game acts on it
// and one update so that the renderer sees the new state at the time it began. Pictures taken
// later then show the change from its start.
void Press(Engine& e, frontend::Renderer& r, const std::string& name) {
  e.scene().FindComponent<platform::Button>(name)->Click();
  e.Frame(0.02);
  r.Update(e.scene(), e.clock().time());
}

// Types a name and starts a solo game, as a player would.
void StartSoloGame(Engine& e, frontend::Renderer& r) {
  // The order matters: the name goes in before the frame in which the shell allows the play
  // button, and only then are the three buttons pressed, each with a frame of its own so that its
  // screen is up before the next press.
  e.Frame(0.02);
  e.scene().FindComponent<platform::InputField>("nameInputField")->SetText("Ana");
  e.Frame(0.02);
  for (const char* name : {"playButton", "soloButton", "startSoloButton"}) Press(e, r, name);
}

// The output pixels of a canvas rectangle, after drawing at time t.
std::vector<Uint32> Shot(Target& target, frontend::Renderer& r, Engine& e, double t) {
  // The time may lie ahead of the engine's clock: the scene stays as it is and only the renderer's
  // view of the animation moves on. That is how one change of state can be pictured at its start,
  // middle and end without the game going further. The whole picture is returned, and Differing
  // chooses the part to look at.
  r.Draw(e.scene(), t);
  return target.Pixels();
}

int Differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b, Rect inside) {
  return CountDifferent(a, b, kW, Region::Of(inside));
}

TEST_F(RenderTest, MenuScreensSlideAndFadeFromOneToTheNext) {
  renderer_->SetFadeSeconds(0.2);
  auto engine = GameEngine();
  Engine& e = *engine;
  e.Frame(0.02);
  e.scene().FindComponent<platform::InputField>("nameInputField")->SetText("Ana");
  // Half a second of frames with no condition lets everything that begins when the menu first
  // appears settle, so the first case measures only its own change of screen.
  RunUntil(e, *renderer_, [] { return false; }, 0.5);
  struct Case {
    const char* press;
    const char* screen;  // the panel that comes on
    const char* state;
  };
  for (const Case& c : {Case{"playButton", "playModePanel", "PlayMode"},
                        Case{"soloButton", "soloPanel", "SingleMode"},
                        Case{"soloBackButton", "playModePanel", "PlayMode"},
                        Case{"playModeBackButton", "mainMenuPanel", "MainMenu"},
                        Case{"instructionsButton", "instructionsPanel", "Instructions1"},
                        Case{"nextInstructionsButton", "instructionsPage[1]", "Instructions2"}}) {
    SCOPED_TRACE(c.press);
    const Rect screen = e.scene().Find(c.screen)->WorldRect();
    Press(e, *renderer_, c.press);
    const auto* ui = e.scene().FindComponent<platform::Animator>("uiAnimator");
    ASSERT_EQ(ui->state(), c.state);
    const double t0 = ui->enteredAt();
    const double seconds = ui->motion().seconds;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 0.6) << "a fraction of a second";
    const auto start = Shot(*target_, *renderer_, e, t0);
    const auto middle = Shot(*target_, *renderer_, e, t0 + seconds / 2);
    EXPECT_TRUE(renderer_->NeedsRedraw(t0 + seconds / 2)) << "the window keeps drawing";
    const auto end = Shot(*target_, *renderer_, e, t0 + seconds + 0.3);
    EXPECT_FALSE(renderer_->NeedsRedraw(t0 + seconds + 0.3));
    // Compared with an all-zero picture, this counts the pixels of the finished screen that are
    // not black. The limits below are shares of that count, so they suit a full panel and a
    // smaller page alike.
    const int area = Differing(end, std::vector<Uint32>(end.size(), 0), screen);
    EXPECT_GT(Differing(start, end, screen), area / 8) << "it starts away from its place";
    EXPECT_GT(Differing(middle, end, screen), area / 10) << "it is still on its way";
    EXPECT_GT(Differing(middle, start, screen), area / 10) << "and has left its start";
    // At the end it is drawn just as if it had always been there (below the spinning sun,
    // which the kept picture shows at the angle it was last drawn at).
    frontend::Renderer fresh(target_->renderer(), &Catalogue());
    // The fresh renderer has seen no earlier screen, and with no fade it draws the scene in its
    // resting state. Any trace left behind by the animation would show up as a difference.
    fresh.SetFadeSeconds(0);
    const auto drawnAfresh = Shot(*target_, fresh, e, t0 + seconds + 0.3);
    EXPECT_EQ(Differing(drawnAfresh, end, {0, 500, 1080, 1420}), 0);
    // Lets the engine's clock pass the end of the change, which until now was only looked at ahead
    // of time, before the next button is pressed.
    RunUntil(e, *renderer_, [] { return false; }, 0.5);
  }
}

// A called card turns face up: at the start of "ShowCard" the panel is not there yet, half way
// it is on screen but not at rest (wider than at rest as it settles), at the end it is the card.
TEST_F(RenderTest, TheCardPanelRevealsTheCalledCardAndTucksItAway) {
  auto engine = GameEngine();
  Engine& e = *engine;
  StartSoloGame(e, *renderer_);
  const auto* card = e.scene().FindComponent<platform::Animator>("cardPanel");
  // Waits for the state and not for a fixed time, so the test does not depend on how long the
  // countdown before the first card is.
  ASSERT_TRUE(RunUntil(e, *renderer_, [&] { return card->state() == "Shown"; }));
  const double t0 = card->enteredAt();
  const double seconds = card->motion().seconds;
  const Rect panel = e.scene().Find("cardPanel")->WorldRect();
  const auto start = Shot(*target_, *renderer_, e, t0);
  const auto middle = Shot(*target_, *renderer_, e, t0 + seconds / 2);
  const auto end = Shot(*target_, *renderer_, e, t0 + seconds);
  const auto after = Shot(*target_, *renderer_, e, t0 + seconds + 0.5);
  // The pictures above were taken ahead of the clock; here the game really runs on until it puts
  // the card away by itself. The panel's object is still active then, so its disappearance comes
  // from the animator's motion alone.
  ASSERT_TRUE(RunUntil(e, *renderer_, [&] { return card->state() == "Hidden"; }));
  const double h0 = card->enteredAt();
  EXPECT_TRUE(e.scene().Find("cardPanel")->activeSelf());
  const auto going = Shot(*target_, *renderer_, e, h0 + card->motion().seconds / 2);
  const auto gone = Shot(*target_, *renderer_, e, h0 + card->motion().seconds + 0.2);
  // The panel's drawn width: pixels along its middle row that differ from the screen without it.
  auto width = [&](const std::vector<Uint32>& px) {
    // Measures along one row through the panel's middle, against the picture in which the card has
    // gone. It looks 40 output pixels beyond each side, so a card wider than its resting size is
    // measured in full. It uses `gone`, so it can only be called once that picture exists.
    int n = 0;
    const int y = static_cast<int>((panel.y + panel.h / 2) / 2);
    for (int x = static_cast<int>(panel.x / 2) - 40; x < std::min(kW, static_cast<int>((panel.x + panel.w) / 2) + 40); ++x) {
      const auto i = static_cast<std::size_t>(y * kW + x);
      if ((px[i] & 0xFFFFFF) != (gone[i] & 0xFFFFFF)) ++n;
    }
    return n;
  };
  const int rest = width(end);
  EXPECT_GT(rest, static_cast<int>(panel.w / 2 * 0.8)) << "at rest the card panel is all there";
  EXPECT_LT(width(start), rest / 10) << "it begins edge-on";
  EXPECT_GT(width(middle), rest) << "half way it swings a little past flat";
  // Dividing the panel's canvas area by 4 gives its output pixels, and the further 2 asks that at
  // least half of them differ between the edge-on start and the resting card.
  EXPECT_GT(Differing(start, end, panel), static_cast<int>(panel.w * panel.h / 4 / 2));
  EXPECT_GT(Differing(middle, end, panel), 200);
  EXPECT_EQ(Differing(after, end, panel), 0) << "then it holds still";
  // "HideCard": it shrinks away, and stays gone while the panel is still active.
  EXPECT_LT(width(going), rest * 9 / 10);
  EXPECT_GT(width(going), 0);
  // Both pictures are taken after the tuck has finished, at different times. They must be equal,
  // which shows that the panel stays away and does not return to its resting place when the motion
  // runs out.
  EXPECT_EQ(Differing(gone, Shot(*target_, *renderer_, e, h0 + 1.2), panel), 0);
}

// With SDL's software renderer drawing onto a window's surface, the card's flip and tuck are
// stretched by the game itself: frame by frame, each drawing only what changed, the picture is
// the one SDL draws.
TEST_F(RenderTest, TheCardsFlipAndTuckStretchedHereAreDrawnAsSdlDrawsThem) {
  auto engine = GameEngine();
  Engine& e = *engine;
  StartSoloGame(e, *renderer_);
  Target bySdl(kW, kH, SDL_PIXELFORMAT_RGB888), byUs(kW, kH, SDL_PIXELFORMAT_RGB888);
  frontend::Renderer sdls(bySdl.renderer(), &Catalogue()), ours(byUs.renderer(), &Catalogue());
  for (frontend::Renderer* r : {&sdls, &ours}) {
    r->SetFadeSeconds(0);
    // Tells both renderers that what they drew last is still in the target, so each update may
    // draw only the changed part. A wrong guess about what changed would then stay visible and be
    // caught by the comparison.
    r->SetTargetKeepsPicture(true);
  }
  // Only `ours` is told how to reach the surface it draws on, and that is the one difference
  // between the two. The counts at the end confirm it: over 20 pictures stretched by the game in
  // one and none in the other.
  ours.SetOutputSurface([&] { return byUs.surface(); });
  const auto* card = e.scene().FindComponent<platform::Animator>("cardPanel");
  bool shown = false, tucked = false;
  int frames = 0, moving = 0;
  // Starts far beyond any time the loop can reach, so the loop goes on until the card has been
  // tucked away. It is then set to the end of that motion plus 0.1 s, and the 20 s limit ends the
  // loop if the card does not appear at all.
  double tuckEnds = 1e9;
  for (double waited = 0; waited < 20 && e.clock().time() < tuckEnds; waited += 1.0 / 30) {
    e.Frame(1.0 / 30);
    const double t = e.clock().time();
    if (card->state() == "Shown" && !shown) shown = true;
    if (shown && card->state() == "Hidden" && !tucked) {
      tucked = true;
      tuckEnds = card->enteredAt() + card->motion().seconds + 0.1;
    }
    const bool drew = sdls.Update(e.scene(), t);
    // Both renderers are updated in every frame, also before the card shows, so that their kept
    // pictures go through the same history. They must also agree on whether there was anything to
    // draw.
    EXPECT_EQ(ours.Update(e.scene(), t), drew);
    if (!shown) continue;
    ++frames;
    moving += drew;
    const int differ = CountDifferent(bySdl.Pixels(), byUs.Pixels(), kW, Region{0, 0, kW, kH});
    // An assertion that stops at the first frame that differs: since pictures are kept from frame
    // to frame, later frames could repeat the same difference.
    ASSERT_EQ(differ, 0) << "at " << t << " s, " << card->state();
  }
  EXPECT_TRUE(tucked);
  EXPECT_GT(moving, 20) << "the flip and the tuck drew frame after frame (of " << frames << ")";
  EXPECT_GT(ours.stretchedCount(), 20u);
  EXPECT_EQ(sdls.stretchedCount(), 0u);
}

// The exit menu fades out well within the second its closing takes; opened again, it is there.
TEST_F(RenderTest, TheExitMenuClosesWithinItsSecondAndOpensAgain) {
  auto engine = GameEngine();
  Engine& e = *engine;
  StartSoloGame(e, *renderer_);
  RunUntil(e, *renderer_, [] { return false; }, 0.5);
  const Rect sheet = e.scene().Find("exitPanel.sheet")->WorldRect();
  Press(e, *renderer_, "exitButton");
  RunUntil(e, *renderer_, [] { return false; }, 0.5);
  // The open menu is kept for comparison twice: against the half-closed sheet, and against the
  // menu opened for the second time at the end.
  const auto open = Shot(*target_, *renderer_, e, e.clock().time());
  Press(e, *renderer_, "resumeButton");
  const auto* exit = e.scene().FindComponent<platform::Animator>("exitPanel");
  ASSERT_EQ(exit->state(), "Closing");
  const double t0 = exit->enteredAt();
  EXPECT_LT(exit->motion().seconds, 1.0);
  const auto closing = Shot(*target_, *renderer_, e, t0 + exit->motion().seconds / 2);
  // Both pictures are drawn ahead of the clock, so the game has not yet hidden the panel. The
  // closed one therefore shows what the animation alone leaves on screen.
  const auto closed = Shot(*target_, *renderer_, e, t0 + exit->motion().seconds);
  EXPECT_TRUE(e.scene().Find("exitPanel")->activeSelf()) << "still there, taking presses";
  const int area = static_cast<int>(sheet.w * sheet.h / 4);
  EXPECT_GT(Differing(closing, open, sheet), area / 2);
  EXPECT_GT(Differing(closing, closed, sheet), area / 2);
  // Closed: the game shows through as it will once the panel is hidden.
  ASSERT_TRUE(RunUntil(e, *renderer_, [&] { return !e.scene().Find("exitPanel")->activeSelf(); }));
  const auto hidden = Shot(*target_, *renderer_, e, e.clock().time());
  // A twentieth of the sheet may differ because the game has been running on in between; anything
  // more would mean that the screen jumps when the panel is finally hidden.
  EXPECT_LT(Differing(closed, hidden, sheet), area / 20);

  // Opened again, the sheet is drawn as before (its rounded corners show the game behind,
  // where the card panel may have moved on).
  Press(e, *renderer_, "exitButton");
  RunUntil(e, *renderer_, [] { return false; }, 0.5);
  const Rect inside{sheet.x + 40, sheet.y + 40, sheet.w - 80, sheet.h - 80};
  EXPECT_EQ(Differing(Shot(*target_, *renderer_, e, e.clock().time()), open, inside), 0)
      << "opened again, the menu is there as before";
}

// The picture is kept between updates and only what changed is drawn again: after every kind
// of change it must match a picture drawn afresh, pixel for pixel.
TEST_F(RenderTest, OnlyWhatChangedIsDrawnAgainAndThePictureMatchesAFullDraw) {
  // The builder fills these in while MakeEngine loads the scene. They stay valid for as long as
  // the engine does, and changing the objects through them is how each step below makes its one
  // change.
  platform::Text* title = nullptr;
  platform::Slider* slider = nullptr;
  platform::InputField* field = nullptr;
  GameObject* sun = nullptr;
  GameObject* sheet = nullptr;
  GameObject* cover = nullptr;
  platform::Image* background = nullptr;
  auto engine = MakeEngine([&](Scene& s) {
    GameObject* root = s.root();
    // Lies entirely under the opaque background and cannot be seen at first. It shows only once
    // the background is made half clear, and so proves that things skipped for being covered are
    // drawn again when they come into view.
    Picture(s, "underneath", root, {0, 0, 1080, 1920}, "ui:sun");
    background = Picture(s, "background", root, {0, 0, 1080, 1920}, "ui:background");
    sun = Picture(s, "sun", root, {390, 180, 300, 300}, "ui:sun")->gameObject();
    title = Label(s, "title", root, {0, 230, 1080, 200}, "Lotería", 170, kCream);
    field = MakeField(s, "field", root, {140, 600, 800, 130});
    MakeButton(s, "button", root, {240, 800, 600, 170}, "Jugar", kRosa);
    sheet = Panel(s, "sheet", root, {90, 1050, 900, 600}, kCream, 60)->gameObject();
    // A child of the sheet, so hiding and showing the sheet takes the slider with it and has to
    // restore it with the value it was given before.
    GameObject* sliderObject = s.Create("slider", sheet, {110, 250, 680, 100});
    slider = sliderObject->AddComponent<platform::Slider>();
    slider->SetRange(0, 2, true);
    cover = Panel(s, "cover", root, {0, 0, 1080, 1920}, Color{30, 10, 40, 255})->gameObject();
    cover->SetActive(false);
  });
  Target fresh(kW, kH);
  frontend::Renderer full(fresh.renderer(), &Catalogue());
  full.SetFadeSeconds(0);
  double t = 0;
  // Draws with the kept picture and afresh; true when they are the same.
  auto same = [&](const char* what) {
    SCOPED_TRACE(what);
    renderer_->Draw(engine->scene(), t);
    // The reset makes `full` draw everything anew into its own target, while the suite's renderer
    // goes on from its kept picture. The focus is copied over because the caret and the ring are
    // part of the picture, and both count the blink from time 0.
    full.Reset();
    full.SetFocus(renderer_->focus(), 0);
    full.Draw(engine->scene(), t);
    const std::vector<Uint32> kept = target_->Pixels(), drawn = fresh.Pixels();
    const int differ = CountDifferent(kept, drawn, kW, Region{0, 0, kW, kH});
    EXPECT_EQ(differ, 0);
    return differ == 0;
  };
  const long long screen = static_cast<long long>(kW) * kH;

  same("first draw");
  EXPECT_EQ(renderer_->redrawnPixels(), screen);

  title->SetText("¡Lotería!");
  same("a text changed");
  // The title's rectangle is 540 by 100 output pixels, or 54,000, and a fifth of the screen is
  // 103,680. Redrawing all that the title touches, such as the sun in full, still has to stay
  // under that.
  EXPECT_LT(renderer_->redrawnPixels(), screen / 5) << "only the title's strip";

  slider->SetValue(2);
  same("a slider moved");
  sheet->SetActive(false);
  same("a panel hidden");
  sheet->SetActive(true);
  same("and shown again");

  // The sun turned by a fraction of a pixel at its rim is not drawn again; by 20 degrees it is,
  // in a square about its size.
  sun->localEulerAngles.z = 0.1f;
  // The sun's rectangle is 150 output pixels across, so 0.1 degrees moves its rim by about 75 x
  // 0.0017 = 0.13 pixels, which cannot be seen. Update then returns false and has drawn no pixels.
  EXPECT_FALSE(renderer_->Update(engine->scene(), t));
  EXPECT_EQ(renderer_->redrawnPixels(), 0);
  sun->localEulerAngles.z = 20;
  same("the sun turned");
  EXPECT_GT(renderer_->redrawnPixels(), 150 * 150);
  // A 150-pixel square turned by 20 degrees needs 150 x (cos 20 + sin 20), about 192, on each
  // side. The limit of 260 leaves room for the old and the new position together but not for a
  // wider redraw.
  EXPECT_LT(renderer_->redrawnPixels(), 260 * 260);

  renderer_->SetFocus(field->gameObject(), 0);
  t = 0.1;
  same("typing: the caret on");
  t = 0.6;
  same("typing: the caret off");
  field->SetText("José");
  same("a name typed");
  renderer_->SetFocus(nullptr, 0);
  same("typing over");

  // Under an opaque cover nothing that moves can be seen.
  cover->SetActive(true);
  same("a cover over everything");
  sun->localEulerAngles.z = 90;
  title->SetText("Otra");
  // Both changes are made under the cover, so there is nothing to draw. They must not be forgotten
  // though: once the cover goes, the comparison with a full draw shows whether the new angle and
  // the new title appear.
  EXPECT_FALSE(renderer_->Update(engine->scene(), t)) << "nothing on screen changed";
  cover->SetActive(false);
  same("the cover gone");

  // The opaque backdrop (drawn over all the canvas, so nothing is cleared under it) seen
  // through: what lies under it shows again, and a change is cleared before it is drawn.
  background->color = Color{255, 255, 255, 128};
  same("the backdrop seen through");
  sun->localEulerAngles.z = 45;
  same("the sun turned under a see-through backdrop");
  background->color = Color{255, 255, 255, 255};
  same("the backdrop opaque again");
  sun->localEulerAngles.z = 60;
  same("and the sun turned under it");
}

// A turned picture (the sun) is rotated once for each angle it shows: drawn again at the same
// angle, under a neighbour's change, it is copied; and it looks as the picture rotated on the
// spot does, within a pixel's smoothing at its rim.
TEST_F(RenderTest, ATurnedPictureIsRotatedOncePerAngleAndLooksRotated) {
  // A renderer of its own: the suite's keeps the pictures other tests turned.
  Target target(kW, kH);
  frontend::Renderer renderer(target.renderer(), &Catalogue());
  renderer.SetFadeSeconds(0);
  GameObject* sun = nullptr;
  platform::Text* title = nullptr;
  auto engine = MakeEngine([&](Scene& s) {
    sun = Picture(s, "sun", s.root(), {390, 180, 300, 300}, "ui:sun")->gameObject();
    title = Label(s, "title", s.root(), {0, 230, 1080, 200}, "Lotería", 170, kCream);
  });
  sun->localEulerAngles.z = 20;
  renderer.Draw(engine->scene(), 0);
  // The count is of turned pictures held by the renderer, one for each angle. It stays at 1 when
  // the title above the sun changes, which shows that the sun was copied and not rotated again.
  EXPECT_EQ(renderer.turnedPictureCount(), 1u);
  title->SetText("¡Lotería!");  // over the sun: the sun is drawn again, from what was turned
  renderer.Draw(engine->scene(), 0);
  EXPECT_EQ(renderer.turnedPictureCount(), 1u);
  // Empties the title so that the picture kept for comparison holds the sun alone; the rotation
  // below is done by hand and has no text over it.
  title->SetText("");
  renderer.Draw(engine->scene(), 0);
  const std::vector<Uint32> cached = target.Pixels();

  // The same picture rotated on the spot, where the renderer puts it.
  SDL_Renderer* r = target.renderer();
  const SDL_Color bars = frontend::Renderer::BarsColour();
  // The scene has no backdrop, so around the sun only the colour the renderer clears with can be
  // seen. Clearing with the same colour leaves the sun as the one thing to compare.
  SDL_SetRenderDrawColor(r, bars.r, bars.g, bars.b, 255);
  SDL_RenderClear(r);
  SDL_Texture* art = renderer.art().Texture("ui:sun", 150, 150);
  ASSERT_NE(art, nullptr);
  SDL_SetTextureBlendMode(art, SDL_BLENDMODE_BLEND);
  // The sun's canvas rectangle {390, 180, 300, 300} halved for the output. The texture is asked
  // for at 150 by 150 as well, so it is not scaled as it is rotated.
  const SDL_FRect dst{195, 90, 150, 150};
  // SDL counts angles clockwise and the scene anticlockwise, so the scene's 20 degrees are given
  // as -20.
  SDL_RenderCopyExF(r, art, nullptr, &dst, -20, nullptr, SDL_FLIP_NONE);
  const Region box{190, 85, 350, 245};
  const std::vector<Uint32> rotated = target.Pixels();
  // The test has just drawn into the renderer's target behind its back, so the renderer must be
  // told that its kept picture is no longer there; otherwise the next draw would add to the wrong
  // one.
  renderer.Invalidate();
  int far = 0, lit = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      const Uint32 a = cached[static_cast<std::size_t>(y * kW + x)];
      const Uint32 b = rotated[static_cast<std::size_t>(y * kW + x)];
      int worst = 0;
      // Takes the largest difference in any of the three channels. Differences up to 48 are put
      // down to the two ways of smoothing an edge and are not counted.
      for (int shift : {0, 8, 16}) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
      }
      if (worst > 48) ++far;
      if (((a >> 16) & 0xFF) > 200) ++lit;
    }
  }
  EXPECT_GT(lit, 5000) << "the sun is there, bright";
  // The box is 160 by 155, or 24,800 pixels, so fewer than 992 of them may differ strongly. That
  // leaves room for the rim but not for a sun turned to another angle.
  EXPECT_LT(far, (box.x1 - box.x0) * (box.y1 - box.y0) / 25) << "beyond its rim's smoothing";

  sun->localEulerAngles.z = 21.5f;
  renderer.Draw(engine->scene(), 0);
  EXPECT_EQ(renderer.turnedPictureCount(), 2u) << "a new angle, rotated once";
  for (int step = 0; step < 20; ++step) {
    // Twenty further angles, from 30 to 58.5 degrees. With every one kept the count would reach
    // 22, so the limit of 8 below shows that old ones are let go.
    sun->localEulerAngles.z = 30.0f + 1.5f * static_cast<float>(step);
    renderer.Draw(engine->scene(), 0);
  }
  EXPECT_LE(renderer.turnedPictureCount(), 8u) << "only the last few are kept";
}

// With SDL's software renderer a picture is turned by the game's own TurnPicture, which must
// give SDL's pixels exactly: each angle and size below, turned both ways onto a clear picture
// (and in plain C as in the processor's lanes).
TEST(TurnPicture, GivesSdlsOwnPixels) {
  struct Case {
    int w, h;
    float drawnW, drawnH;  // the rectangle it is drawn into (SDL takes whole pixels of it)
    double angle;
    int margin = 4;  // the picture it is turned onto is w + h + margin a side (small: cut off)
  };
  const Case cases[] = {
      {150, 150, 150, 150, 1.5},     {150, 150, 150, 150, -20},   {150, 150, 150.6f, 150.4f, 37.5},
      {97, 61, 97, 61, 200.25},      {97, 61, 97.9f, 61, -91.5},  {125, 125, 125, 125, 359.9},
      {64, 40, 64, 40, 3601.5},      {3, 2, 3, 2, 45},            {150, 150, 150, 150, -1234.5},
      {150, 150, 150, 150, 28.5, -170}, {97, 61, 97, 61, -61.5, -120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.angle);
    // A picture of every colour and alpha, so that each channel's rounding shows.
    std::vector<Uint32> source(static_cast<std::size_t>(c.w * c.h));
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        // Alpha runs through many values from one pixel to the next, and red, green and blue each
        // follow a pattern of their own, so a mistake in one channel or a swapped pair cannot
        // cancel out.
        const Uint32 a = static_cast<Uint32>((x * 37 + y * 11) % 256);
        source[static_cast<std::size_t>(y * c.w + x)] =
            a << 24 | static_cast<Uint32>(x * 255 / c.w) << 16 |
            static_cast<Uint32>(y * 255 / c.h) << 8 | static_cast<Uint32>((x * y) % 256);
      }
    }
    // Width plus height is more than the diagonal, so with the usual margin of 4 the picture fits
    // at any angle. The negative margins do the opposite: 150 + 150 - 170 = 130 is smaller than
    // the picture itself, so its edges are cut off and the clipping is tested too.
    const int tw = c.w + c.h + c.margin, th = c.w + c.h + c.margin;
    const SDL_FRect local{(static_cast<float>(tw) - c.drawnW) / 2, (static_cast<float>(th) - c.drawnH) / 2,
                          c.drawnW, c.drawnH};
    // Both start fully clear, like the target SDL draws into below. Pixels the turned picture does
    // not reach can then be compared as well, and stray writes are found.
    std::vector<Uint32> ours(static_cast<std::size_t>(tw * th), 0), plain = ours;
    for (const bool inPlainC : {false, true}) {
      ASSERT_TRUE(frontend::TurnPicture(source.data(), c.w, c.h, c.w * 4, c.angle,
                                        SDL_FPoint{c.drawnW / 2, c.drawnH / 2},
                                        (inPlainC ? plain : ours).data(), tw, th, tw * 4,
                                        static_cast<int>(local.x), static_cast<int>(local.y), inPlainC));
    }
    EXPECT_TRUE(plain == ours) << "the processor's lanes give what plain C gives";

    Target target(tw, th);
    SDL_Renderer* r = target.renderer();
    SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.w, c.h);
    ASSERT_NE(tex, nullptr);
    SDL_UpdateTexture(tex, nullptr, source.data(), c.w * 4);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    // With blending off SDL writes the turned pixels as they are, alpha included, in place of
    // mixing them with what lies below. TurnPicture's output is plain pixels of the same kind, so
    // the two can be compared for equality.
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_RenderCopyExF(r, tex, nullptr, &local, c.angle, nullptr, SDL_FLIP_NONE);
    const std::vector<Uint32> sdls = target.Pixels();
    SDL_DestroyTexture(tex);
    int differ = 0, covered = 0;
    for (std::size_t i = 0; i < sdls.size(); ++i) {
      differ += sdls[i] != ours[i];
      covered += sdls[i] != 0;
    }
    EXPECT_EQ(differ, 0);
    // Two empty pictures would also be equal, so at least a quarter of the picture, or of the
    // target where that is smaller, must have been written.
    EXPECT_GT(covered, std::min(c.w * c.h, tw * th) / 4) << "something was turned";
  }
  // What SDL turns another way is left to it.
  std::vector<Uint32> one(4, 0xFFFFFFFF), out(16, 0);
  // Whole quarter turns in either direction, angles too large to be of use, and values that are
  // not finite numbers all have to be refused. The caller learns from the false result that it
  // must draw the picture by other means.
  for (const double angle : {90.0, -180.0, 270.0, 720.0, 1e300, -1e12, std::nan(""), HUGE_VAL}) {
    EXPECT_FALSE(frontend::TurnPicture(one.data(), 2, 2, 8, angle, SDL_FPoint{1, 1}, out.data(), 4, 4, 16, 1, 1));
  }
  EXPECT_FALSE(frontend::TurnPicture(one.data(), 1, 4, 4, 30, SDL_FPoint{0.5f, 2}, out.data(), 4, 4, 16, 1, 0));
  // The same output is passed to each refused call, so sixteen zeros at the end show that none of
  // them wrote anything before giving up.
  EXPECT_EQ(std::count(out.begin(), out.end(), 0u), 16);
}

// The menu's sun on the simulated clock, paced as the window paces it: the loop wakes once a
// step of the sun, every frame it wakes for draws that step and only the sun's square, and the
// step is turned once. Covered, the sun wakes nothing and nothing is drawn.
TEST(SpinningSun, EachFrameDrawsAStepInTheSunsSquareAndNothingElse) {
  ElementoGiratorio* spin = nullptr;
  GameObject* cover = nullptr;
  auto engine = MakeEngine([&](Scene& s) {
    Picture(s, "background", s.root(), {0, 0, 1080, 1920}, "ui:background");
    platform::Image* sun = Picture(s, "sun", s.root(), {390, 180, 300, 300}, "ui:sun");
    spin = sun->gameObject()->AddComponent<ElementoGiratorio>();
    spin->rotationSpeed = 12;
    cover = Panel(s, "cover", s.root(), {0, 0, 1080, 1920}, Color{30, 10, 40, 255})->gameObject();
    cover->SetActive(false);
  });
  Target target(kW, kH);
  frontend::Renderer renderer(target.renderer(), &Catalogue());
  renderer.SetFadeSeconds(0);
  // Simulated wall time in microseconds. It moves on only when the pacer sleeps, so drawing takes
  // no time here and the number of frames does not depend on the machine.
  std::int64_t wall = 0;
  platform::FramePacer pacer(*engine, {[&] { return wall; },
                                       [&](std::int64_t timeout) {
                                         EXPECT_NE(timeout, Clock::kNever) << "slept for good";
                                         // A sleep ends exactly when its timeout is up, with
                                         // nothing waking it early. A request to sleep for ever
                                         // fails the test, but a second is still added so that the
                                         // loop in `run` can come to an end.
                                         wall += timeout == Clock::kNever ? 1'000'000 : timeout;
                                         return false;
                                       }});
  struct Drawn {
    int frames = 0, empty = 0;
    long long widest = 0;
  };
  auto run = [&](double seconds) {
    Drawn d;
    const double end = engine->clock().time() + seconds;
    while (engine->clock().time() < end - 1e-9) {
      // The end of the run is given as the latest time to wake, so the pacer has a limit even when
      // nothing in the scene asks for a frame. A frame woken by that limit arrives at `end`, and
      // the check after it leaves it out of the count.
      pacer.Sleep(Clock::ToMicros(end));
      pacer.Frame();
      if (engine->clock().time() > end - 1e-9) break;  // the end of the test's time, not a step
      ++d.frames;
      if (!renderer.Update(engine->scene(), engine->clock().time())) ++d.empty;
      d.widest = std::max(d.widest, renderer.redrawnPixels());
    }
    return d;
  };
  pacer.Frame();
  renderer.Update(engine->scene(), 0);
  const std::size_t turnedBefore = renderer.turnedPictureCount();
  const Drawn spinning = run(2.0);
  // A step every 0.125 s (1.5 degrees at 12 a second), on the engine's fixed steps.
  EXPECT_GE(spinning.frames, 15);
  // 2 s divided by 0.125 s is 16 steps. The last may fall on the very end of the run, where it is
  // not counted, so 15 is accepted as well.
  EXPECT_LE(spinning.frames, 16) << "a frame a step";
  EXPECT_EQ(spinning.empty, 0) << "no frame without something new to draw";
  EXPECT_GT(spinning.widest, 150 * 150);
  // At 45 degrees a 150-pixel square is about 212 across, so 230 covers the sun at any angle. The
  // backdrop under it is redrawn too, but only inside that square.
  EXPECT_LT(spinning.widest, 230 * 230) << "the sun's square only";
  // One more picture than before, unless the renderer already holds as many as it keeps; the limit
  // of 8 is the same one the test of turned pictures checks.
  EXPECT_GE(renderer.turnedPictureCount(), std::min<std::size_t>(turnedBefore + 1, 8));

  cover->SetActive(true);
  // Putting the cover up is itself something to draw, so a frame and an update take care of it
  // before the counting starts. After that any frame could only come from the hidden sun.
  pacer.Frame();
  renderer.Update(engine->scene(), engine->clock().time());
  const Drawn covered = run(2.0);
  EXPECT_EQ(covered.frames, 0) << "covered, the sun wakes nothing";
}

TEST_F(RenderTest, TextTexturesAreReusedAndDroppedOnReset) {
  auto engine = MakeEngine([](Scene& s) {
    Label(s, "a", s.root(), {0, 100, 1080, 100}, "Uno", 60, kWhite);
    Label(s, "b", s.root(), {0, 300, 1080, 100}, "Dos", 60, kWhite);
    Label(s, "c", s.root(), {0, 500, 1080, 100}, "Uno", 60, kWhite);  // same texture as "a"
  });
  Draw(*engine);
  const std::size_t cached = renderer_->cachedTextCount();
  EXPECT_EQ(cached, 2u);
  Draw(*engine);
  EXPECT_EQ(renderer_->cachedTextCount(), cached);
  engine->scene().FindComponent<platform::Text>("b")->SetText("Tres");
  Draw(*engine);
  // The texture of "Dos" is still held beside the one for "Tres", so the count rises to 3. A text
  // that has left the screen is not dropped at once, and a reset is what clears them all.
  EXPECT_EQ(renderer_->cachedTextCount(), cached + 1);
  renderer_->Reset();
  EXPECT_EQ(renderer_->cachedTextCount(), 0u);
}

// A scene built again where the last one was, with as many objects (as a reload may do): the
// renderer tells the two apart by their generation and forgets the old scene's objects and
// animators before it looks at any of them. Under ASan a look at one is a use after free.
TEST_F(RenderTest, ASceneRebuiltAtTheSameAddressIsDrawnAfresh) {
  renderer_->SetFadeSeconds(0.2);
  auto engine = MakeEngine([](Scene&) {});
  // Raw storage with the scene's size and alignment. Building both scenes in it guarantees that
  // they have the same address, which a pair of ordinary allocations would only have by chance.
  alignas(Scene) unsigned char arena[sizeof(Scene)];
  struct Built {
    Scene* scene;
    platform::Animator* animator;
  };
  auto build = [&](Color ground) {
    // Constructs the scene inside the arena. Nothing destroys it automatically, so the test has to
    // call the destructor itself, and must do so before building the next one in the same place.
    Scene* s = new (arena) Scene(*engine);
    GameObject* panel = Panel(*s, "ground", s->root(), {0, 0, 1080, 1920}, ground)->gameObject();
    GameObject* card = Panel(*s, "card", panel, {340, 660, 400, 600}, kCream, 30)->gameObject();
    auto* animator = s->Create("animator", s->root())->AddComponent<platform::Animator>();
    animator->AddState("Hidden");
    animator->AddState("Shown", {card});
    animator->AddTransition(platform::Animator::kAnyState, "Show", "Shown",
                            {.enter = platform::Tween::kPop, .seconds = 0.5});
    // The engine does not know about this scene and will not start its components, so they are
    // woken by hand before the animator is used.
    for (platform::Component* c : s->components()) c->Awake();
    return Built{s, animator};
  };

  const Built first = build(kBlack);
  renderer_->Draw(*first.scene, 0);
  first.animator->SetTrigger("Show");
  // The trigger is only a request; the state changes when the animator ticks. The picture after
  // it, at 0.25 of the motion's 0.5 s, then catches the card half way in, so the renderer really
  // does hold an animator that is about to be destroyed.
  first.animator->Tick();
  renderer_->Draw(*first.scene, 0.25);
  EXPECT_TRUE(renderer_->NeedsRedraw(0.25)) << "the card is on its way in";
  // Read before the scene is destroyed, since afterwards it could not be asked.
  const std::uint64_t firstGeneration = first.scene->generation();
  first.scene->~Scene();

  const Built second = build(kRed);
  ASSERT_EQ(static_cast<void*>(second.scene), static_cast<void*>(arena));
  EXPECT_GT(second.scene->generation(), firstGeneration);
  renderer_->Draw(*second.scene, 0.3);
  // The old scene still had an unfinished motion at this time. If any of it were carried over to
  // the new scene, the renderer would ask for another picture.
  EXPECT_FALSE(renderer_->NeedsRedraw(0.3)) << "a new scene's first picture shows it as it is";
  const Rgb middle = target_->Canvas(540, 960);
  EXPECT_EQ(middle.r, kRed.r) << "its own ground, the card not shown";
  EXPECT_EQ(middle.g, kRed.g);
  EXPECT_EQ(middle.b, kRed.b);
  second.scene->~Scene();
  // The shared renderer last drew a scene that has now been destroyed, in storage that ends with
  // this test, so it is made to forget it.
  renderer_->Reset();
}

TEST_F(RenderTest, AVeryLongTextIsDrawnAsFarAsTheCanvasShows) {
  // Laid out whole, the first of these took minutes and the window stopped answering.
  std::string words;
  // Eight bytes a word, so 800,000 bytes with a space after each word. It tests wrapping over very
  // many lines, while the million letters without a space test a line that cannot be broken
  // between words.
  for (int i = 0; i < 100000; ++i) words += "palabra ";
  const std::string texts[] = {std::string(1'000'000, 'A'), words,
                               std::string(100000, '\n') + "A", std::string(300000, '\x80')};
  const Rect box{36, 300, 728, 130};
  for (const std::string& text : texts) {
    auto engine = MakeEngine([&](Scene& s) { Label(s, "a", s.root(), box, "", 60, kWhite); });
    renderer_->Reset();
    Draw(*engine);
    const std::vector<Uint32> empty = target_->Pixels();
    engine->scene().FindComponent<platform::Text>("a")->SetText(text);
    Draw(*engine);
    // The text of newlines has its only letter 100,000 lines down, far outside the canvas, so it
    // has nothing to show. For that one it is enough that drawing it comes to an end.
    if (text[0] != '\n') {
      EXPECT_GT(CountDifferent(empty, target_->Pixels(), kW, Region::Of(box)), 200)
          << text.substr(0, 20);
    }
    EXPECT_EQ(renderer_->cachedTextCount(), 1u);
  }
}

// A game's texts change as it goes (each card's name, its verse): the textures kept stay within
// their bytes, and never lose a text the update drawing it has used, however many it draws.
TEST(TextCacheBytes, KeptTextsStayWithinTheirBytesAndAnUpdatesOwnTextsStay) {
  // The target exists only to provide an SDL renderer that can make textures. Nothing is drawn on
  // it, so 16 by 16 is enough.
  Target target(16, 16);
  frontend::TextCache texts(target.renderer(), frontend::FontFiles{});
  const frontend::Layout layout = frontend::Layout::Fit(540, 960);
  auto engine = MakeEngine([](Scene& s) { Label(s, "t", s.root(), {0, 0, 1080, 200}, "", 60, kWhite); });
  platform::Text* text = engine->scene().FindComponent<platform::Text>("t");
  const SDL_Color white{255, 255, 255, 255};
  auto verse = [](int i) { return "Verso " + std::to_string(i) + ": el que con la lotería juega"; };
  std::vector<frontend::TextCache::Entry*> screen;
  for (int i = 0; i < 40; ++i) {
    text->SetText(verse(i));
    // The last argument is the number of the update that uses the text. All forty are asked for in
    // update 1, so none of them may be dropped, even though together they go over the limit on
    // bytes.
    screen.push_back(texts.Text(*text, 48, false, 400, white, layout, 1));
    ASSERT_NE(screen.back(), nullptr);
    ASSERT_TRUE(screen.back()->texture);
  }
  EXPECT_GT(texts.bytes(), frontend::TextCache::kTextBytesKept) << "the case needs a full screen";
  // Reads every entry through the pointer returned earlier. An entry dropped while the others were
  // being added would be a dangling pointer here.
  for (const frontend::TextCache::Entry* e : screen) EXPECT_GT(e->w, 0) << "still there";
  for (int update = 2; update < 60; ++update) {
    // The numbers start at 102, so none of these verses was among the first forty and each call
    // has to make a new texture. As each update uses one text only, the older ones may go and the
    // total must come back under the limit.
    text->SetText(verse(100 + update));
    ASSERT_NE(texts.Text(*text, 48, false, 400, white, layout, static_cast<std::uint64_t>(update)), nullptr);
    EXPECT_LE(texts.bytes(), frontend::TextCache::kTextBytesKept) << update;
  }
}

// One open face serves every size: a text is drawn at a size as it was before other sizes.
TEST(TextCacheBytes, OneFaceServesEverySize) {
  Target target(16, 16);
  frontend::TextCache texts(target.renderer(), frontend::FontFiles{});
  const frontend::Layout layout = frontend::Layout::Fit(540, 960);
  auto engine = MakeEngine([](Scene& s) { Label(s, "t", s.root(), {0, 0, 1080, 200}, "La rana", 60, kWhite); });
  const platform::Text& text = *engine->scene().FindComponent<platform::Text>("t");
  const SDL_Color ink{40, 24, 16, 255};
  std::vector<std::pair<int, int>> first;
  for (int round = 0; round < 2; ++round) {
    // 30 comes first and last, with a larger and a smaller size in between. If changing the size
    // of the shared face left something behind, the second 30 would measure differently from the
    // first.
    for (const int size : {30, 61, 12, 30}) {
      const frontend::TextCache::Entry* e = texts.Text(text, size, round == 1, 0, ink, layout, 1);
      ASSERT_NE(e, nullptr);
      if (round == 0) first.emplace_back(e->w, e->h);
    }
    // Drops the textures, so the next round and the loop below have to draw the text again and
    // cannot simply return what was kept.
    texts.Clear();
  }
  for (std::size_t i = 0; i < 4; ++i) {
    const frontend::TextCache::Entry* e = texts.Text(text, std::vector<int>{30, 61, 12, 30}[i], false, 0, ink, layout, 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::make_pair(e->w, e->h), first[i]) << i;
  }
  EXPECT_GT(first[1].second, first[0].second * 3 / 2) << "61 px is drawn larger than 30";
  EXPECT_EQ(first[0], first[3]);
  ASSERT_NE(texts.Font(true, 20), nullptr);
  // The height is read at once as a number: the same face serves each size, so asking for 40 may
  // change what an earlier pointer reports. The last check goes back to 20 and must find the same
  // height.
  const int twenty = TTF_FontHeight(texts.Font(true, 20));
  EXPECT_GT(TTF_FontHeight(texts.Font(true, 40)), twenty * 3 / 2);
  EXPECT_EQ(TTF_FontHeight(texts.Font(true, 20)), twenty);
}

TEST(RenderFonts, MissingFontsAreLoggedAndNothingBreaks) {
  platform::log::Capture capture;
  Target target(kW, kH);
  frontend::Renderer renderer(target.renderer(), &Catalogue(), kNoFonts);
  EXPECT_FALSE(renderer.hasFonts());
  EXPECT_FALSE(renderer.art().hasEmojiFont());
  auto engine = MakeEngine([](Scene& s) {
    Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, Color{30, 60, 90, 255});
    Label(s, "t", s.root(), {0, 100, 1080, 100}, "Sin letra", 60, kWhite);
    Picture(s, "card", s.root(), {390, 600, 300, 480}, "card:0");
  });
  renderer.Draw(engine->scene(), 0);
  // Drawn a second time so that a font that was searched for again on each picture would leave a
  // second line in the log.
  renderer.Draw(engine->scene(), 1);
  int regularLines = 0;
  for (const std::string& line : capture.Lines()) {
    if (line.find(kNoFonts.regular) != std::string::npos) ++regularLines;
  }
  EXPECT_EQ(regularLines, 1) << "a missing font is reported once";
  EXPECT_TRUE(capture.Contains(kNoFonts.emoji));
  // The card still has a picture (drawn, not from the font).
  EXPECT_GT(Measure(target, Region::Of({430, 680, 220, 300})).distinct, 50u);
}

// ---------------------------------------------------------------------------------------------
// Card and board art.

// Pixels in a card's picture area that are dark or strongly coloured: the pastel ground and
// the cream card have none of those, so a blank picture counts zero.
int InkInPicture(const SDL_Surface* card) {
  // The limits mark out the picture area of a card at its own size, 214 by 266 or 56,924 pixels,
  // without the frame, the number and the name. The card must therefore be passed as Surface gives
  // it and not as a smaller copy.
  int ink = 0;
  for (int y = 60; y < 326; ++y) {
    for (int x = 18; x < 232; ++x) {
      const Rgb c = Split(static_cast<const Uint32*>(card->pixels)[y * (card->pitch / 4) + x]);
      if (std::min({c.r, c.g, c.b}) < 150 || Chroma(c) > 110) ++ink;
    }
  }
  return ink;
}

class ArtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Art makes its textures with this target's renderer, so the target is made first and deleted
    // last. Its size does not matter, as the tests look at the art's own surfaces.
    target_ = new Target(16, 16);
    art_ = new frontend::Art(target_->renderer(), &Catalogue());
  }
  static void TearDownTestSuite() {
    delete art_;
    delete target_;
  }
  static Target* target_;
  static frontend::Art* art_;
};

Target* ArtTest::target_ = nullptr;
frontend::Art* ArtTest::art_ = nullptr;

TEST_F(ArtTest, EveryCardHasAPictureItsNumberAndItsName) {
  ASSERT_EQ(Catalogue().cards.size(), 54u);
  for (std::size_t i = 0; i < Catalogue().cards.size(); ++i) {
    SCOPED_TRACE(Catalogue().cards[i].name);
    const SDL_Surface* card = art_->Surface("card:" + std::to_string(i));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->w, frontend::Art::kCardWidth);
    EXPECT_EQ(card->h, frontend::Art::kCardHeight);
    EXPECT_GT(InkInPicture(card), 2000) << "the picture is not blank";
    ASSERT_NE(art_->Texture("card:" + std::to_string(i)), nullptr);
  }
}

TEST_F(ArtTest, ElArpaIsDrawnAsAGoldHarpAndEmojiCardsComeFromTheFont) {
  if (!art_->hasEmojiFont()) GTEST_SKIP() << "the colour emoji font is not installed";
  int harp = -1;
  for (std::size_t i = 0; i < Catalogue().cards.size(); ++i) {
    // Keeps the last card without an emoji. There should be exactly one, and the comparison with
    // drawnCards below would fail if there were others or if the font lacked some card's emoji.
    if (!Catalogue().cards[i].emoji) harp = static_cast<int>(i);
  }
  ASSERT_GE(harp, 0);
  EXPECT_EQ(Catalogue().cards[static_cast<std::size_t>(harp)].name, "El arpa");
  EXPECT_EQ(art_->drawnCards(), std::vector<int>{harp})
      << "only the card without an emoji is drawn by hand; every emoji is in the font";

  const SDL_Surface* card = art_->Surface("card:" + std::to_string(harp));
  int gold = 0;
  for (int y = 40; y < 330; ++y) {
    for (int x = 18; x < 232; ++x) {
      const Rgb c = Split(static_cast<const Uint32*>(card->pixels)[y * (card->pitch / 4) + x]);
      // Accepts strong red with a middling green and little blue, with red above green. That takes
      // in yellows and browns of a golden kind and leaves out cream, whose blue is too high, and
      // plain red, whose green is too low.
      if (c.r > 170 && c.g > 100 && c.g < 235 && c.b < 120 && c.r > c.g) ++gold;
    }
  }
  EXPECT_GT(gold, 3000) << "a golden frame";
}

// At its own size and at a size the screen draws it: each cell shows the card the catalogue
// puts there, in the rosa frame.
void ExpectBoardShowsItsCards(const SDL_Surface* board, const std::vector<int>& ids) {
  ASSERT_NE(board, nullptr);
  EXPECT_GT(board->h, board->w);
  ASSERT_EQ(ids.size(), 16u);
  const float cellW = static_cast<float>(board->w) / 4, cellH = static_cast<float>(board->h) / 4;
  // The amount of ink grows with a cell's area, so the limit is scaled to it. At 340x528 a cell is
  // 85 by 132, which is 0.27 of the 162.5 by 252.5 it has at 650x1010, and the 300 pixels asked
  // for there become about 82.
  const float area = cellW * cellH / (162.5f * 252.5f);  // of a cell at the board's own size
  for (int cell = 0; cell < 16; ++cell) {
    int ink = 0;
    // Looks at 15 to 85 percent of the cell's width and, on the next line, 20 to 70 percent of its
    // height, so the frame, the gaps between the cards and the card's name stay out of the count.
    const int x0 = static_cast<int>(static_cast<float>(cell % 4) * cellW + cellW * 0.15f);
    const int y0 = static_cast<int>(static_cast<float>(cell / 4) * cellH + cellH * 0.2f);
    for (int y = y0; y < y0 + static_cast<int>(cellH * 0.5f); ++y) {
      for (int x = x0; x < x0 + static_cast<int>(cellW * 0.7f); ++x) {
        const Rgb c = Split(static_cast<const Uint32*>(board->pixels)[y * (board->pitch / 4) + x]);
        if (std::min({c.r, c.g, c.b}) < 150 || Chroma(c) > 110) ++ink;
      }
    }
    EXPECT_GT(static_cast<float>(ink), 300 * area)
        << "cell " << cell << " shows card " << ids[static_cast<std::size_t>(cell)];
  }
  // Where the picture at its own size has (2, its middle + 12).
  const int x = 2 * board->w / 650, y = (505 + 12) * board->h / 1010;
  // At 340x528 the point works out as (1, 270) in whole numbers, in the left edge of the frame.
  // The limits ask for strong red with little green, which is the rosa and not a card's cream.
  const Rgb frame = Split(static_cast<const Uint32*>(board->pixels)[y * (board->pitch / 4) + x]);
  EXPECT_GT(frame.r, 150);
  EXPECT_LT(frame.g, 100);
}

TEST_F(ArtTest, BoardsAreFourByFourGridsOfTheirCards) {
  const std::vector<int>& ids = Catalogue().boards[0];
  {
    SCOPED_TRACE("at the size the portrait screen draws it");
    // Calls the painter directly with the size wanted, giving it each card's picture through a
    // callback, so the result does not pass through the cache. The check of the board at its own
    // size below does go through it.
    const frontend::SurfacePtr drawn = frontend::PaintBoard(
        ids, frontend::ReadFile(scene::AssetsDir() / "art" / "parts" / "board.svg"),
        [](int id) { return art_->Surface("card:" + std::to_string(id)); }, 340, 528);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->w, 340);
    EXPECT_EQ(drawn->h, 528);
    ExpectBoardShowsItsCards(drawn.get(), ids);
  }
  SCOPED_TRACE("at its own size");
  ExpectBoardShowsItsCards(art_->Surface("board:0"), ids);
}

TEST_F(ArtTest, KeysNameTheirArtAndNothingElse) {
  struct Case {
    const char* key;
    bool exists;
  };
  // The numbers just past the end matter most here: with 54 cards the last key is card:53, and the
  // last board is board:19. An empty number and a negative one have to be refused as well, not
  // read as 0.
  for (const Case& c : {Case{"ui:background", true}, Case{"ui:sun", true}, Case{"ui:bean", true},
                        Case{"ui:host_button", true}, Case{"ui:client_button", true},
                        Case{"ui:boardBackground", true}, Case{"board:19", true},
                        Case{"card:53", true}, Case{"card:54", false}, Case{"board:20", false},
                        Case{"board:-1", false}, Case{"board:", false}, Case{"ui:nothing", false},
                        // Only plain names reach the art directory.
                        Case{"ui:../art/sun", false}, Case{"ui:/etc/passwd", false},
                        Case{"ui:parts/card", false}, Case{"ui:", false}, Case{"", false}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(art_->Surface(c.key) != nullptr, c.exists);
    // Surface and Texture are separate ways to the same art, so both must agree on which keys
    // exist.
    EXPECT_EQ(art_->Texture(c.key) != nullptr, c.exists);
  }
  // The backdrop: deep magenta at the top turning orange at the bottom.
  const SDL_Surface* bg = art_->Surface("ui:background");
  const Rgb top = Split(static_cast<const Uint32*>(bg->pixels)[(bg->h / 3) * (bg->pitch / 4) + 8]);
  const Rgb bottom = Split(static_cast<const Uint32*>(bg->pixels)[(bg->h - 80) * (bg->pitch / 4) + 8]);
  EXPECT_GT(top.b, top.g) << "magenta";
  EXPECT_GT(bottom.g, bottom.b + 40) << "orange";
  // The room buttons: green to start, blue when ready.
  auto middle = [](const SDL_Surface* s) {
    return Split(static_cast<const Uint32*>(s->pixels)[(s->h / 2) * (s->pitch / 4) + s->w / 2]);
  };
  const Rgb host = middle(art_->Surface("ui:host_button"));
  const Rgb client = middle(art_->Surface("ui:client_button"));
  EXPECT_GT(host.g, host.b);
  EXPECT_GT(client.b, client.g);
}

TEST_F(ArtTest, PicturesAreMadeAtTheSizeTheyAreDrawn) {
  struct Case {
    const char* key;
    int askW, askH;
    bool grey;
    int w, h;
  };
  // The size asked for is a box the picture has to fit into in its own proportions. A board of
  // 650x1010 asked for at 65x400 is limited by its width, and 65 x 1010 / 650 gives a height of
  // 101. The sun is square and fills its box exactly.
  for (const Case& c : {Case{"ui:sun", 100, 100, false, 100, 100},
                        Case{"ui:sun", 100, 100, true, 100, 100},
                        Case{"ui:sun", 1000, 1000, false, 1000, 1000},
                        Case{"ui:host_button", 300, 300, false, 300, 96},  // in proportion
                        Case{"card:0", 125, 200, false, 125, 200},
                        Case{"card:0", 250, 400, false, 250, 400},
                        Case{"board:0", 65, 400, false, 65, 101}}) {
    SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.askW) + "x" + std::to_string(c.askH));
    int w = 0, h = 0;
    ASSERT_EQ(SDL_QueryTexture(art_->Texture(c.key, c.askW, c.askH, c.grey), nullptr, nullptr, &w, &h), 0);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  int w = 0, h = 0;
  EXPECT_TRUE(art_->Size("ui:background", &w, &h));
  EXPECT_EQ(w, 720);
  EXPECT_EQ(h, 1280);
  EXPECT_FALSE(art_->Size("ui:nothing", &w, &h));
}

// A whole game's cards, each shown at two sizes (the card panel, the strip): what is kept stays
// within bounds however many were called, and a card let go is painted again the same.
TEST(ArtCache, ComposedArtIsKeptWithinBoundsAndPaintedAgainWhenAskedAgain) {
  Target target(16, 16);
  frontend::Art art(target.renderer(), &Catalogue());
  const SDL_Surface* first = art.Surface("card:0");
  ASSERT_NE(first, nullptr);
  // The pixels are copied, since the surface belongs to the art and may be let go while the other
  // cards are painted, which is just what this test brings about.
  const std::vector<Uint32> before(static_cast<const Uint32*>(first->pixels),
                                   static_cast<const Uint32*>(first->pixels) + first->w * first->h);
  for (std::size_t i = 0; i < Catalogue().cards.size(); ++i) {
    const std::string key = "card:" + std::to_string(i);
    ASSERT_NE(art.Texture(key, 138, 221), nullptr) << key;
    ASSERT_NE(art.Texture(key, 74, 118), nullptr) << key;
    // The limits are checked after each card and not only at the end, so the cache may not go over
    // them for a while and tidy up later.
    EXPECT_LE(art.composedCount(), frontend::Art::kComposedKept);
    EXPECT_LE(art.composedSizedBytes(), frontend::Art::kCardCopyBytesKept);
  }
  const SDL_Surface* again = art.Surface("card:0");
  ASSERT_NE(again, nullptr);
  // The sizes must match before the pixels are compared, because the comparison reads as many
  // pixels from the new surface as were copied from the old one.
  ASSERT_EQ(again->w * again->h, static_cast<int>(before.size()));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), static_cast<const Uint32*>(again->pixels)));
  // The call record shows every card at once: all of them are kept, so that drawing it again
  // paints none of them again.
  for (std::size_t i = 0; i < Catalogue().cards.size(); ++i) {
    // First every card is asked for and only then are the copies counted, in a second pass. A
    // cache that dropped early cards to make room for later ones would have lost some by then.
    ASSERT_NE(art.Texture("card:" + std::to_string(i), 52, 83), nullptr);
  }
  std::size_t recordCopies = 0;
  for (std::size_t i = 0; i < Catalogue().cards.size(); ++i) {
    recordCopies += art.holdsCopy("card:" + std::to_string(i), 52, 83) ? 1 : 0;
  }
  EXPECT_EQ(recordCopies, Catalogue().cards.size());
}

// A board is composed at the size it is drawn, never at its own 650x1010 on the way; a window
// made larger, smaller or turned gets it at the new size, not a copy left from the old one;
// and a window dragged through many sizes keeps few copies, within the bytes.
TEST(ArtCache, BoardsAreComposedAtTheSizeShownAndFollowTheWindow) {
  Target target(16, 16);
  frontend::Art art(target.renderer(), &Catalogue());
  int w = 0, h = 0;
  ASSERT_TRUE(art.Size("board:19", &w, &h));
  EXPECT_EQ(w, 650);
  EXPECT_EQ(h, 1010);
  EXPECT_FALSE(art.holdsPicture("board:19")) << "its size alone paints nothing";
  struct Case {
    int askW, askH;
    int w, h;
  };
  // Each size is a box to fit into: 255x1000 is limited by its width and gives 255 x 1010 / 650 =
  // 396, while 600x600 is limited by its height and gives 600 x 650 / 1010 = 386. The first size
  // returns at the end, after others have been made in between.
  for (const Case& c : {Case{340, 528, 340, 528}, Case{510, 792, 510, 792},
                        Case{255, 1000, 255, 396}, Case{600, 600, 386, 600}, Case{1, 1, 1, 1},
                        Case{340, 528, 340, 528}}) {
    SCOPED_TRACE(std::to_string(c.askW) + "x" + std::to_string(c.askH));
    ASSERT_EQ(SDL_QueryTexture(art.Texture("board:19", c.askW, c.askH), nullptr, nullptr, &w, &h), 0);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_FALSE(art.holdsPicture("board:19"));
  }
  for (int width = 250; width <= 1000; width += 150) {
    SCOPED_TRACE(width);
    // Six widths from 250 to 1000, as from a window being dragged. The height asked for is more
    // than the board's proportions need, so the width decides the size each time.
    ASSERT_NE(art.Texture("board:19", width, width * 2), nullptr);
    EXPECT_LE(art.composedSizedCount(), frontend::Art::kBoardCopiesKept);
    EXPECT_LE(art.composedSizedBytes(), frontend::Art::kComposedBytesKept);
  }
  // SVG art drawn at its own size is held once, as its texture, not beside its pixels too.
  ASSERT_NE(art.Texture("ui:background"), nullptr);
  EXPECT_FALSE(art.holdsPicture("ui:background"));
  // A new output size lets every copy at the old sizes go, SVG art's too.
  ASSERT_NE(art.Texture("ui:background", 540, 960), nullptr);
  ASSERT_TRUE(art.holdsCopy("ui:background", 540, 960));
  art.OutputResized();
  // After the output changes size no copy of the old size is of use, so the count has to fall to
  // zero at once. The board is then asked for again, to show that the cache goes on working after
  // it has been emptied.
  EXPECT_EQ(art.composedSizedCount(), 0u);
  EXPECT_FALSE(art.holdsCopy("ui:background", 540, 960));
  ASSERT_EQ(SDL_QueryTexture(art.Texture("board:19", 340, 528), nullptr, nullptr, &w, &h), 0);
  EXPECT_EQ(w, 340);
}

// A card shown larger than its own 250x400 (the called card on its side in a 1920x1080 window,
// the called card upright in a 1080x1920 one) is painted at the size shown, its texture that
// size: its edges and letters as sharp as at its own size, not its own picture stretched. One
// shown smaller is resampled from its picture.
TEST(ArtCache, ACardShownLargerIsPaintedAtTheSizeShown) {
  // How sharp a picture is: the squares of its neighbouring pixels' differences in brightness,
  // summed (an edge spread over more pixels by stretching sums to less).
  const auto sharpness = [](const std::vector<Uint32>& px, int w) {
    const auto luma = [](Uint32 p) {
      return static_cast<double>((p >> 16 & 0xFF) * 3 + (p >> 8 & 0xFF) * 6 + (p & 0xFF)) / 10;
    };
    double sum = 0;
    for (std::size_t i = 1; i < px.size(); ++i) {
      if (i % static_cast<std::size_t>(w) == 0) continue;
      const double d = luma(px[i]) - luma(px[i - 1]);
      sum += d * d;
    }
    return sum;
  };
  struct Case {
    const char* where;
    int askW, askH;
    int w, h;
  };
  for (const Case& c : {Case{"on its side, 1920x1080", 483, 798, 483, 773},
                        Case{"upright, 1080x1920", 560, 920, 560, 896}}) {
    SCOPED_TRACE(c.where);
    Target target(c.w, c.h);  // a texture drawn alone on it, pixel for pixel
    frontend::Art art(target.renderer(), &Catalogue());
    const auto drawnAlone = [&](SDL_Texture* texture) {
      SDL_SetRenderDrawColor(target.renderer(), 0, 0, 0, 255);
      SDL_RenderClear(target.renderer());
      SDL_RenderCopy(target.renderer(), texture, nullptr, nullptr);
      return target.Pixels();
    };
    int w = 0, h = 0;
    SDL_Texture* big = art.Texture("card:0", c.askW, c.askH);
    ASSERT_EQ(SDL_QueryTexture(big, nullptr, nullptr, &w, &h), 0);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_TRUE(art.holdsCopy("card:0", c.w, c.h));
    const std::vector<Uint32> painted = drawnAlone(big);
    // Its own picture stretched to the same size, as the card was drawn before.
    const frontend::SurfacePtr stretched = frontend::Resampled(art.Surface("card:0"), w, h);
    ASSERT_TRUE(stretched);
    SDL_Texture* old = SDL_CreateTextureFromSurface(target.renderer(), stretched.get());
    ASSERT_NE(old, nullptr);
    const std::vector<Uint32> scaled = drawnAlone(old);
    SDL_DestroyTexture(old);
    const double sharp = sharpness(painted, w), blurred = sharpness(scaled, w);
    EXPECT_GT(sharp, blurred * 1.2) << "painted " << sharp << ", stretched " << blurred;
  }
}

TEST(ArtFiles, MissingPictureFilesAreLoggedOnceAndCardsAreStillMade) {
  platform::log::Capture capture;
  Target target(16, 16);
  frontend::Art art(target.renderer(), &Catalogue(), {}, "/nonexistent/loteria-test/art");
  for (int i = 0; i < 3; ++i) {
    // The art is asked for six times in all, at its own size and at a smaller one. Both come back
    // empty each time, but the failure may be logged only once for the key and not once for each
    // size.
    EXPECT_EQ(art.Texture("ui:sun"), nullptr);
    EXPECT_EQ(art.Texture("ui:sun", 50, 50), nullptr);
  }
  int sunLines = 0;
  for (const std::string& line : capture.Lines()) {
    if (line.find("ui:sun") != std::string::npos) ++sunLines;
  }
  EXPECT_EQ(sunLines, 1);
  const SDL_Surface* card = art.Surface("card:0");
  ASSERT_NE(card, nullptr) << "a card without its stock is still a card";
  EXPECT_EQ(card->w, frontend::Art::kCardWidth);
  EXPECT_NE(art.Surface("board:0"), nullptr);
}

TEST(ArtFallback, WithoutFontsEveryCardIsStillDrawn) {
  platform::log::Capture capture;
  Target target(16, 16);
  frontend::Art art(target.renderer(), &Catalogue(), kNoFonts);
  EXPECT_FALSE(art.hasEmojiFont());
  EXPECT_FALSE(art.hasTextFont());
  // Without the emoji font no card can take its picture from it, so all of them have to appear in
  // the list of cards drawn by hand.
  EXPECT_EQ(art.drawnCards().size(), Catalogue().cards.size());
  for (const int id : {0, 25, 52}) {
    SCOPED_TRACE(id);
    EXPECT_GT(InkInPicture(art.Surface("card:" + std::to_string(id))), 2000);
  }
  int emojiLines = 0;
  for (const std::string& line : capture.Lines()) {
    if (line.find(kNoFonts.emoji) != std::string::npos) ++emojiLines;
  }
  EXPECT_EQ(emojiLines, 1);
}

// The opaque inside of a picture, for the painter to leave what lies under it: every pixel of
// it opaque, and for a rounded card, most of the card.
TEST(OpaqueInside, IsAllOpaqueAndMostOfARoundedCard) {
  struct Case {
    const char* what;
    int w, h;
    std::function<Uint8(int x, int y)> alpha;
    double leastShare;  // of the picture the inside takes, at least
  };
  const auto rounded = [](int w, int h, int r) {
    return [w, h, r](int x, int y) -> Uint8 {
      // dx and dy say how far a pixel lies beyond the centre of the nearest corner's curve, and
      // are 0 between the corners. With r = 9 the pixel (0, 0) gives 8 and 8, and 64 + 64 = 128 is
      // not below 81, so it is clear. At (4, 4) the sum is 32 and the pixel is opaque.
      const int dx = std::max({r - x - 1, x - (w - r), 0}), dy = std::max({r - y - 1, y - (h - r), 0});
      return dx * dx + dy * dy < r * r ? 255 : 0;
    };
  };
  const Case cases[] = {
      {"opaque", 40, 30, [](int, int) -> Uint8 { return 255; }, 1.0},
      {"a rounded card", 60, 90, rounded(60, 90, 9), 0.8},
      {"a rounded card with a shadow below", 60, 90,
       [&](int x, int y) -> Uint8 { return y >= 84 ? 77 : rounded(60, 84, 9)(x, y); }, 0.75},
      {"a soft column off the middle", 50, 50, [](int x, int) -> Uint8 { return x == 35 ? 254 : 255; }, 0.5},
      {"a ring", 50, 50, [](int x, int y) -> Uint8 { return std::abs(x - 25) + std::abs(y - 25) < 10 ? 0 : 255; }, 0},
      {"clear", 20, 20, [](int, int) -> Uint8 { return 0; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frontend::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < c.h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      // The colour is the same everywhere, so only the alpha can decide where the opaque part
      // ends.
      for (int x = 0; x < c.w; ++x) row[x] = static_cast<Uint32>(c.alpha(x, y)) << 24 | 0x336699u;
    }
    const SDL_Rect in = frontend::OpaqueInside(s.get());
    for (int y = in.y; y < in.y + in.h; ++y) {
      // Checks each pixel of the rectangle against the function that made the picture. An alpha of
      // 254 is a failure too, since the painter leaves out what lies below and even a slightly
      // clear pixel would show that.
      for (int x = in.x; x < in.x + in.w; ++x) ASSERT_EQ(c.alpha(x, y), 255) << x << "," << y;
    }
    // Sizes below zero are counted as zero. Where the least share is 0 the share must be exactly
    // that: the clear picture has no opaque pixel, and in the ring the middle itself is open.
    const double share = static_cast<double>(std::max(in.w, 0) * std::max(in.h, 0)) / (c.w * c.h);
    EXPECT_GE(share, c.leastShare);
    if (c.leastShare == 0) {
      EXPECT_EQ(share, 0);
    }
  }

  // Marked on a texture: kept as it was found; all of it is what the painter copies.
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(out);
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 300, 470);
  EXPECT_EQ(frontend::MarkedInside(tex).w, 0) << "nothing marked yet";
  frontend::MarkOpaque(tex, SDL_Rect{9, 17, 282, 437});
  const SDL_Rect kept = frontend::MarkedInside(tex);
  EXPECT_TRUE(kept.x == 9 && kept.y == 17 && kept.w == 282 && kept.h == 437);
  // The marked part leaves a border of 9 on the left and right, so the texture as a whole is not
  // opaque. Only a mark that covers all of its 300 by 470 counts as that.
  EXPECT_FALSE(frontend::MarkedOpaque(tex));
  frontend::MarkOpaque(tex, SDL_Rect{0, 0, 300, 470});
  EXPECT_TRUE(frontend::MarkedOpaque(tex));
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(out);
}

// A picture laid over an opaque one leaves it opaque (SDL's blend alone leaves 251 to 254 of
// 255 where the picture is soft), and over a clear one it keeps its own alpha.
TEST(BlitAt, WhatIsLaidOverAnOpaquePictureStaysOpaque) {
  frontend::SurfacePtr base(SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_ARGB8888));
  frontend::SurfacePtr soft(SDL_CreateRGBSurfaceWithFormat(0, 30, 10, 32, SDL_PIXELFORMAT_ARGB8888));
  for (int y = 0; y < 20; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(base->pixels) + y * base->pitch);
    for (int x = 0; x < 40; ++x) row[x] = x < 20 ? 0xFF204060u : 0;  // opaque left, clear right
  }
  for (int y = 0; y < 10; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(soft->pixels) + y * soft->pitch);
    // Alpha runs from 40 in the first column to 243 in the last, so every pixel of the picture is
    // soft: none is clear and none fully opaque.
    for (int x = 0; x < 30; ++x) row[x] = static_cast<Uint32>(40 + x * 7) << 24 | 0xE0C0A0u;
  }
  // Laid at (5, 5), the picture covers columns 5 to 34 and rows 5 to 14. It crosses the line at
  // column 20, so one call is tested over the opaque half and over the clear half.
  frontend::BlitAt(soft.get(), base.get(), 5, 5);
  for (int y = 0; y < 20; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(base->pixels) + y * base->pitch);
    for (int x = 0; x < 40; ++x) {
      const Uint32 a = row[x] >> 24;
      if (x < 20) {
        ASSERT_EQ(a, 255u) << x << "," << y;
      } else if (y >= 5 && y < 15 && x < 35) {
        // Over the clear half the alpha has to be the picture's own. Column 20 of the base is
        // column 15 of the picture, so 40 + 15 x 7 = 145 is expected there, give or take one for
        // rounding.
        ASSERT_NEAR(static_cast<int>(a), 40 + (x - 5) * 7, 1) << x << "," << y;
      } else {
        ASSERT_EQ(a, 0u) << x << "," << y;
      }
    }
  }
}

// The window lays each card's pastel on one map of the face's gradient and draws the tab
// alone: the card looks as its whole face rendered from card_face.svg does, within a shade.
TEST(CardFace, ThePastelLaidOnItsMapLooksAsTheWholeFaceRendered) {
  const std::filesystem::path parts = scene::AssetsDir() / "art" / "parts";
  std::map<std::string, std::string> svg;
  for (const char* name : {"card", "card_face", "card_tab", "medallion", "harp"}) {
    svg[name] = frontend::ReadFile(parts / (std::string(name) + ".svg"));
    ASSERT_FALSE(svg[name].empty()) << name;
  }
  const frontend::SurfacePtr stock = frontend::RenderSvg(svg["card"], frontend::CardPainting::kWidth,
                                                         frontend::CardPainting::kHeight);
  const frontend::SurfacePtr map = frontend::FaceGradient(svg["card_face"]);
  ASSERT_TRUE(stock && map);
  frontend::CardPainting whole{nullptr, nullptr, [&](const std::string& n) -> const std::string& { return svg[n]; },
                               [&](int, int) -> const SDL_Surface* { return stock.get(); }, nullptr};
  frontend::CardPainting laid = whole;
  laid.gradient = [&](int, int) -> const SDL_Surface* { return map.get(); };
  for (const int number : {1, 9, 23, 54}) {
    SCOPED_TRACE(number);
    scene::CatalogueData::CardInfo info;
    info.number = number;
    info.name = "La prueba";
    bool drawn = false;
    const frontend::SurfacePtr a = whole.Paint(info, &drawn), b = laid.Paint(info, &drawn);
    ASSERT_TRUE(a && b);
    int worst = 0, alphaDiffers = 0;
    for (int y = 0; y < a->h; ++y) {
      const auto* ra = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
      const auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
      for (int x = 0; x < a->w; ++x) {
        alphaDiffers += (ra[x] >> 24) != (rb[x] >> 24);
        for (int shift = 0; shift < 24; shift += 8) {
          worst = std::max(worst, std::abs(static_cast<int>((ra[x] >> shift) & 0xFF) -
                                           static_cast<int>((rb[x] >> shift) & 0xFF)));
        }
      }
    }
    EXPECT_LE(worst, 4) << "a channel apart by more than a shade";
    EXPECT_EQ(alphaDiffers, 0);
  }
}

TEST(ArtEdges, SoftEdgesKeepTheirColour) {
  // Straight alpha out: an edge pixel is white and partly transparent, not a darker grey.
  frontend::SurfacePtr s = frontend::MakeRoundedRectSurface(100, 40, 20);
  ASSERT_TRUE(s);
  const auto* px = static_cast<const Uint32*>(s->pixels);
  const int pitch = s->pitch / 4;
  EXPECT_EQ(px[0] >> 24, 0u) << "the corner is open";
  EXPECT_EQ(px[20 * pitch + 50] >> 24, 255u) << "the middle is solid";
  int soft = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) {
      const Uint32 p = px[y * pitch + x];
      const Uint32 a = p >> 24;
      // Only partly clear pixels are of interest here. Fully clear ones have no colour that could
      // be seen, and the solid ones are the inside of the shape.
      if (a == 0 || a == 255) continue;
      ++soft;
      EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << "at " << x << "," << y << " alpha " << a;
    }
  }
  EXPECT_GT(soft, 20) << "the curve is anti-aliased";
}

TEST(ArtText, FirstCodePoint) {
  struct Case {
    const char* utf8;
    std::uint32_t cp;
  };
  // An accented letter takes two bytes: C3 B1 gives 3 x 64 + 49 = 0xF1. The umbrella with a
  // variation selector after it must give the umbrella alone. A sequence cut short and a stray
  // continuation byte both give 0, the same answer as for an empty text.
  for (const Case& c : {Case{"", 0}, Case{"A", 0x41}, Case{"ñ", 0xF1}, Case{"☂", 0x2602},
                        Case{"☂\xEF\xB8\x8F", 0x2602}, Case{"🐓", 0x1F413},
                        Case{"\xF0\x9F", 0}, Case{"\x80", 0}}) {
    EXPECT_EQ(frontend::FirstCodePoint(c.utf8), c.cp) << c.utf8;
  }
}

// ---------------------------------------------------------------------------------------------
// Input.

struct Widgets {
  platform::Button* button = nullptr;
  platform::Toggle* toggle = nullptr;
  platform::Slider* slider = nullptr;
  platform::InputField* field = nullptr;
  // Counted by a listener that refers to this object, so a Widgets has to be declared before the
  // engine that uses it and so outlive it.
  int clicks = 0;
};

constexpr Rect kButton{240, 300, 600, 170};
constexpr Rect kToggle{240, 600, 120, 120};
constexpr Rect kSlider{200, 900, 680, 100};
constexpr Rect kField{140, 1200, 800, 130};

// The backdrop takes no presses, so a press beside the widgets hits nothing at all. The field's
// limit of 8 characters is what the typing cases about long names run into.
std::unique_ptr<Engine> InputScene(Widgets& w) {
  auto engine = MakeEngine([&](Scene& s) {
    Panel(s, "backdrop", s.root(), {0, 0, 1080, 1920}, kBlack)->raycastTarget = false;
    w.button = MakeButton(s, "button", s.root(), kButton, "Jugar", kRosa);
    // A picture on the button that takes presses itself: they go to the button.
    Picture(s, "button.icon", w.button->gameObject(), {20, 35, 100, 100}, "ui:bean");
    w.toggle = s.Create("toggle", s.root(), kToggle)->AddComponent<platform::Toggle>();
    w.slider = s.Create("slider", s.root(), kSlider)->AddComponent<platform::Slider>();
    w.slider->SetRange(0, 2, true);
    w.field = MakeField(s, "field", s.root(), kField);
    w.field->characterLimit = 8;
  });
  w.button->onClick.AddListener([&w] { ++w.clicks; });
  return engine;
}

TEST(Input, ButtonsClickOnReleaseOverTheSameWidget) {
  struct Case {
    const char* what;
    float px, py, rx, ry;
    bool interactable;
    int clicks;
  };
  const float cx = kButton.CenterX(), cy = kButton.CenterY();
  for (const Case& c : {
           Case{"press and release on it", cx, cy, cx + 100, cy, true, 1},
           Case{"release elsewhere", cx, cy, cx, cy + 400, true, 0},
           Case{"slide onto it", cx, cy + 400, cx, cy, true, 0},
           Case{"on its picture", kButton.x + 70, kButton.y + 85, cx, cy, true, 1},
           Case{"not interactable", cx, cy, cx, cy, false, 0},
       }) {
    SCOPED_TRACE(c.what);
    Widgets w;
    auto engine = InputScene(w);
    w.button->SetInteractable(c.interactable);
    frontend::InputHandler input;
    input.Press(engine->scene(), c.px, c.py, 0);
    // Where the press lands on the button's centre it must be held as pressed, also for the button
    // that cannot be used. That one is told apart only on release, when it gives no click.
    if (c.px == cx && c.py == cy) {
      EXPECT_EQ(input.pressed(), w.button->gameObject());
    }
    input.Release(engine->scene(), c.rx, c.ry);
    EXPECT_EQ(w.clicks, c.clicks);
    EXPECT_EQ(input.pressed(), nullptr);
  }
}

TEST(Input, TogglesFlipAndSlidersFollowThePointer) {
  Widgets w;
  auto engine = InputScene(w);
  frontend::InputHandler input;
  Scene& s = engine->scene();
  std::vector<bool> flips;
  w.toggle->onValueChanged.AddListener([&](bool on) { flips.push_back(on); });
  for (int i = 0; i < 2; ++i) {
    input.Press(s, kToggle.CenterX(), kToggle.CenterY(), 0);
    input.Release(s, kToggle.CenterX(), kToggle.CenterY());
  }
  w.toggle->SetInteractable(false);
  input.Press(s, kToggle.CenterX(), kToggle.CenterY(), 0);
  input.Release(s, kToggle.CenterX(), kToggle.CenterY());
  // The locked toggle was pressed a third time. Only two changes in the list show that it neither
  // flipped nor told its listeners.
  EXPECT_EQ(flips, (std::vector<bool>{true, false}));

  const frontend::SliderTrack track = frontend::SliderTrack::Of(kSlider);
  struct Drag {
    float x;
    float value;
  };
  input.Press(s, track.x0, track.y, 0);
  EXPECT_EQ(w.slider->value(), 0);
  // The slider takes whole steps from 0 to 2 along its track. Just past the middle gives 1, and
  // 0.8 of the way is 1.6 and rounds to 2. A point 300 to the left of the track is held at 0.
  for (const Drag& d : {Drag{track.x1, 2}, Drag{(track.x0 + track.x1) / 2 + 5, 1},
                        Drag{track.x0 - 300, 0}, Drag{track.x0 + (track.x1 - track.x0) * 0.8f, 2}}) {
    input.Move(s, d.x, 0 /* far off the slider: a drag keeps following */);
    EXPECT_EQ(w.slider->value(), d.value) << "at x " << d.x;
  }
  // Released at the left end, where the value would be 0, but it must stay at 2: only Press and
  // Move set the slider, and after the release a move has no effect either.
  input.Release(s, track.x0, 0);
  input.Move(s, track.x0, track.y);
  EXPECT_EQ(w.slider->value(), 2) << "released: moving no longer drags";

  w.slider->SetInteractable(false);
  input.Press(s, track.x0, track.y, 0);
  EXPECT_EQ(w.slider->value(), 2);
}

TEST(Input, TypingEditsTheFocusedField) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // "\b" is Backspace
    std::string text;
    std::string loaded = "";  // what the game put in the field first
  };
  // The limit counts characters and not bytes, so "Guadalupe" with its nine letters loses the last
  // one. Each stray byte becomes a replacement character of three bytes, and Backspace takes away
  // one whole character, which leaves one of the two. The loaded name of 20 letters ends as 7: the
  // 8 the limit allows less the one removed.
  for (const Case& c : {
           Case{"plain typing", {"Lu", "pe"}, "Lupe"},
           Case{"backspace removes one letter", {"Lupe", "\b"}, "Lup"},
           Case{"backspace removes a whole accented letter", {"José", "\b", "\b"}, "Jo"},
           Case{"backspace removes a whole emoji", {"Ana🎉", "\b"}, "Ana"},
           Case{"backspace on nothing", {"\b"}, ""},
           Case{"the field's limit holds", {"Guadalupe", "s"}, "Guadalup"},
           Case{"a long paste is cut to the limit", {std::string(1'000'000, 'x')}, "xxxxxxxx"},
           Case{"stray bytes count and show as one character each",
                {"A\x80\x80", "\b"}, "A\xEF\xBF\xBD"},
           Case{"one backspace on a long loaded name takes one letter",
                {"\b"}, "ABCDEFG", "ABCDEFGHIJKLMNOPQRST"},
       }) {
    SCOPED_TRACE(c.what);
    Widgets w;
    auto engine = InputScene(w);
    // Puts the text in as the game would, without the input handler, so a name longer than the
    // limit can be there before the first key is pressed.
    if (!c.loaded.empty()) w.field->SetText(c.loaded);
    frontend::InputHandler input;
    input.Press(engine->scene(), kField.CenterX(), kField.CenterY(), 0);
    input.Release(engine->scene(), kField.CenterX(), kField.CenterY());
    ASSERT_EQ(input.focused(), w.field);
    for (const std::string& step : c.steps) {
      if (step == "\b") {
        input.Backspace(0);
      } else {
        input.Type(step, 0);
      }
    }
    EXPECT_EQ(w.field->text(), c.text);
    const auto* display = w.field->textComponent->GetComponent<platform::Text>();
    EXPECT_EQ(display->text(), c.text) << "the field's display mirrors it";
  }
  // Without focus, typing goes nowhere.
  Widgets w;
  auto engine = InputScene(w);
  frontend::InputHandler input;
  // With no field focused Type returns false, which tells the caller that the text was not used.
  EXPECT_FALSE(input.Type("x", 0));
  EXPECT_EQ(w.field->text(), "");
}

TEST(Input, TypingEndsOnEnterEscapeAPressElsewhereOrTheFieldGoing) {
  auto key = [](SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
  };
  struct Case {
    const char* what;
    // Each case ends typing in its own way. All of them get the same three things, so the steps
    // before and the checks after can be shared.
    std::function<void(frontend::InputHandler&, Widgets&, Scene&)> end;
  };
  for (const Case& c : {
           Case{"Enter", [&](auto& in, auto&, Scene& s) { in.Handle(key(SDLK_RETURN), s, 0); }},
           Case{"keypad Enter", [&](auto& in, auto&, Scene& s) { in.Handle(key(SDLK_KP_ENTER), s, 0); }},
           Case{"Escape", [&](auto& in, auto&, Scene& s) { in.Handle(key(SDLK_ESCAPE), s, 0); }},
           Case{"a press on a button",
                [](auto& in, auto&, Scene& s) { in.Press(s, kButton.CenterX(), kButton.CenterY(), 0); }},
           Case{"a press on nothing", [](auto& in, auto&, Scene& s) { in.Press(s, 20, 1800, 0); }},
           Case{"the field is hidden",
                [](auto& in, Widgets& w, Scene&) {
                  w.field->gameObject()->SetActive(false);
                  // Hiding the field does not itself reach the handler. Validate is the call in
                  // which it looks at the focused field again and lets go of one that can no
                  // longer be typed into, as it does below for a locked one.
                  in.Validate();
                }},
           Case{"the field is locked",
                [](auto& in, Widgets& w, Scene&) {
                  w.field->SetInteractable(false);
                  in.Validate();
                }},
       }) {
    SCOPED_TRACE(c.what);
    Widgets w;
    auto engine = InputScene(w);
    frontend::InputHandler input;
    std::vector<bool> typing;
    // Notes each time text input is switched on or off. Exactly one of each is expected, so the
    // second press inside the same field may not switch it off and on again.
    input.onTextInput = [&](bool on) { typing.push_back(on); };
    input.Press(engine->scene(), kField.CenterX(), kField.CenterY(), 0);
    input.Release(engine->scene(), kField.CenterX(), kField.CenterY());
    input.Press(engine->scene(), kField.CenterX() + 50, kField.CenterY(), 0);  // stays focused
    input.Release(engine->scene(), kField.CenterX() + 50, kField.CenterY());
    input.Type("Eva", 0);
    c.end(input, w, engine->scene());
    EXPECT_EQ(input.focused(), nullptr);
    EXPECT_EQ(typing, (std::vector<bool>{true, false}));
    EXPECT_FALSE(input.Type("!", 0));
    EXPECT_EQ(w.field->text(), "Eva");
  }
}

// Enter goes on and Escape goes back, on the game's own screens, as SDL's key events.
TEST(Input, EnterGoesOnAndEscapeGoesBackOrOpensTheExitMenu) {
  auto engine = GameEngine();
  Engine& e = *engine;
  Scene& scene = e.scene();
  frontend::InputHandler input;
  e.Frame(0.02);
  auto key = [&](SDL_Keycode k) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = k;
    input.Handle(ev, scene, e.clock().time());
    for (int i = 0; i < 5; ++i) e.Frame(0.02);
  };
  const auto* ui = scene.FindComponent<platform::Animator>("uiAnimator");
  auto shown = [&](const char* name) { return scene.Find(name)->activeInHierarchy(); };

  key(SDLK_RETURN);
  EXPECT_EQ(ui->state(), "MainMenu") << "no name yet: Jugar cannot be pressed";
  // Typing the name, Enter ends typing and goes on.
  const Rect field = scene.Find("nameInputField")->WorldRect();
  input.Press(scene, field.CenterX(), field.CenterY(), 0);
  input.Release(scene, field.CenterX(), field.CenterY());
  ASSERT_NE(input.focused(), nullptr);
  input.Type("Ana", 0);
  e.Frame(0.02);
  key(SDLK_RETURN);
  EXPECT_EQ(input.focused(), nullptr);
  EXPECT_EQ(ui->state(), "PlayMode");

  struct Step {
    SDL_Keycode key;
    const char* state;
  };
  for (const Step& s : {Step{SDLK_ESCAPE, "MainMenu"}, Step{SDLK_ESCAPE, "MainMenu"},
                        Step{SDLK_KP_ENTER, "PlayMode"}, Step{SDLK_RETURN, "SingleMode"},
                        Step{SDLK_ESCAPE, "PlayMode"}, Step{SDLK_AC_BACK, "MainMenu"}}) {
    key(s.key);
    EXPECT_EQ(ui->state(), s.state) << SDL_GetKeyName(s.key);
  }

  // The instructions: Enter pages on, and on the last page closes; Escape closes at once.
  scene.FindComponent<platform::Button>("instructionsButton")->Click();
  e.Frame(0.02);
  for (const char* page :
       {"Instructions2", "Instructions3", "Instructions4", "Instructions5", "MainMenu"}) {
    key(SDLK_RETURN);
    EXPECT_EQ(ui->state(), page);
  }
  scene.FindComponent<platform::Button>("instructionsButton")->Click();
  e.Frame(0.02);
  key(SDLK_ESCAPE);
  EXPECT_EQ(ui->state(), "MainMenu");

  // In a game, Escape opens the exit menu, and Escape or Enter there resumes.
  key(SDLK_RETURN);
  key(SDLK_RETURN);
  key(SDLK_RETURN);
  ASSERT_TRUE(shown("gameplayUI"));
  key(SDLK_ESCAPE);
  EXPECT_TRUE(shown("exitPanel"));
  key(SDLK_ESCAPE);
  for (int i = 0; i < 60; ++i) e.Frame(0.02);
  EXPECT_FALSE(shown("exitPanel")) << "Escape in the exit menu resumes";
  key(SDLK_ESCAPE);
  ASSERT_TRUE(shown("exitPanel"));
  key(SDLK_RETURN);
  for (int i = 0; i < 60; ++i) e.Frame(0.02);
  EXPECT_FALSE(shown("exitPanel"));
  EXPECT_TRUE(shown("gameplayUI"));
  key(SDLK_a);
  EXPECT_TRUE(shown("gameplayUI")) << "other keys do nothing";
}

TEST(Input, WindowEventsAreMappedToTheCanvas) {
  // A high-density screen: the window is 270x480 points, the output 540x960 pixels.
  frontend::ViewMapping m;
  m.windowWidth = 270;
  m.windowHeight = 480;
  m.outputWidth = 540;
  m.outputHeight = 960;
  m.layout = frontend::Layout::Fit(540, 960);
  // Canvas to output divides by 2, and output pixels to window points by 2 again, so the button's
  // centre (540, 385) is at about (135, 96) in the window.
  const float wx = kButton.CenterX() / 4, wy = kButton.CenterY() / 4;

  auto mouse = [](Uint32 type, float x, float y, Uint32 which) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = static_cast<Sint32>(x);
    e.button.y = static_cast<Sint32>(y);
    return e;
  };
  // SDL gives the position of a finger as a share of the window from 0 to 1, and not in points as
  // for the mouse, so the cases divide by the window's size to arrive at the same spot.
  auto finger = [](Uint32 type, float fx, float fy, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = fx;
    e.tfinger.y = fy;
    return e;
  };
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    int clicks;
  };
  const float fx = wx / 270, fy = wy / 480;
  // From a tap SDL also makes mouse events marked with SDL_TOUCH_MOUSEID. If those were handled as
  // well, a single tap would click twice. In the last case the finger that pressed stays down, so
  // lifting the other one must not count as the release.
  for (const Case& c : {
           Case{"a mouse click", {mouse(SDL_MOUSEBUTTONDOWN, wx, wy, 0), mouse(SDL_MOUSEBUTTONUP, wx, wy, 0)}, 1},
           Case{"a mouse click beside it",
                {mouse(SDL_MOUSEBUTTONDOWN, wx, wy + 60, 0), mouse(SDL_MOUSEBUTTONUP, wx, wy + 60, 0)}, 0},
           Case{"a tap, with the mouse events SDL makes from it",
                {finger(SDL_FINGERDOWN, fx, fy, 7), mouse(SDL_MOUSEBUTTONDOWN, wx, wy, SDL_TOUCH_MOUSEID),
                 finger(SDL_FINGERUP, fx, fy, 7), mouse(SDL_MOUSEBUTTONUP, wx, wy, SDL_TOUCH_MOUSEID)},
                1},
           Case{"a second finger lifting does not click",
                {finger(SDL_FINGERDOWN, fx, fy, 1), finger(SDL_FINGERDOWN, fx, fy, 2),
                 finger(SDL_FINGERUP, fx, fy, 2)},
                0},
       }) {
    SCOPED_TRACE(c.what);
    Widgets w;
    auto engine = InputScene(w);
    frontend::InputHandler input;
    input.SetMapping(m);
    for (const SDL_Event& e : c.events) input.Handle(e, engine->scene(), 0);
    EXPECT_EQ(w.clicks, c.clicks);
  }

  // Letterboxed: a point in the bar maps outside the canvas.
  frontend::ViewMapping wide = frontend::ViewMapping::ForOutput(1000, 960);
  float x = 0, y = 0;
  wide.ToCanvas(100, 480, &x, &y);
  // A 1000x960 output has bars of 230 and a scale of 0.5, so x 100 becomes (100 - 230) / 0.5 =
  // -260, left of the canvas. For 500 it is 540, the middle.
  EXPECT_LT(x, 0);
  wide.ToCanvas(500, 480, &x, &y);
  EXPECT_NEAR(x, 540, 0.01);
  EXPECT_NEAR(y, 960, 0.01);
}

// ---------------------------------------------------------------------------------------------
// The window.

// A component that runs a test's script in the game's Update phase.
class Script : public platform::Component {
 public:
  std::function<void(std::uint64_t frame)> step;
  // Runs inside the engine's own frame, so the events a step pushes wait in SDL's queue until the
  // input pump of the following frame reads them.
  void Update() override {
    if (step) step(time().frameCount());
  }
};

TEST(Window, RunsTheGameTakesInputAndSavesTheLastFrame) {
  // SDL's off-screen window with its software renderer: no display, and no GL driver whose own
  // allocations would show up in a leak check.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // else SDL shows the window through GL
  struct HintReset {
    // A local object, so the hints are reset however the test ends, also when it is skipped or an
    // assertion returns early. Left in place they would change the driver for the tests that
    // follow.
    ~HintReset() {
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
      SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
      SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    }
  } hintReset;
  // Only tries whether the driver works. The video system is closed again right after, so that
  // RunWindow starts from the same state as in the game.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    GTEST_SKIP() << "no off-screen video driver: " << SDL_GetError();
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);

  Widgets w;
  Script* script = nullptr;
  auto engine = MakeEngine([&](Scene& s) {
    Picture(s, "background", s.root(), {0, 0, 1080, 1920}, "ui:background");
    w.button = MakeButton(s, "button", s.root(), kButton, "Jugar", kRosa);
    w.field = MakeField(s, "field", s.root(), kField);
    script = s.Create("script", s.root())->AddComponent<Script>();
  });
  w.button->onClick.AddListener([&w] { ++w.clicks; });
  engine->screen().sleepTimeout = platform::ScreenSettings::kNeverSleep;

  // The window is 540x960, half the canvas. Events pushed in one frame's Update are read by the
  // next frame's input pump.
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  auto click = [&](Rect r) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<Sint32>(r.CenterX() / 2);
      e.button.y = static_cast<Sint32>(r.CenterY() / 2);
      push(e);
    }
  };
  // One action for each frame, in an order that builds up: the button's click, the focus on the
  // field, the text, then Backspace. Each is taken in one frame later, so "Hola" arrives when the
  // field already has focus, and the Backspace after it leaves "Hol".
  script->step = [&](std::uint64_t frame) {
    if (frame == 1) click(kButton);
    if (frame == 2) click(kField);
    if (frame == 3) {
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      std::strcpy(e.text.text, "Hola");
      push(e);
    }
    if (frame == 4) {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_BACKSPACE;
      push(e);
    }
    if (frame == 5) {
      EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE) << "kept awake";
    }
  };

  const std::filesystem::path shot =
      std::filesystem::path(::testing::TempDir()) / "loteria-frontend-window.png";
  // Removes a picture left by an earlier run, which would otherwise pass for the one this run has
  // to save.
  std::filesystem::remove(shot);
  frontend::WindowOptions opts;
  // The last event is pushed in frame 4 and read in frame 5, so six frames are enough for all of
  // them and leave one to spare.
  opts.quitAfterFrames = 6;
  opts.screenshotPath = shot.string();
  platform::log::Capture log;
  const int rc = frontend::RunWindow(*engine, Catalogue(), opts);

  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(log.Contains("window: drawing with software")) << "the renderer asked for";
  EXPECT_EQ(engine->clock().frameCount(), 6u);
  EXPECT_EQ(w.clicks, 1);
  EXPECT_EQ(w.field->text(), "Hol");
  // The hooks are functions set on the engine by the window. The engine lives on after RunWindow
  // returns, so one left behind could be called with the window already gone.
  EXPECT_FALSE(engine->inputPump) << "the window's hooks are gone with it";
  EXPECT_FALSE(engine->drawHook);
  SDL_Surface* saved = IMG_Load(shot.string().c_str());
  ASSERT_NE(saved, nullptr) << IMG_GetError();
  EXPECT_EQ(saved->w, 540);
  EXPECT_EQ(saved->h, 960);
  SDL_FreeSurface(saved);
}

// ---------------------------------------------------------------------------------------------
// The game screen of the real scene, in play.

class GameScreenRender : public RenderTest {
 protected:
  // Builds the engine itself rather than through MakeEngine, in order to pass a random source with
  // a fixed seed: the board and the order of the cards are then the same in every run. One frame
  // is run before the game is started, so that the scene's components are up.
  void SetUp() override {
    RenderTest::SetUp();
    engine_ = std::make_unique<Engine>(
        [](Scene& s) { scene::BuildLoteriaScene(s, Catalogue()); }, nullptr,
        std::make_unique<platform::SharedRandom>(3));
    engine_->SetNetwork(std::make_shared<platform::MemoryNetwork>());
    engine_->pinnedAddress = "127.0.0.1";
    engine_->LoadScene();
    engine_->Frame(0.02);
    GameManager::instance->StartSinglePlayerGame();
  }
  Scene& scene() { return engine_->scene(); }
  Rect RectOf(const std::string& name) { return scene().Find(name)->WorldRect(); }
  void RunFor(double seconds) {
    // Runs the game without drawing. The renderer sees only the state at the end, when DrawGame is
    // called.
    for (double t = 0; t < seconds; t += 0.02) engine_->Frame(0.02);
  }
  void DrawGame() { Draw(*engine_, engine_->clock().time()); }
  // With LOTERIA_SHOT_DIR set, the picture is kept there for a person to look at.
  void Keep(const std::string& name) {
    if (const char* dir = std::getenv("LOTERIA_SHOT_DIR")) {
      frontend::SaveRenderTarget(target_->renderer(),
                                 (std::filesystem::path(dir) / (name + ".png")).string());
    }
  }
  std::unique_ptr<Engine> engine_;
};

TEST_F(GameScreenRender, TheBoardABeanAndTheCardPanelShow) {
  RunFor(3.1);  // the countdown is over and the first card is up
  DrawGame();
  const std::vector<Uint32> noBean = target_->Pixels();

  // The board: sixteen colourful cards.
  const Stats board = Measure(*target_, Region::Of(RectOf("board"), 20));
  EXPECT_GT(board.distinct, 1500u);
  EXPECT_GT(board.chroma, 40);

  // A placed bean changes its own cell, and only it: a dark bean ringed in cream at its middle.
  scene().FindComponent<platform::Toggle>("beansToggles[2]")->SetIsOn(true);
  engine_->Frame(0.02);
  DrawGame();
  Keep("game-screen");
  const Rect cell = RectOf("beansToggles[2]");
  const Region inCell = Region::Of(cell);
  const int cellPixels = (inCell.x1 - inCell.x0) * (inCell.y1 - inCell.y0);
  EXPECT_GT(CountDifferent(noBean, target_->Pixels(), kW, inCell), cellPixels * 2 / 3)
      << "the cell is marked and the bean covers much of it";
  // Besides the cell only the bean counter changed, which has one bean fewer, and the hint on
  // how to put a bean, which went with the first.
  const int inTray =
      CountDifferent(noBean, target_->Pixels(), kW, Region::Of(RectOf("beansCounterTray"), -2));
  EXPECT_GT(inTray, 0) << "a bean left the counter";
  const int inHint =
      CountDifferent(noBean, target_->Pixels(), kW, Region::Of(RectOf("loteriaHint"), -2));
  EXPECT_GT(inHint, 0) << "the hint went";
  EXPECT_EQ(CountDifferent(noBean, target_->Pixels(), kW, Region{0, 0, kW, kH}),
            CountDifferent(noBean, target_->Pixels(), kW, Region::Of(cell, -2)) + inTray + inHint)
      << "nothing else changed";
  const Rgb middle = target_->Canvas(cell.CenterX(), cell.CenterY());
  EXPECT_LT(Luma(middle), 110) << "the bean's body";
  EXPECT_GT(middle.r, middle.b + 20) << "is brown";

  // The card panel: the card being called, drawn at least at its own size on the canvas and
  // clear of every cell of the board.
  const Rect panel = RectOf("cardPanel");
  const Rect cardRect = RectOf("card");
  const Stats card = Measure(*target_, Region::Of(cardRect, 10));
  EXPECT_GT(card.distinct, 400u) << "the card's picture";
  EXPECT_GT(card.maxLuma, 230) << "on its cream stock";
  EXPECT_GE(cardRect.w, frontend::Art::kCardWidth);
  EXPECT_GE(cardRect.h, frontend::Art::kCardHeight);
  for (int i = 0; i < 16; ++i) {
    const Rect c = RectOf("beansToggles[" + std::to_string(i) + "]");
    const bool apart = c.x + c.w <= panel.x || panel.x + panel.w <= c.x ||
                       c.y + c.h <= panel.y || panel.y + panel.h <= c.y;
    EXPECT_TRUE(apart) << "the card panel covers cell " << i;
  }
}

TEST_F(GameScreenRender, TheExitMenuAndTheEndPanelsCoverTheBoard) {
  RunFor(3.1);
  DrawGame();
  const std::vector<Uint32> playing = target_->Pixels();
  const Region board = Region::Of(RectOf("board"));
  auto* solo = scene().FindComponent<GamePlayAlone>("gameManager");
  struct Case {
    const char* panel;
    std::function<void()> open;
  };
  // The cases run one after the other in the same game, and the first panel is not closed before
  // the second opens. Each is compared with the picture taken before either was up. For the
  // second, Lotería is claimed without any beans placed, which loses the game.
  const Case cases[] = {
      {"exitPanel", [&] { solo->ExitGame(); }},
      {"losePanel", [&] { solo->CheckLoteria(); }},
  };
  for (const Case& c : cases) {
    c.open();
    engine_->Frame(0.02);
    DrawGame();
    Keep(c.panel);
    EXPECT_GT(CountDifferent(playing, target_->Pixels(), kW, board), (board.x1 - board.x0) * (board.y1 - board.y0) / 2)
        << c.panel << " shades the board";
    // The sheet is looked up by its panel's name with ".sheet" added, so a panel listed here needs
    // a child named that way. The inset of 40 keeps its rounded corners out of the mean.
    const Stats sheet = Measure(*target_, Region::Of(RectOf(std::string(c.panel) + ".sheet"), 40));
    EXPECT_GT(sheet.luma, 150) << c.panel << ": a light sheet with its title and buttons";
  }
}

}  // namespace
