#pragma once
// The group game controller. It plays on the same game screen as solo play, but the host calls
// the cards for everybody: every phone shows the cards as their messages arrive, judges its own
// player's claim and reports a win to the host, which ends the game on the others. The lobby
// (group/Lobby.h) brings the players to the game.
#include <cstdint>
#include <optional>
#include <vector>

#include "net/ToFrom.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/widgets.h"
#include "room/SavedGame.h"
#include "solo/GamePlayAlone.h"

class Lobby;
class VerseSetting;

class GamePlayFriends : public GamePlayAlone {
 public:
  // The lobby this game's room came from: the room-closed notice, the room joined, and the wait
  // room's notice of a game started without this phone.
  platform::Ref<Lobby> lobby{"lobby"};
  // True on the phone that started the game as host.
  bool isHost = false;
  // Not interactable on the host while it calls the cards.
  platform::Ref<platform::Button> loseButton{"loseButton"};
  // On the lose panel of a game somebody won: who ("¡Lotería! Ganó Dani en 34 cartas"), in
  // the place of the loss's own lines, and the board that won with a bean on each card called.
  platform::Ref<platform::Text> winnerNameText{"winnerNameText"};
  platform::Ref<platform::Image> winningBoard{"winningBoard"};
  // The loss's own lines ("Esta vez no ganaste."), put away while the winner's line shows.
  platform::Ref<platform::GameObject> loseText{"losePanel.text"};
  platform::RefArray<platform::Image> winningBoardBeans{"winningBoardBeans"};
  // A claim too early: the cards still missing ("Te faltan 3: El gallo, La luna, El pino") over
  // the game, and Seguir mirando, which leaves the player watching the calls until the verdict.
  platform::Ref<platform::GameObject> claimTooEarlyPanel{"claimTooEarlyPanel"};
  platform::Ref<platform::Text> missingCardsText{"missingCardsText"};
  // Another phone's claim too early, for a few seconds over the game: "Beto cantó antes de tiempo".
  platform::Ref<platform::Text> earlyClaimNotice{"earlyClaimNotice"};
  // The end panels of a room of ours: the host's Otra partida, a player's "Esperando a que Ana
  // empiece otra"; the panels' own buttons say Salir beside them.
  platform::Ref<platform::GameObject> rematchBar{"rematchBar"};
  platform::Ref<platform::Button> rematchButton{"rematchButton"};
  platform::Ref<platform::Text> rematchWaitText{"rematchWaitText"};
  platform::Ref<platform::Button> winRestartButton{"winRestartButton"};
  // "¿Terminar la partida para todos?": the host's Salir while its game is under way.
  platform::Ref<platform::GameObject> endForAllPanel{"endForAllPanel"};
  // The cards' names in the language shown.
  platform::Ref<VerseSetting> verses{"verses"};

  void SetBoard(std::int32_t boardID) override;
  void StartGame() override;
  void CheckLoteria() override;
  // Every frame: the bean check, and the seat kept in the preferences while the game is on.
  void Update() override;

  // A phone that took its seat back: the beans and the calls it had (read from its preferences)
  // on the board the room dealt it again.
  void RestoreSeat(const room::SavedSeat& seat);
  // A host that started again goes on calling its kept room's deck after the calls in `called`;
  // its own seat's beans come back from `own` when it names the same board.
  void ResumeCalling(const std::vector<std::int32_t>& called,
                     const std::optional<room::SavedSeat>& own);
  // The host's room, its deck's order and its pace, kept in the preferences (after the deal,
  // every call and every seat taken back), and forgotten once its game is over.
  void KeepRoom();
  void ForgetRoom();

  // The solo controller's ShowCard() stays beside the group one.
  using GamePlayAlone::ShowCard;
  void ShowCard(const ToFrom& cardMessage);
  void StopSingCards();
  void YouLose();
  // The host judged this phone's claim too early: `missing` is what the board still lacks. The
  // win this phone showed becomes its loss.
  void ClaimTooEarly(const std::vector<std::int32_t>& missing);
  // Seguir mirando: the claim's panel goes, and the calls go on showing until the verdict.
  void KeepWatching();
  // Whether this phone claimed too early and watches the game to its verdict.
  bool watchingAfterClaim() const { return watching; }
  // Another phone of the room claimed too early: the notice, for kNoticeSeconds.
  void SomeoneClaimedEarly(const std::string& name);
  static constexpr double kNoticeSeconds = 4;
  // The room plays another game: this game is put away (its routines, panels and screen), and
  // the next deal starts it again.
  void EndRound();
  // Whether the host's game is over for the room: no card is called any more.
  bool CallingOver() const { return isHost && callingOver; }
  // Whether leaving now ends the game for other players: this phone hosts a game still called.
  bool AsksBeforeLeaving() const;
  const std::vector<std::int32_t>& missingAtClaim() const { return missingCards; }
  // The host's caller, started by the deal: the shell's deck called for the whole room on the
  // call schedule (rules/CallSchedule.h), 3 s from the deal, then a card every call interval.
  // A host that started again goes on after `alreadyCalled` cards of its deck, the next one at
  // once.
  void SingCard(std::size_t alreadyCalled = 0);

  // The verdict this phone shows. Once one shows, no later step shows another, but for one
  // thing: a stop from the room replaces a win (another player's report reached the host first).
  enum class Verdict { kNone, kWin, kLose };
  Verdict verdict() const { return shownVerdict; }
  // A player's phone in a game with no verdict yet that hears nothing from its room for three
  // call intervals after the next card was due takes the room as closed: the closed-room panel
  // over the game. Run every frame of a game.
  void WatchRoomInGame();
  std::int64_t RoomInGameDeadlineMicros() const;
  // Whether this phone plays the room's game as a player (not the host) with no verdict yet.
  bool PlayingForARoom() const;

  // The group caller's record: the ids called so far on the host, in call order.
  const std::vector<std::int32_t>& calledByHost() const { return hostCalls; }

 protected:
  using GamePlayAlone::ShowCardSequence;
  platform::Routine SingSequence();
  platform::Routine ShowCardSequence(std::vector<std::int32_t> callList);

 private:
  friend struct GamePlayFriendsPeer;  // tests read the private state

  // `won`: the loss is another's win, whose name and board the panel shows.
  void ShowLosePanel(bool won = false);
  void ShowWinner();
  // The claim too early, with the cards missing.
  void ShowTooEarly(const std::vector<std::int32_t>& missing);
  // The end panels' choices in a room of ours (another game, or waiting for one).
  void ShowEndChoices();
  platform::Routine HideNoticeLater();
  // This phone's seat as the preferences should keep it now; nothing once its game is over.
  std::optional<room::SavedSeat> SeatNow() const;
  void KeepSeat();

  Verdict shownVerdict = Verdict::kNone;
  // When this phone's game last heard from its room (its start, then its cards).
  double lastHeardInGame = 0;
  // The longest card list taken in this game: a list no longer than it is a copy or a late one,
  // and shows nothing; a list that does not continue it is none the room could send.
  std::vector<std::int32_t> longestCardList;
  // What the host said this phone's board lacked when it claimed.
  std::vector<std::int32_t> missingCards;
  // This phone claimed too early and watches the calls until the verdict.
  bool watching = false;
  // On the host: the calling is over (won, or the deck spent).
  bool callingOver = false;
  // Who the notice shown names (its copies do not make it last longer).
  std::string noticeName;
  // The notice's routine owner.
  struct NoticeOwner {
    char unused = 0;
  } notice_;

  std::vector<std::int32_t> hostCalls;
  // The seat the preferences hold, as this run last wrote it or took it back.
  std::optional<room::SavedSeat> keptSeat;
};
