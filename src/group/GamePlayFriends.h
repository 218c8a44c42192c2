#pragma once
// The group game controller. Before a game it owns the lobby's widgets: the room list rows, the
// create-room screen's room size, and the wait room's player rows with their waiting and ready
// marks. In a game it plays on the same game screen as solo play, but the host calls the cards
// for everybody: every phone shows the cards as their messages arrive, judges its own player's
// claim and reports a win to the host, which ends the game on the others.
#include <cstdint>
#include <string>
#include <vector>

#include "net/ToFrom.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/widgets.h"
#include "solo/GamePlayAlone.h"

class GamePlayFriends : public GamePlayAlone {
 public:
  // Room list: row i is roomName[i], roomPlayers[i], roomJoinButton[i].
  platform::RefArray<platform::Text> roomName{"roomName"};
  platform::RefArray<platform::Text> roomPlayers{"roomPlayers"};
  platform::RefArray<platform::Button> roomJoinButton{"roomJoinButton"};
  // Create-room screen.
  platform::Ref<platform::InputField> newRoomName{"newRoomName"};
  platform::Ref<platform::Text> maxPlayersText{"maxPlayersText"};
  // The room size chosen on the create-room screen, host included.
  std::int32_t maxPlayerConfig = 2;
  // Wait room: row i is playerNames[i], readyIcon[i], waitIcon[i].
  platform::RefArray<platform::Text> playerNames{"playerNames"};
  platform::RefArray<platform::Image> readyIcon{"readyIcon"};
  platform::RefArray<platform::Image> waitIcon{"waitIcon"};
  // True on the phone that started the game as host.
  bool isServer = false;
  // Not interactable on the host while it calls the cards.
  platform::Ref<platform::Button> loseButton{"loseButton"};

  void SetBoard(std::int32_t boardID) override;
  void StartGame() override;
  void CheckLoteria() override;

  // The solo controller's ShowCard() stays beside the group one.
  using GamePlayAlone::ShowCard;
  void ShowCard(const ToFrom& cardData);
  void StopSingCards();
  void YouLose();
  void SingCard();

  void ClearLocalReadyList();
  void UpdatePlayersJoinList(const std::vector<ToFrom>& clientList);
  void UpdatePlayersReadyList(const std::vector<ToFrom>& readyList);
  void maxPlayerIncrement();
  void maxPlayerDecrement();

  // The verdict this phone shows. Once one shows, no later step shows another, but for one
  // thing: a stop from the room replaces a win (another player's report reached the host first).
  enum class Verdict { kNone, kWin, kLose };
  Verdict verdict() const { return shownVerdict; }

  // The group caller's record: the ids called so far on the host, in call order.
  const std::vector<std::int32_t>& calledByHost() const { return serverCardShowedIndex; }

 protected:
  using GamePlayAlone::ShowCardSequence;
  platform::Routine SingSequence();
  platform::Routine ShowCardSequence(std::vector<std::int32_t> cardsShowed);

 private:
  friend struct GamePlayFriendsPeer;  // tests read the private state

  void ShowRoomSize();
  void ShowLosePanel();

  Verdict shownVerdict = Verdict::kNone;
  // The length of the longest card list shown in this game: a list no longer than it is a copy
  // or a late one, and shows nothing.
  std::size_t longestCardList = 0;

  std::vector<ToFrom> localReadyList;
  std::vector<std::int32_t> serverCardShowedIndex;
  std::vector<std::string> playersIP;
};
