/*
 * Finds the assets directory and turns the catalogue's JSON into checked cards and boards.
 * LoadCatalogue reads the file and passes its text to ParseCatalogue, which throws CatalogueError
 * at the first rule broken, so a caller gets a complete catalogue or none. Cards are read before
 * boards because a board's ids are positions in the card list. AssetsDir is separate: it only
 * picks the directory.
 */
#include "scene/CatalogueFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/executable.h"
#include "platform/json_int.h"

namespace scene {

CatalogueData ParseCatalogue(const std::string& text) {
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // reports as a CatalogueError.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) throw CatalogueError("catalogue is not valid JSON");
  if (!doc.contains("cards") || !doc["cards"].is_array()) {
    throw CatalogueError("catalogue has no \"cards\" list");
  }
  if (!doc.contains("boards") || !doc["boards"].is_array()) {
    throw CatalogueError("catalogue has no \"boards\" list");
  }
  CatalogueData data;
  for (const auto& c : doc["cards"]) {
    if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) {
      throw CatalogueError("card " + std::to_string(data.cards.size() + 1) + " has no name");
    }
    CatalogueData::CardInfo info;
    // The place in the list, counted from 1, is the number unless the card gives its own. Boards
    // use neither: their ids count from 0, so the third card is id 2.
    info.number = static_cast<int>(data.cards.size()) + 1;
    std::int32_t number = 0;
    if (c.contains("number")) {
      if (!platform::ReadInt32(c["number"], number)) {
        throw CatalogueError("card " + std::to_string(info.number) + " has a number that is not one");
      }
      info.number = number;
    }
    info.name = c["name"].get<std::string>();
    if (c.contains("emoji") && c["emoji"].is_string()) info.emoji = c["emoji"].get<std::string>();
    // Without a usable speech text the name is spoken. An emoji or verse of the wrong type is
    // passed over without an error.
    info.speech = c.contains("speech") && c["speech"].is_string() ? c["speech"].get<std::string>()
                                                                  : info.name;
    if (c.contains("verse") && c["verse"].is_string()) info.verse = c["verse"].get<std::string>();
    data.cards.push_back(std::move(info));
  }
  const int cardCount = static_cast<int>(data.cards.size());
  for (const auto& b : doc["boards"]) {
    const std::string which = "board " + std::to_string(data.boards.size() + 1);
    if (!b.is_object() || !b.contains("ids") || !b["ids"].is_array()) {
      throw CatalogueError(which + " has no \"ids\" list");
    }
    std::vector<int> ids;
    std::set<int> seen;
    for (const auto& id : b["ids"]) {
      if (!id.is_number_integer()) throw CatalogueError(which + " has an id that is not a number");
      // The range is checked on the wide value, before the cast to int, so a huge id can't be cut
      // down to a valid one.
      const auto v = id.get<long long>();
      if (v < 0 || v >= cardCount) {
        throw CatalogueError(which + " names card " + std::to_string(v) + ", outside the " +
                             std::to_string(cardCount) + " cards");
      }
      if (!seen.insert(static_cast<int>(v)).second) {
        throw CatalogueError(which + " repeats card " + std::to_string(v));
      }
      ids.push_back(static_cast<int>(v));
    }
    // Repeats were refused above, so 16 ids mean 16 different cards.
    if (ids.size() != 16) throw CatalogueError(which + " does not have 16 cards");
    data.boards.push_back(std::move(ids));
  }
  // Comes after the loops, so with no cards a board that names one is reported first, as outside
  // the 0 cards.
  if (data.cards.empty()) throw CatalogueError("catalogue has no cards");
  if (data.boards.empty()) throw CatalogueError("catalogue has no boards");
  return data;
}

CatalogueData LoadCatalogue(const std::filesystem::path& path) {
  // Only a file: a FIFO would hold the start until something wrote to it, a device never ends.
  std::error_code ec;
  // A missing file passes this test and is reported when opening fails below.
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
    throw CatalogueError("cannot read the catalogue " + path.string() + ": not a regular file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CatalogueError("cannot read the catalogue " + path.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    return ParseCatalogue(buffer.str());
  } catch (const CatalogueError& e) {
    // Puts the path in front, since ParseCatalogue sees only the text and can't say which file was
    // wrong.
    throw CatalogueError(path.string() + ": " + e.what());
  }
}

namespace {

bool HoldsCatalogue(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error code form doesn't throw: a directory that can't be looked into counts as having no
  // catalogue.
  return std::filesystem::is_regular_file(dir / "catalogue.json", ec);
}

}  // namespace

std::filesystem::path AssetsDirFor(const std::filesystem::path& executable, const char* fromEnv) {
  const std::filesystem::path home = executable.parent_path();
  // Installed: bin/loteria beside share/loteria, wherever the prefix has been moved to.
  const std::filesystem::path installed = (home / LOTERIA_ASSETS_FROM_BIN).lexically_normal();
  // An empty executable path would make both candidates relative to the working directory, so
  // neither is tried then.
  if (!executable.empty() && HoldsCatalogue(installed)) return installed;
  // The build tree: the assets beside the binary.
  const std::filesystem::path beside = home / "assets";
  if (!executable.empty() && HoldsCatalogue(beside)) return beside;
  // The environment's directory counts only when neither place holds a catalogue, and it is
  // returned without looking inside. An empty value is treated as unset.
  if (fromEnv != nullptr && fromEnv[0] != '\0') return fromEnv;
  // Nothing found: the installed place, so that the error names where the assets belong.
  return installed;
}

std::filesystem::path AssetsDir() {
  return AssetsDirFor(platform::ExecutablePath(), std::getenv("LOTERIA_ASSETS"));
}

}  // namespace scene
