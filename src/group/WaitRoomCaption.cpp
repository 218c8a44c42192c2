/*
 * Derives the caption afresh from the button's current picture at each update.
 */
#include "group/WaitRoomCaption.h"

#include "platform/fault.h"

void WaitRoomCaption::Update() {
  const platform::Sprite& picture =
      platform::Deref(button->image(), "wait room button picture").sprite();
  // The host's picture wins if both are equal; any other blanks the caption.
  caption->SetText(picture == hostPicture     ? "Comenzar"
                   : picture == playerPicture ? "Estoy listo"
                                              : "");
}
