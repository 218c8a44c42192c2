#pragma once
// The shell controller: application state and menus, the player's name, the difficulty and its
// timing table, the start of a solo game, the hand-over of a claim, the restart, and the
// catalogue of cards and boards.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/widgets.h"
#include "shell/Card.h"
#include "shell/GameController.h"
#include "shell/GameState.h"

// The group controller and the network component are known here by name only: the lobby's
// operations, which use them, are written in group/Lobby.cpp.
class GamePlayFriends;
class Discovery;
struct ToFrom;

class GameManager : public platform::Component {
 public:
  inline static GameManager* instance = nullptr;

  GameState currentState = GameState::MAIN_MENU;
  std::string playerName;
  Difficulty difficulty = Difficulty::MEDIUM;
  platform::Ref<platform::Animator> uiAnimator{"uiAnimator"};
  platform::Ref<platform::AudioSource> bgm{"bgm"};

  // Difficulty Settings: the difficulty table, one row a level (EASY, MEDIUM, HARD), each a
  // calling interval in seconds and a pitch for the caller. The scene sets its values.
  struct DifficultyRow {
    float time;
    float pitch;
  };
  std::array<DifficultyRow, 3> difficultyTable{{{5, 1}, {5, 1}, {5, 1}}};
  // The table's row for `level`; none for a level outside the table. The one lookup of a
  // level in the table.
  std::optional<DifficultyRow> DifficultyRowOf(std::int32_t level) const;

  // Cards
  std::vector<CardRef> cards;
  std::vector<CardRef> sortedCards;
  // GameBoard
  std::vector<BoardRef> boards;
  std::vector<BoardRef> sortedBoards;

  // UI Elements: Main Menu
  platform::Ref<platform::InputField> nameInputField{"nameInputField"};
  platform::Ref<platform::Button> playButton{"playButton"};
  platform::Ref<platform::Text> errorName{"errorName"};
  // Difficulty Sliders
  platform::Ref<platform::Slider> singlePlayerSlider{"singlePlayerSlider"};
  platform::Ref<platform::Slider> multiPlayerSlider{"multiPlayerSlider"};
  // Create Room
  platform::Ref<platform::Button> createRoomButton{"createRoomButton"};
  // Wait Room
  platform::Ref<platform::Button> waitRoomButton{"waitRoomButton"};
  platform::Ref<platform::Text> waitRoomTitle{"waitRoomTitle"};
  platform::Ref<platform::Text> waitRoomCurrentPlayers{"waitRoomCurrentPlayers"};
  platform::Sprite isHostButton;
  platform::Sprite isClientButton;

  // Gameplay Managers
  platform::Ref<GameController> playAlone{"playAlone"};
  platform::Ref<GamePlayFriends> playWithFriends{"playWithFriends"};
  // Game Objects
  platform::Ref<platform::GameObject> gameplayUI{"gameplayUI"};
  // Network Configuration
  platform::Ref<Discovery> discovery{"discovery"};
  float discoveryTime = 5;
  std::string selectedServerIP;

  ~GameManager() override;

  void Awake() override;
  void Start() override;
  void Update() override;
  // In the room list, the next scan (every discoveryTime seconds); in a player's wait room, the
  // next look at whether the seat was taken or the room fell silent; in a group game, when the
  // room's silence would close it.
  std::int64_t NextDeadlineMicros() const override;

  void UpdatePlayerName();
  void ShowInstructions();
  void NextInstructions();
  void HideInstructions();
  void ShowSelectPlayMode();
  void HideSelectPlayMode();
  void ShowSingleMode();
  void HideSingleMode();
  void ShowWithFriendsMode();
  void HideWithFriendsMode();
  void ShowCreateRoom();
  void HideCreateRoom();
  void SetDifficulty(float value);
  void StartSinglePlayerGame();
  void RestartGame();
  void CheckLoteriaButton();
  // The game controller that plays: the group controller once group play was chosen, else the
  // solo one. The claim, the exit menu and the called-cards strip all ask here.
  GameController& InPlay() const;

  // The lobby: the room list, the create-room screen and the wait rooms.
  void FillServerList();
  void CreateRoom();
  void HideWaitRoom();
  void JoinRoom(std::int32_t indexServer);
  std::int32_t GetLocalServerIndexFromIP(const std::string& serverIP) const;
  std::int32_t GetLocalServerIndexFromIP() const;
  void ReadyOrStartGame();
  // The lobby's notices: a join that was not taken, a room that is gone (told by its host, or
  // silent too long), and their buttons' way back to the room list.
  void ShowRoomFull();
  void ShowRoomClosed();
  void RoomClosed();
  void HideRoomNotice();

  // The group game: the host's deal, and the start on every phone dealt a board.
  void SendStartData();
  void StartPlayWithFriendsGame(const ToFrom& gameData);

 private:
  friend struct GameManagerPeer;  // tests read the private fields

  void NumberCatalogue();
  void CopyCardsAndBoards();
  void ShuffleCards();
  void ShuffleBoards();

  void OnChangeState();
  void OnState();
  void EnterState(GameState state);
  void CleanRoomList();
  void CleanWaitRoom();
  void LeaveJoinedRoom();
  void WatchJoinedRoom();
  std::int64_t JoinedRoomDeadlineMicros() const;
  // The difficulty table: the pitch of sfx and the game's time between cards.
  void ApplyDifficulty(GameController& game);
  // The lobby's part of the menus' states, beside the lobby's operations: the room list's scans,
  // the create-room screen, the host's wait room, the watch over a group game's room, this
  // phone's name on the network, and leaving any room with the game.
  void OpenRoomList();
  void RescanRoomList();
  void WatchCreateRoom();
  void OpenHostWaitRoom();
  void WatchRoomInGame();
  std::int64_t RoomInGameDeadlineMicros() const;
  void NameThisPhone();
  void LeaveAnyRoom();
  platform::Routine EnableNameText();

  // Which controller plays: set by the choice of solo or group play; read only by InPlay.
  bool isMultiplayer = false;
  platform::Ref<platform::AudioSource> sfx{"sfx"};
  GameState oldState = GameState::ENDGAME;
  double discoverTimer = 0;
  std::int32_t selectedServerIndex = 0;
};
