/*
 * Turns the state of two live objects, the network component and the lobby, into JSON trees by
 * reading them through const references, so a dump changes nothing. DiscoveryView copies plain
 * fields and lists, while LobbyView reads the widgets themselves, so it reports the texts and
 * button states they hold at that moment. The lobby's rows live in parallel vectors that share one
 * index: a row's name, count, address, state and buttons all sit at the same position. Rows with
 * nothing to show are left out, and the pieces are joined into one object at the end.
 */
#include "driver/Views.h"

#include <nlohmann/json.hpp>

#include "group/Lobby.h"
#include "net/Discovery.h"
#include "platform/fault.h"
#include "shell/GameManager.h"

namespace driver {

using nlohmann::json;

json DiscoveryView(const Discovery& d) {
  auto people = [](const std::vector<ToFrom>& list) {
    // Starting from an explicit array makes an empty list come out as [] and not as null, which is
    // what a default json value prints.
    json a = json::array();
    for (const ToFrom& r : list) a.push_back({{"client", r.client}, {"clientName", r.clientName}});
    return a;
  };
  json rooms = json::array();
  for (const ToFrom& r : d.servers) {
    rooms.push_back({{"server", r.server},
                     {"serverName", r.serverName},
                     {"usedSeats", r.usedSeats},
                     {"maxPlayers", r.maxPlayers},
                     {"difficulty", r.difficulty}});
  }
  // Receiver may be null, so it is tested before listening() is asked; without a receiver the
  // answer is false.
  return {{"localIP", d.localIP},
          {"localIPPrefix", d.localIPPrefix},
          {"listening", d.Receiver != nullptr && d.Receiver->listening()},
          {"IsServing", d.IsServing},
          {"IsAcceptingClients", d.IsAcceptingClients},
          {"servers", rooms},
          {"clients", people(d.clients)},
          {"clientsThatAreReady", people(d.clientsThatAreReady)}};
}

json LobbyView(const Lobby& lobby) {
  json rooms = json::array();
  // roomName sets the number of rows, so the other room vectors must be at least as long.
  for (std::size_t i = 0; i < lobby.roomName.size(); ++i) {
    const platform::Button& join = *lobby.roomJoinButton[i];
    if (lobby.roomName[i]->text().empty() && !join.gameObject()->activeSelf()) continue;
    // The row's own index is kept because skipped rows leave gaps: with rows 0 and 2 in use, the
    // entries say 0 and 2, not 0 and 1.
    json row = {{"row", i},
                {"name", lobby.roomName[i]->text()},
                {"players", lobby.roomPlayers[i]->text()}};
    if (!lobby.roomAddress[i]->text().empty()) row["address"] = lobby.roomAddress[i]->text();
    // Three cases: no "join" key when the button is hidden, "open" when it can be pressed, "full"
    // when it is shown but cannot.
    if (join.gameObject()->activeSelf()) row["join"] = join.interactable() ? "open" : "full";
    // A game under way: its state, and Volver on the row of a seat this phone kept.
    if (!lobby.roomState[i]->text().empty()) row["state"] = lobby.roomState[i]->text();
    if (lobby.roomRejoinButton[i]->gameObject()->activeSelf()) row["rejoin"] = true;
    rooms.push_back(std::move(row));
  }

  json players = json::array();
  for (std::size_t i = 0; i < lobby.playerNames.size(); ++i) {
    const bool ready = lobby.readyIcon[i]->enabled();
    const bool waiting = lobby.waitIcon[i]->enabled();
    if (lobby.playerNames[i]->text().empty() && !ready && !waiting) continue;
    // Ready wins should both icons be enabled; a name with neither icon gets an empty mark.
    players.push_back({{"row", i},
                       {"name", lobby.playerNames[i]->text()},
                       {"mark", ready ? "ready" : waiting ? "waiting" : ""}});
  }

  // The first row stands for the whole list, so an empty vector has to be caught before index 0 is
  // read.
  json roomList = {
      {"shown", lobby.roomName.empty() ? false : lobby.roomName[0]->gameObject()->activeInHierarchy()},
      {"rooms", rooms}};
  // "2 / 3" while the rooms take more than one page.
  if (lobby.RoomPages() > 1) roomList["page"] = lobby.roomPageText->text();
  return {{"roomList", roomList},
          {"createRoom",
           {{"shown", lobby.newRoomName->gameObject()->activeInHierarchy()},
            {"name", lobby.newRoomName->text()},
            {"size", lobby.maxPlayersText->text()}}},
          {"waitRoom",
           {{"shown", lobby.waitRoomTitle->gameObject()->activeInHierarchy()},
            {"title", lobby.waitRoomTitle->text()},
            {"count", lobby.waitRoomCurrentPlayers->text()},
            {"startedWithoutYou", lobby.waitRoomStartedNotice->gameObject()->activeSelf()},
            {"button", lobby.role() == Lobby::Role::kHost     ? "start"
                       : lobby.role() == Lobby::Role::kPlayer ? "ready"
                                                              : ""},
            {"players", players},
            // The web table's address, while the page is served ("" when it is not).
            {"webUrl", lobby.webTable() != nullptr ? lobby.webTable()->url() : ""}}},
          {"resumeRoom", lobby.resumeRoomButton->gameObject()->activeSelf()},
          {"roomFull", lobby.roomFullPanel->activeSelf()},
          {"roomClosed", lobby.roomClosedPanel->activeSelf()}};
}

}  // namespace driver
