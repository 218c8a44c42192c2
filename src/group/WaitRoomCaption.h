#pragma once
// The wait room button's caption follows its picture, which the shell sets as the room opens:
// "Comenzar" beside the host's play arrow, "Estoy listo" beside a player's tick.
#include "platform/ref.h"
#include "platform/widgets.h"

class WaitRoomCaption : public platform::Component {
 public:
  platform::Ref<platform::Button> button{"button"};
  platform::Ref<platform::Text> caption{"caption"};
  platform::Sprite hostPicture;
  platform::Sprite playerPicture;

  void Update() override;
};
