#pragma once
// The group game controller. Before a game it owns the lobby's widgets: the room list rows, the
// create-room screen's room size, and the wait room's player rows with their waiting and ready
// marks. In a game it plays on the same game screen as solo play, but the host calls the cards
// for everybody: every phone shows the cards as their messages arrive, judges its own player's
// claim and reports a win to the host, which ends the game on the others.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/ToFrom.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/widgets.h"
#include "solo/GamePlayAlone.h"

class GamePlayFriends : public GamePlayAlone {
 public:
  // Room list: row i is roomName[i], roomPlayers[i], roomJoinButton[i], and roomAddress[i],
  // the host's address, shown when two rows share a name.
  platform::RefArray<platform::Text> roomName{"roomName"};
  platform::RefArray<platform::Text> roomPlayers{"roomPlayers"};
  platform::RefArray<platform::Button> roomJoinButton{"roomJoinButton"};
  platform::RefArray<platform::Text> roomAddress{"roomAddress"};
  // Create-room screen.
  platform::Ref<platform::InputField> newRoomName{"newRoomName"};
  platform::Ref<platform::Text> maxPlayersText{"maxPlayersText"};
  // The room size chosen on the create-room screen, host included.
  std::int32_t maxPlayerConfig = 2;
  // Wait room: row i is playerNames[i], readyIcon[i], waitIcon[i].
  platform::RefArray<platform::Text> playerNames{"playerNames"};
  platform::RefArray<platform::Image> readyIcon{"readyIcon"};
  platform::RefArray<platform::Image> waitIcon{"waitIcon"};
  // Wait room: "La partida ya empezó", over the player count, on a phone dealt no board.
  platform::Ref<platform::Text> waitRoomStartedNotice{"waitRoomStartedNotice"};
  // The lobby's notices: a join that was not taken, and a room that is gone. Each is drawn over
  // every screen; its button takes the player back to the room list, or from a game whose room
  // closed to the main menu, and its caption says which.
  platform::Ref<platform::GameObject> roomFullPanel{"roomFullPanel"};
  platform::Ref<platform::Button> roomFullButton{"roomFullButton"};
  platform::Ref<platform::GameObject> roomClosedPanel{"roomClosedPanel"};
  platform::Ref<platform::Button> roomClosedButton{"roomClosedButton"};
  platform::Ref<platform::Text> roomClosedLabel{"roomClosedButton.label"};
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
  // The host judged this phone's claim too early: `missing` is what the board still lacks. The
  // win this phone showed becomes its loss.
  void ClaimTooEarly(const std::vector<std::int32_t>& missing);
  const std::vector<std::int32_t>& missingAtClaim() const { return missingCards; }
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
  // The room this phone joined as a player, as its lists show it: the seat is given once the
  // first joined list names this phone; the room is heard from while lists come.
  // A join was sent at `now`; forgetting drops all this phone holds of the room (its rows'
  // addresses, its stored ready marks).
  void StartWatchingRoom(double now);
  void ForgetJoinedRoom();
  bool SeatTaken() const { return seatTaken; }
  double JoinedAt() const { return joinedAt; }
  double LastRoomListAt() const { return lastRoomListAt; }
  // The room's game started without this phone (no board came, its cards do).
  bool StartedWithoutMe() const { return startedWithoutMe; }
  // The host's address of each row of the room list, in the order shown.
  const std::vector<std::string>& RoomsShown() const { return roomsShown; }
  void ShowRooms(std::vector<std::string> servers) { roomsShown = std::move(servers); }

  // A player's phone in a game with no verdict yet that hears nothing from its room for three
  // call intervals after the next card was due takes the room as closed: the closed-room panel
  // over the game. Run every frame of a game.
  void WatchRoomInGame();
  std::int64_t RoomInGameDeadlineMicros() const;
  // Whether this phone plays the room's game as a player (not the host) with no verdict yet.
  bool PlayingForARoom() const;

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
  // When this phone's game last heard from its room (its start, then its cards).
  double lastHeardInGame = 0;
  // The longest card list taken in this game: a list no longer than it is a copy or a late one,
  // and shows nothing; a list that does not continue it is none the room could send.
  std::vector<std::int32_t> longestCardList;
  // What the host said this phone's board lacked when it claimed.
  std::vector<std::int32_t> missingCards;
  void GameStartedWithoutMe();

  std::vector<ToFrom> localReadyList;
  std::vector<std::int32_t> serverCardShowedIndex;
  std::vector<std::string> playersIP;
  std::vector<std::string> roomsShown;
  bool seatTaken = false;
  double joinedAt = 0;
  double lastRoomListAt = 0;
  bool startedWithoutMe = false;
};
