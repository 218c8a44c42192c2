#pragma once
// The group game controller, as the shell sees it: the room list rows it clears and the field
// that names a new room. The lobby and the networked game come with group play.
#include "platform/ref.h"
#include "platform/widgets.h"
#include "solo/GamePlayAlone.h"

class GamePlayFriends : public GamePlayAlone {
 public:
  platform::RefArray<platform::Text> roomName{"roomName"};
  platform::RefArray<platform::Text> roomPlayers{"roomPlayers"};
  platform::RefArray<platform::Button> roomJoinButton{"roomJoinButton"};
  platform::Ref<platform::InputField> newRoomName{"newRoomName"};
};
