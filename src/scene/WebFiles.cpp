/*
 * Builds in memory the list of files the web table answers with: the page's own files read from
 * disk, then the deck and the texts as JSON. WebFiles drives it, using TypeOf and ReadPageFile to
 * decide whether a directory entry qualifies, then appending what CardsJson and TextsJson return.
 * Bodies are complete strings, so later changes on disk do not show until WebFiles runs again.
 */
#include "scene/WebFiles.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/language.h"
#include "platform/log.h"
#include "platform/po.h"
#include "scene/CardDesign.h"

namespace scene {

namespace {

using nlohmann::json;

// Compact output (-1) with non-ASCII characters escaped; replace puts U+FFFD in place of invalid
// UTF-8, where the default handler would throw.
std::string Dump(const json& j) { return j.dump(-1, ' ', true, json::error_handler_t::replace); }

const char* TypeOf(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".svg") return "image/svg+xml";
  return nullptr;
}

// A page file: a regular file of a size a page has, read whole.
bool ReadPageFile(const std::filesystem::path& path, std::string& out) {
  // 2 << 20 is 2,097,152 bytes; a file of exactly that size still passes.
  constexpr std::uintmax_t kLargest = 2u << 20;
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kLargest) return false;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  // An empty file returns true with an empty body: inserting no characters marks text as failed,
  // not in.
  return static_cast<bool>(in) || in.eof();
}

}  // namespace

std::string CardsJson(const CatalogueData& catalogue) {
  json cards = json::array();
  for (std::size_t id = 0; id < catalogue.cards.size(); ++id) {
    const CatalogueData::CardInfo& c = catalogue.cards[id];
    const Rgb pastel = PastelFor(c.number);
    json card = json::object();
    card["id"] = id;
    card["number"] = c.number;
    card["name"] = c.name;
    card["colour"] = Hex(pastel);
    card["light"] = Hex(PastelLight(pastel));
    if (c.emoji) card["emoji"] = *c.emoji;
    cards.push_back(std::move(card));
  }
  return Dump(cards);
}

std::string TextsJson(const std::filesystem::path& assets, const std::string& language) {
  json texts = json::object();
  const platform::PoResult read = platform::LoadPo(assets / "po" / (language + ".po"));
  if (read.messages) {
    for (const auto& [msgid, msgstr] : *read.messages) {
      // The empty msgid is the PO header, not a text. An untranslated entry falls back to its
      // msgid, so the page has Spanish to show instead of nothing.
      if (!msgid.empty()) texts[msgid] = msgstr.empty() ? msgid : msgstr;
    }
  } else {
    // The result is then an empty object, so the language's file is still in the list.
    platform::log::Line("Web table: no texts in " + language + ": " + read.error);
  }
  return Dump(texts);
}

std::vector<web::File> WebFiles(const std::filesystem::path& assets, const CatalogueData& catalogue) {
  std::vector<web::File> files;
  const std::filesystem::path dir = assets / "web";
  std::error_code error;
  // The constructor and increment both report through error instead of throwing, and either
  // failure ends the loop, so one check after it covers both.
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const char* type = TypeOf(it->path());
    std::string body;
    if (type == nullptr || !ReadPageFile(it->path(), body)) continue;
    files.push_back({"/" + it->path().filename().string(), type, std::move(body)});
  }
  if (error) platform::log::Line("Web table: no page at " + dir.string() + ": " + error.message());
  files.push_back({"/cards.json", "application/json", CardsJson(catalogue)});
  for (platform::Language language : {platform::Language::kSpanish, platform::Language::kEnglish}) {
    const std::string code = platform::LanguageCode(language);
    files.push_back({"/texts." + code + ".json", "application/json", TextsJson(assets, code)});
  }
  return files;
}

}  // namespace scene
