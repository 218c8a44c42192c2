/*
 * Turns the network component and the lobby widgets into JSON for the driver's dump. DiscoveryView
 * copies the component's own fields, while LobbyView works from what the widgets hold: texts,
 * active flags, enabled icons and the sprite on the wait room's button. Both build their row
 * arrays first and then place them in one nested object.
 */
#include "driver/Views.h"

#include <nlohmann/json.hpp>

#include "group/GamePlayFriends.h"
#include "net/Discovery.h"
#include "platform/fault.h"
#include "shell/GameManager.h"

namespace driver {

using nlohmann::json;

json DiscoveryView(const Discovery& d) {
  auto people = [](const std::vector<ToFrom>& list) {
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
  // The null test on Receiver has to come first; having no receiver and having an idle one both
  // read as not listening.
  return {{"localIP", d.localIP},
          {"localIPPrefix", d.localIPPrefix},
          {"listening", d.Receiver != nullptr && d.Receiver->listening()},
          {"IsServing", d.IsServing},
          {"IsAcceptingClients", d.IsAcceptingClients},
          {"servers", rooms},
          {"clients", people(d.clients)},
          {"clientsThatAreReady", people(d.clientsThatAreReady)}};
}

json LobbyView(const GameManager& shell, const GamePlayFriends& friends) {
  json rooms = json::array();
  // The row lists run in parallel and roomName sets the count, so the join buttons, player counts
  // and addresses must each have at least as many elements.
  for (std::size_t i = 0; i < friends.roomName.size(); ++i) {
    const platform::Button& join = *friends.roomJoinButton[i];
    // A row is left out only when it has neither a name nor an active join button. The others keep
    // their widget index, so with row 1 blank the dump can list rows 0 and 2.
    if (friends.roomName[i]->text().empty() && !join.gameObject()->activeSelf()) continue;
    json row = {{"row", i},
                {"name", friends.roomName[i]->text()},
                {"players", friends.roomPlayers[i]->text()}};
    if (!friends.roomAddress[i]->text().empty()) row["address"] = friends.roomAddress[i]->text();
    // A row whose join button is inactive gets no "join" entry at all, which differs from "full",
    // an active button that cannot be pressed.
    if (join.gameObject()->activeSelf()) row["join"] = join.interactable() ? "open" : "full";
    rooms.push_back(std::move(row));
  }

  json players = json::array();
  for (std::size_t i = 0; i < friends.playerNames.size(); ++i) {
    const bool ready = friends.readyIcon[i]->enabled();
    const bool waiting = friends.waitIcon[i]->enabled();
    // A nameless row still counts if one of its icons is enabled. Should both be enabled, the mark
    // below is "ready", which is tested first.
    if (friends.playerNames[i]->text().empty() && !ready && !waiting) continue;
    players.push_back({{"row", i},
                       {"name", friends.playerNames[i]->text()},
                       {"mark", ready ? "ready" : waiting ? "waiting" : ""}});
  }

  const std::string& button =
      platform::Deref(shell.waitRoomButton->image(), "waitRoomButton picture").sprite().key;
  // The first room row stands for the whole list's visibility, and the emptiness test guards that
  // access. The button's meaning is found by comparing its sprite key with the shell's host and
  // client pictures; another key gives an empty string.
  return {{"roomList",
           {{"shown", friends.roomName.empty() ? false : friends.roomName[0]->gameObject()->activeInHierarchy()},
            {"rooms", rooms}}},
          {"createRoom",
           {{"shown", friends.newRoomName->gameObject()->activeInHierarchy()},
            {"name", friends.newRoomName->text()},
            {"size", friends.maxPlayersText->text()}}},
          {"waitRoom",
           {{"shown", shell.waitRoomTitle->gameObject()->activeInHierarchy()},
            {"title", shell.waitRoomTitle->text()},
            {"count", shell.waitRoomCurrentPlayers->text()},
            {"startedWithoutYou", friends.waitRoomStartedNotice->gameObject()->activeSelf()},
            {"button", button == shell.isHostButton.key     ? "start"
                       : button == shell.isClientButton.key ? "ready"
                                                            : ""},
            {"players", players}}},
          {"roomFull", friends.roomFullPanel->activeSelf()},
          {"roomClosed", friends.roomClosedPanel->activeSelf()}};
}

}  // namespace driver
