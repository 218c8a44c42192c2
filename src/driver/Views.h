#pragma once
// What the headless driver's dump tells beyond the widgets: the network component's state, and
// the lobby as a player sees it.
#include <nlohmann/json_fwd.hpp>

class Discovery;
class Lobby;

namespace driver {

// The network component's state: its address, whether it serves and listens, the rooms found,
// the players joined and ready.
nlohmann::json DiscoveryView(const Discovery& discovery);

// What a player sees of the lobby: the shown room rows (and the page, when there are more), the
// room size being chosen, the wait room's button for this phone's part in the room and its rows
// with their marks.
nlohmann::json LobbyView(const Lobby& lobby);

}  // namespace driver
