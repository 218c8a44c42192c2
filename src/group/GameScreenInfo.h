#pragma once
// What the game screen tells a player beside the board, kept in step with the game in play
// every frame: how many cards have been called of the deck ("18 de 54"), who plays at the table
// in a group game (for a few seconds, in its place, who claimed too early), the hint on how to
// put a bean (until the first bean is down), and what the pause menu says of the caller (solo
// play holds it; a group game goes on without this phone).
#include <cstddef>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/ref.h"
#include "platform/widgets.h"

class GamePlayFriends;
class Lobby;

// "Ana", "Ana y Beto", "Ana, Beto y Cata": names joined as a sentence says them, in the
// language shown (`and` is the translated "%s y %s").
std::string NamesAsSaid(const std::vector<std::string>& names, const std::string& and_);

class GameScreenInfo : public platform::Component {
 public:
  platform::Ref<platform::GameObject> gameplayUI{"gameplayUI"};
  platform::Ref<platform::Text> calledCountText{"calledCountText"};
  platform::Ref<platform::Text> tablePlayersText{"tablePlayersText"};
  platform::Ref<platform::GameObject> loteriaHint{"loteriaHint"};
  platform::Ref<platform::Text> exitText{"exitPanel.text"};
  platform::RefArray<platform::Toggle> beansToggles{"beansToggles"};
  platform::Ref<GamePlayFriends> friends{"friends"};
  platform::Ref<Lobby> lobby{"lobby"};

  void Update() override;

 private:
  void ShowCount(std::size_t called, std::size_t deck);
  void ShowPlayers(bool group);

  std::size_t countShown_ = static_cast<std::size_t>(-1);
  std::vector<std::string> playersShown_;
  bool playersKnown_ = false;
  bool noticeShown_ = false;
  bool groupShown_ = false;
  bool hintGone_ = false;
  bool started_ = false;
};
