#pragma once
// What the headless driver's dump tells beyond the widgets: the network component's state, and
// the lobby as a player sees it.
#include <nlohmann/json_fwd.hpp>

class Discovery;
class GameManager;
class GamePlayFriends;

namespace driver {

// The network component's state: its address, whether it serves and listens, the rooms found,
// the players joined and ready.
nlohmann::json DiscoveryView(const Discovery& discovery);

// What a player sees of the lobby: the shown room rows, the room size being chosen, and the wait
// room's rows with their marks.
nlohmann::json LobbyView(const GameManager& shell, const GamePlayFriends& friends);

}  // namespace driver
