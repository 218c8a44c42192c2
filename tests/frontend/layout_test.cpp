// Every text of every screen fits its box, in Spanish and in English, at the window sizes the
// game is played at: upright (360x640, 540x960, 1080x1920) and on its side (960x540, 1280x720,
// 1920x1080), where the caller and the game screens take their landscape layout. A text is measured as the
// renderer draws it: DejaVu Sans at the text's size in output pixels, wrapped at its box's width
// when it wraps, centred on its box; it must be no wider than its box, and take no more lines
// than the box has room for (one line always has room: a font's line is taller than its
// letters), and no word of it may be cut across two lines (a word wider than the box). What a player types is left out: a field holds what it is given. The screens are played to
// the state that fills their texts: a solo game with verses and a called card, its pause menu,
// the caller with a verse, its record and a check listing the cards a board still misses, a
// room being made and its wait room, and the notices and end panels opened where they lie.
// Nor may two things a player reads or presses lie over each other: two controls, two texts as
// drawn, or a text and a control, among what shows on one layer (a screen, or a sheet with the
// shade under it that covers the screen); and a button's label fills its button, so that its
// text stays centred on the button's art.
#include <SDL_ttf.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "driver/Headless.h"
#include "platform/engine.h"
#include "platform/network.h"
#include "platform/widgets.h"
#include "scene/Game.h"

namespace {

using platform::Language;

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// What a text may reach past its box by, in canvas pixels: a glyph's rounding.
constexpr float kSlack = 2;

struct WindowSize {
  int width, height;
};
constexpr WindowSize kSizes[] = {{360, 640}, {540, 960},  {1080, 1920},
                                 {960, 540}, {1280, 720}, {1920, 1080}};

class Fonts {
 public:
  Fonts() { ready_ = TTF_Init() == 0; }
  ~Fonts() {
    for (auto& [key, font] : open_) TTF_CloseFont(font);
    if (ready_) TTF_Quit();
  }
  TTF_Font* Get(bool bold, int size) {
    const auto key = std::make_pair(bold, size);
    auto it = open_.find(key);
    if (it == open_.end()) it = open_.emplace(key, TTF_OpenFont(bold ? kBold : kRegular, size)).first;
    return it->second;
  }

 private:
  bool ready_ = false;
  std::map<std::pair<bool, int>, TTF_Font*> open_;
};

// The texts of the scene, as they stand, that reach past their boxes at `size`.
std::vector<std::string> Overflowing(const platform::Scene& scene, WindowSize size, Fonts& fonts) {
  std::vector<std::string> out;
  const float scale = std::min(static_cast<float>(size.width) / scene.canvasWidth(),
                               static_cast<float>(size.height) / scene.canvasHeight());
  std::set<const platform::GameObject*> typed;
  for (const auto& go : scene.objects()) {
    if (const auto* field = go->GetComponent<platform::InputField>()) typed.insert(field->textComponent);
  }
  for (const auto& go : scene.objects()) {
    const auto* text = go->GetComponent<platform::Text>();
    if (text == nullptr || text->text().empty() || typed.count(go.get()) != 0) continue;
    const int px = static_cast<int>(std::lround(text->fontSize * scale));
    TTF_Font* font = fonts.Get(text->bold, px);
    if (font == nullptr || px < 1) continue;
    const platform::Rect box = go->rect;
    const int wrap = text->wrap ? std::max(1, static_cast<int>(std::floor(box.w * scale))) : 0;
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text->text().c_str(),
                                                    SDL_Color{0, 0, 0, 255},
                                                    static_cast<Uint32>(wrap));
    if (s == nullptr) continue;
    const float w = static_cast<float>(s->w) / scale, h = static_cast<float>(s->h) / scale;
    const int lineSkip = std::max(1, TTF_FontLineSkip(font));
    const int lines = static_cast<int>(std::lround(static_cast<float>(s->h) / lineSkip));
    const int room = std::max(1, static_cast<int>((box.h + kSlack) * scale / lineSkip));
    SDL_FreeSurface(s);
    std::string cut;  // the first word wider than the box
    for (std::size_t at = 0; text->wrap && at < text->text().size() && cut.empty();) {
      const std::size_t end = std::min(text->text().find_first_of(" \n", at), text->text().size());
      const std::string word = text->text().substr(at, end - at);
      int ww = 0, wh = 0;
      if (!word.empty() && TTF_SizeUTF8(font, word.c_str(), &ww, &wh) == 0 &&
          static_cast<float>(ww) / scale > box.w + kSlack) {
        cut = word;
      }
      at = end + 1;
    }
    if (!cut.empty()) {
      out.push_back(go->name() + " '" + text->text() + "': the word '" + cut + "' is cut");
    } else if (w > box.w + kSlack || lines > room) {
      out.push_back(go->name() + " '" + text->text() + "': " + std::to_string(std::lround(w)) +
                    "x" + std::to_string(std::lround(h)) + " in " +
                    std::to_string(std::lround(box.w)) + "x" + std::to_string(std::lround(box.h)));
    }
  }
  return out;
}

// Where a text is drawn, as the renderer places it: its measured size centred on its box
// (or against the box's left or right edge), in canvas pixels.
platform::Rect DrawnText(const platform::GameObject& go, const platform::Text& text, float scale,
                         Fonts& fonts) {
  const platform::Rect box = go.WorldRect();
  const int px = static_cast<int>(std::lround(text.fontSize * scale));
  TTF_Font* font = fonts.Get(text.bold, px);
  if (font == nullptr || px < 1) return box;
  const int wrap = text.wrap ? std::max(1, static_cast<int>(std::floor(box.w * scale))) : 0;
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.text().c_str(),
                                                  SDL_Color{0, 0, 0, 255},
                                                  static_cast<Uint32>(wrap));
  if (s == nullptr) return box;
  const float w = static_cast<float>(s->w) / scale, h = static_cast<float>(s->h) / scale;
  SDL_FreeSurface(s);
  float x = box.x + (box.w - w) / 2;
  if (text.align == platform::TextAlign::kLeft) x = box.x;
  if (text.align == platform::TextAlign::kRight) x = box.x + box.w - w;
  return platform::Rect{x, box.y + (box.h - h) / 2, w, h};
}

bool IsControl(const platform::GameObject& go) {
  return go.GetComponent<platform::Button>() != nullptr ||
         go.GetComponent<platform::Toggle>() != nullptr ||
         go.GetComponent<platform::Slider>() != nullptr ||
         go.GetComponent<platform::InputField>() != nullptr;
}

// The layer an object shows on: the nearest object over it that covers the whole canvas.
const platform::GameObject* LayerOf(const platform::Scene& scene, const platform::GameObject* go) {
  for (; go != nullptr && go->parent() != nullptr; go = go->parent()) {
    const platform::Rect r = go->WorldRect();
    if (go->GetComponent<platform::Image>() != nullptr && r.w >= scene.canvasWidth() &&
        r.h >= scene.canvasHeight()) {
      return go;
    }
  }
  return nullptr;
}

bool Within(const platform::GameObject* inner, const platform::GameObject* outer) {
  for (; inner != nullptr; inner = inner->parent()) {
    if (inner == outer) return true;
  }
  return false;
}

// What a player reads or presses on the screen as it stands, two by two, where two lie over
// each other; and the button labels that do not fill their buttons.
std::vector<std::string> Overlapping(const platform::Scene& scene, WindowSize size, Fonts& fonts) {
  const float scale = std::min(static_cast<float>(size.width) / scene.canvasWidth(),
                               static_cast<float>(size.height) / scene.canvasHeight());
  struct Shown {
    const platform::GameObject* go;
    const platform::GameObject* layer;
    platform::Rect at;
  };
  std::vector<Shown> shown;
  std::vector<std::string> out;
  for (const auto& go : scene.objects()) {
    if (!go->activeInHierarchy()) continue;
    if (go->GetComponent<platform::Button>() != nullptr) {
      const std::string name = go->name() + ".label";
      for (const platform::GameObject* child : go->children()) {
        if (child->name() == name && (child->rect.x != 0 || child->rect.y != 0 ||
                                      child->rect.w != go->rect.w || child->rect.h != go->rect.h)) {
          out.push_back(name + " does not fill its button");
        }
      }
    }
    bool insideControl = false;
    for (const platform::GameObject* up = go->parent(); up != nullptr; up = up->parent()) {
      insideControl = insideControl || IsControl(*up);
    }
    if (insideControl) continue;
    const auto* text = go->GetComponent<platform::Text>();
    if (IsControl(*go)) {
      shown.push_back({go.get(), LayerOf(scene, go.get()), go->WorldRect()});
    } else if (text != nullptr && !text->text().empty()) {
      shown.push_back({go.get(), LayerOf(scene, go.get()), DrawnText(*go, *text, scale, fonts)});
    }
  }
  // A thing under an opaque panel drawn after it (a lobby sheet over the name field) is hidden.
  std::erase_if(shown, [&scene](const Shown& s) {
    bool after = false;
    for (const auto& go : scene.objects()) {
      if (go.get() == s.go) after = true;
      const auto* image = go->GetComponent<platform::Image>();
      if (!after || image == nullptr || image->color.a != 255 || !image->sprite().key.empty() ||
          !go->activeInHierarchy() || Within(go.get(), s.go) || Within(s.go, go.get())) {
        continue;
      }
      const platform::Rect r = go->WorldRect();
      if (r.x <= s.at.x && r.y <= s.at.y && r.x + r.w >= s.at.x + s.at.w &&
          r.y + r.h >= s.at.y + s.at.h) {
        return true;
      }
    }
    return false;
  });
  for (std::size_t i = 0; i < shown.size(); ++i) {
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const Shown& a = shown[i];
      const Shown& b = shown[j];
      if (a.layer != b.layer || Within(a.go, b.go) || Within(b.go, a.go)) continue;
      const float w = std::min(a.at.x + a.at.w, b.at.x + b.at.w) - std::max(a.at.x, b.at.x);
      const float h = std::min(a.at.y + a.at.h, b.at.y + b.at.h) - std::max(a.at.y, b.at.y);
      if (w > kSlack && h > kSlack) {
        out.push_back(a.go->name() + " and " + b.go->name() + " overlap by " +
                      std::to_string(std::lround(w)) + "x" + std::to_string(std::lround(h)));
      }
    }
  }
  return out;
}

// A game in `language` driven to a screen by commands, its window of the given shape.
class Screen {
 public:
  Screen(Language language, WindowSize size) {
    scene::GameOptions options;
    options.prefsPath = dir_ / "prefs.json";
    options.seed = 5;
    options.ip = "127.0.0.1";
    options.network = std::make_shared<platform::MemoryNetwork>();
    options.assetsDir = LOTERIA_DEFAULT_ASSETS;
    options.language = language;
    std::filesystem::create_directories(dir_);
    game_ = scene::MakeGame(options);
    game_.engine->viewAspect = static_cast<float>(size.width) / static_cast<float>(size.height);
    driver_ = std::make_unique<driver::Headless>(*game_.engine, driver::Options{1, false, 1.0 / 60});
  }
  ~Screen() {
    driver_.reset();
    game_ = {};
    std::filesystem::remove_all(dir_);
  }
  // Runs the commands; the first that fails is the answer.
  std::string Do(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      const std::string answer = driver_->Execute(line);
      if (answer.rfind("ok", 0) != 0) return line + ": " + answer;
    }
    return "";
  }
  void Show(const std::string& name) { game_.engine->scene().Find(name)->SetActive(true); }
  platform::Text& TextOf(const std::string& name) {
    return *game_.engine->scene().FindComponent<platform::Text>(name);
  }
  platform::Engine& engine() { return *game_.engine; }
  const platform::Scene& scene() const { return game_.engine->scene(); }

 private:
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("loteria-layout-" + std::to_string(::getpid()));
  scene::Game game_;
  std::unique_ptr<driver::Headless> driver_;
};

struct Visit {
  const char* what;
  std::vector<std::string> commands;
  std::vector<std::string> opened;  // panels shown where they lie, over what the commands left
  // Texts the game fills in as it plays, put in at their longest: {object, text}.
  std::vector<std::pair<std::string, std::string>> texts = {};
};

const std::vector<Visit>& Visits() {
  static const std::vector<Visit> visits = {
      {"the menus and every screen as built", {}, {}},
      {"the name missing", {"type nameInputField x", "type nameInputField  "}, {"errorName"}},
      {"the instructions", {"press instructionsButton", "wait 1"}, {}},
      {"a solo game with verses, paused",
       {"type nameInputField Guadalupe", "press playButton", "press soloButton",
        "slide singlePlayerSlider 0", "press soloVersesToggle", "press startSoloButton",
        "wait 14", "press exitButton", "wait 1"},
       {"winPanel", "losePanel"}},
      {"the caller with a verse, paused",
       {"type nameInputField Guadalupe", "press playButton", "press callerButton",
        "press callerVersesToggle", "wait 12", "press callerPauseButton",
        "press callerPrintButton"},
       {"callerExitPanel"}},
      {"the caller at the deck's end",
       {"type nameInputField Guadalupe", "press playButton", "press callerButton",
        "press callerFasterButton", "press callerFasterButton", "wait 200",
        "press callerPrintButton"},
       {}},
      {"the caller's record",
       {"type nameInputField Guadalupe", "press playButton", "press callerButton", "wait 30",
        "press callerRecordButton"},
       {}},
      {"the caller's check of a board that misses most of its cards",
       {"type nameInputField Guadalupe", "press playButton", "press callerButton", "wait 8",
        "press callerCheckButton", "type checkBoardNumber 7", "press checkBoardButton"},
       {}},
      // What a group game adds to the screen for a few seconds: another's claim too early,
      // named at the longest a name is.
      {"a game told of a claim too early",
       {"type nameInputField Guadalupe", "press playButton", "press soloButton",
        "press startSoloButton", "wait 8"},
       {"earlyClaimNotice"},
       {{"earlyClaimNotice", "Maximiliano José cantó antes de tiempo"}}},
      {"a room made and waited in",
       {"type nameInputField Guadalupe", "press playButton", "press friendsButton", "wait 1",
        "press createRoomOpenButton", "type newRoomName La sala de Guadalupe",
        "press maxPlayerIncrementButton", "press createRoomButton", "wait 1"},
       {"roomFullPanel", "roomClosedPanel"}},
  };
  return visits;
}

TEST(Layout, EveryTextFitsItsBoxAndNothingOverlapsInBothLanguagesAtEverySize) {
  ASSERT_TRUE(std::filesystem::exists(kRegular) && std::filesystem::exists(kBold))
      << "fonts-dejavu-core (install-deps.sh)";
  Fonts fonts;
  for (const Language language : {Language::kSpanish, Language::kEnglish}) {
    for (const WindowSize size : kSizes) {
      for (const Visit& visit : Visits()) {
        const std::string where = std::string(platform::LanguageCode(language)) + " " +
                                  std::to_string(size.width) + "x" +
                                  std::to_string(size.height) + ", " + visit.what;
        Screen screen(language, size);
        ASSERT_EQ(screen.Do(visit.commands), "") << where;
        for (const std::string& panel : visit.opened) screen.Show(panel);
        for (const auto& [name, text] : visit.texts) screen.TextOf(name).SetText(text);
        // A frame, so that a turned screen takes its landscape places.
        ASSERT_EQ(screen.Do({"wait 0.05"}), "") << where;
        for (const std::string& overflow : Overflowing(screen.scene(), size, fonts)) {
          ADD_FAILURE() << where << ": " << overflow;
        }
        for (const std::string& overlap : Overlapping(screen.scene(), size, fonts)) {
          ADD_FAILURE() << where << ": " << overlap;
        }
      }
      // Every card's name and verse where the game screen and the caller show them.
      Screen screen(language, size);
      ASSERT_EQ(screen.Do({"type nameInputField Guadalupe", "press playButton",
                           "press callerButton", "wait 0.05"}), "");
      const scene::CatalogueData cards =
          scene::InLanguage(scene::LoadCatalogue(std::filesystem::path(LOTERIA_DEFAULT_ASSETS) /
                                                 "catalogue.json"),
                            *screen.engine().translations, language);
      for (const auto& card : cards.cards) {
        screen.TextOf("callerCardName").SetText(card.name);
        screen.TextOf("callerVerse").SetText(card.verse);
        screen.TextOf("cardVerse").SetText(card.verse);
        for (const std::string& overflow : Overflowing(screen.scene(), size, fonts)) {
          ADD_FAILURE() << platform::LanguageCode(language) << " " << size.width << "x"
                        << size.height << ", card " << card.number << ": " << overflow;
        }
      }
    }
  }
}

}  // namespace
