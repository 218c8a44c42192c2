#pragma once
// The shell controller: application state and menus, the player's name, the difficulty and its
// timing table, the start of a solo game and of a group game dealt by a room, the hand-over of a
// claim, the restart, and the catalogue of cards and boards. The lobby (group/Lobby) runs the
// room list and the wait rooms; the menu states that are its screens call it through
// LobbyControl.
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
#include "shell/LobbyControl.h"
#include "shell/PlayOptions.h"

class GameManager;

// The shell's state as the game reads it: a GameState. Every write, `currentState = s` as much
// as SetState(s), goes through GameManager::SetState, the one way the state changes.
class ShellState {
 public:
  explicit ShellState(GameManager& shell) : shell_(shell) {}
  ShellState(const ShellState&) = delete;
  ShellState& operator=(const ShellState&) = delete;
  ShellState& operator=(GameState state);
  operator GameState() const { return value_; }

 private:
  friend class GameManager;
  GameManager& shell_;
  GameState value_ = GameState::MAIN_MENU;
};

class GameManager : public platform::Component {
 public:
  inline static GameManager* instance = nullptr;

  ShellState currentState{*this};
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

  // Gameplay Managers
  platform::Ref<GameController> playAlone{"playAlone"};
  platform::Ref<GameController> playWithFriends{"playWithFriends"};
  // The lobby, which holds its own widgets and the network component.
  platform::Ref<LobbyControl> lobby{"lobby"};
  // Game Objects
  platform::Ref<platform::GameObject> gameplayUI{"gameplayUI"};
  // The pattern and the helps chosen for a solo game (and a room's, on its host).
  platform::Ref<PlayOptions> playOptions{"playOptions"};

  ~GameManager() override;

  void Awake() override;
  void Start() override;
  void Update() override;
  // A state to enter at once; in the lobby's states (the room list's scans, a player's wait
  // room, a group game's room) when the lobby next has something to decide.
  std::int64_t NextDeadlineMicros() const override;

  // The one way the state changes; the new state's entry action runs on the next frame.
  void SetState(GameState state);

  void UpdatePlayerName();
  void ShowInstructions();
  void NextInstructions();
  // The page before, from the second page on.
  void PreviousInstructions();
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

  // The start of a group game on a phone the room dealt `board` to, at the room's `level`.
  void StartPlayWithFriendsGame(std::int32_t board, std::int32_t level);
  // The deck and the boards shuffled again, for a room's next game without a reload.
  void ShuffleAgain() {
    ShuffleCards();
    ShuffleBoards();
  }

 private:
  friend struct GameManagerPeer;  // tests read the private fields

  void NumberCatalogue();
  void CopyCardsAndBoards();
  void ShuffleCards();
  void ShuffleBoards();

  void OnChangeState();
  void OnState();
  void EnterState(GameState state);
  // The difficulty table: the pitch of sfx and the game's time between cards.
  void ApplyDifficulty(GameController& game);
  platform::Routine EnableNameText();

  // Which controller plays: set by the choice of solo or group play; read only by InPlay.
  bool isMultiplayer = false;
  platform::Ref<platform::AudioSource> sfx{"sfx"};
  GameState oldState = GameState::ENDGAME;
};
