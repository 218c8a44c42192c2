#pragma once
// The files the web table serves (docs/web-table.md): the page from the game's assets/web/, the
// deck as the page draws it (the catalogue and the card design the window uses) and the page's
// texts in each language (from the message catalogue). Read once, when a room's table opens.
#include <filesystem>
#include <string>
#include <vector>

#include "scene/CatalogueFile.h"
#include "web/Server.h"

namespace scene {

// "/cards.json": each card's id, number, name, emoji and its two colours.
std::string CardsJson(const CatalogueData& catalogue);
// "/texts.LANG.json": every entry of assets/po/LANG.po, each Spanish text to what it says.
std::string TextsJson(const std::filesystem::path& assets, const std::string& language);
// Every file: the page's (index.html, *.css, *.js of assets/web/; a file missing is logged and
// left out), the deck and the texts.
std::vector<web::File> WebFiles(const std::filesystem::path& assets, const CatalogueData& catalogue);

}  // namespace scene
