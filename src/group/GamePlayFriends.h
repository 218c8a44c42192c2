#pragma once
// The group game controller, as the shell sees it: the room list rows it clears and the field
// that names a new room. The lobby and the networked game come with group play.
#include <vector>

#include "platform/widgets.h"
#include "solo/GamePlayAlone.h"

class GamePlayFriends : public GamePlayAlone {
 public:
  std::vector<platform::Text*> roomName;
  std::vector<platform::Text*> roomPlayers;
  std::vector<platform::Button*> roomJoinButton;
  platform::InputField* newRoomName = nullptr;
};
