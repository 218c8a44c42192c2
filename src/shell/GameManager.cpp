/*
 * Runs the menus and starts both kinds of game. Menu methods such as ShowCreateRoom record a new
 * state through SetState and trigger the menu animation; the next Update sees that currentState
 * differs from oldState, runs the new state's entry action, then its per-frame action, and passes
 * the room states on to the lobby. Start must number, copy and shuffle the catalogue in that
 * order. InPlay picks the controller from the last choice of solo or group play.
 */
#include "shell/GameManager.h"

#include <climits>
#include <cmath>
#include <string>

#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "platform/names.h"
#include "shell/Blank.h"
#include "shell/Catalogue.h"

using platform::Deref;

namespace {

constexpr const char* kNameKey = "name";

}  // namespace

GameManager::~GameManager() {
  // A later GameManager may have taken over instance in its Awake, so only the current holder
  // clears it.
  if (instance == this) instance = nullptr;
}

void GameManager::Awake() { instance = this; }

void GameManager::Start() {
  engine().screen().sleepTimeout = platform::ScreenSettings::kNeverSleep;

  platform::PrefStore& prefs = engine().prefs();
  if (prefs.HasKey(kNameKey)) {
    playerName = platform::names::Cleaned(prefs.GetString(kNameKey));
    nameInputField->SetText(playerName);
  }

  sfx = gameObject()->GetComponent<platform::AudioSource>();

  NumberCatalogue();
  CopyCardsAndBoards();
  ShuffleCards();
  ShuffleBoards();

  // oldState starts as ENDGAME, so the first Update sees a change and runs the main menu's entry
  // action.
  SetState(GameState::MAIN_MENU);
}

ShellState& ShellState::operator=(GameState state) {
  shell_.SetState(state);
  return *this;
}

// Writes value_ directly: assigning to currentState would call back into this method without end.
// Only the value changes here, so going to another state and back between two Updates runs no
// entry action.
void GameManager::SetState(GameState state) { currentState.value_ = state; }

void GameManager::NumberCatalogue() { catalogue::Number(cards, boards); }

void GameManager::CopyCardsAndBoards() {
  catalogue::CopyCardsAndBoards(cards, boards, sortedCards, sortedBoards);
}

void GameManager::ShuffleCards() { catalogue::ShuffleCards(cards, engine().random()); }

void GameManager::ShuffleBoards() { catalogue::ShuffleBoards(boards, engine().random()); }

void GameManager::Update() {
  OnChangeState();
  OnState();
}

std::int64_t GameManager::NextDeadlineMicros() const {
  // Giving the present time makes the pending entry action due at once.
  if (currentState != oldState) return time().timeMicros();  // a state to enter
  switch (currentState) {
    case GameState::MP_JOIN_ROOM:
    case GameState::MP_CLIENT_WAIT_ROOM:
    case GameState::GAMEPLAY:  // a group game's room
      return lobby->StateDeadlineMicros(currentState);
    default:
      return platform::Clock::kNever;
  }
}

void GameManager::OnChangeState() {
  if (currentState != oldState) {
    oldState = currentState;  // first, so an entry action that faults runs once, not every frame
    EnterState(oldState);
  }
  oldState = currentState;
}

void GameManager::EnterState(GameState state) {
  switch (state) {
    case GameState::MAIN_MENU:
      nameInputField->gameObject()->SetActive(true);
      break;
    case GameState::GAMEPLAY:
      singlePlayerSlider->SetValue(static_cast<float>(difficulty));
      break;
    case GameState::MP_CREATE_ROOM:
      lobby->EnterState(state);  // the size and pace chosen last
      multiPlayerSlider->SetValue(static_cast<float>(difficulty));
      break;
    case GameState::MP_JOIN_ROOM:
      nameInputField->gameObject()->SetActive(false);
      lobby->EnterState(state);
      break;
    case GameState::MP_HOST_WAIT_ROOM:
    case GameState::MP_CLIENT_WAIT_ROOM:
      lobby->EnterState(state);
      break;
    case GameState::ENDGAME:
      break;
  }
}

void GameManager::OnState() {
  switch (currentState) {
    case GameState::MAIN_MENU:
      // Checked again on each Update in this state, so the button follows the text as it is typed.
      playButton->SetInteractable(!IsBlank(nameInputField->text()));
      break;
    case GameState::MP_CREATE_ROOM:
    case GameState::MP_CLIENT_WAIT_ROOM:
    case GameState::GAMEPLAY:  // a group game's room only
    case GameState::MP_JOIN_ROOM:
      lobby->RunState(currentState);
      break;
    default:
      break;
  }
}

void GameManager::UpdatePlayerName() {
  playerName = nameInputField->text();
  engine().prefs().SetString(kNameKey, playerName);
}

void GameManager::ShowInstructions() {
  uiAnimator->SetTrigger("ShowInstructions");
  Deref(nameInputField->textComponent, "name text display").SetActive(false);
  errorName->gameObject()->SetActive(false);
}

void GameManager::NextInstructions() { uiAnimator->SetTrigger("NextInstructions"); }

void GameManager::PreviousInstructions() { uiAnimator->SetTrigger("PreviousInstructions"); }

void GameManager::HideInstructions() {
  // Page turns still pending are cleared first, so that they do not fire after the instructions
  // are hidden.
  uiAnimator->ResetTrigger("NextInstructions");
  uiAnimator->ResetTrigger("PreviousInstructions");
  uiAnimator->SetTrigger("HideInstructions");
  // The name text returns three seconds later, in a coroutine, so this method does not wait for
  // it.
  StartCoroutine(EnableNameText(), "EnableNameText");
}

platform::Routine GameManager::EnableNameText() {
  co_await platform::WaitSeconds(3);
  Deref(nameInputField->textComponent, "name text display").SetActive(true);
}

void GameManager::ShowSelectPlayMode() {
  // A blank name stops here: the error shows, and neither the lobby nor the animation is touched.
  if (IsBlank(nameInputField->text())) {
    errorName->gameObject()->SetActive(true);
    return;
  }
  errorName->gameObject()->SetActive(false);
  // The field stays locked until HideSelectPlayMode, so the player cannot edit the name after the
  // lobby has been given it.
  nameInputField->SetInteractable(false);
  lobby->NameThisPhone(playerName);
  lobby->OfferSavedGame();
  uiAnimator->SetTrigger("ShowSelectPlayMode");
}

void GameManager::HideSelectPlayMode() {
  nameInputField->SetInteractable(true);
  uiAnimator->SetTrigger("HideSelectPlayMode");
}

void GameManager::ShowSingleMode() {
  isMultiplayer = false;
  uiAnimator->SetTrigger("ShowSingleMode");
  // GAMEPLAY begins before a solo game starts: its entry action only puts the difficulty on the
  // slider, and StartSinglePlayerGame is a separate call.
  SetState(GameState::GAMEPLAY);
}

void GameManager::HideSingleMode() {
  SetState(GameState::MAIN_MENU);
  uiAnimator->SetTrigger("HideSingleMode");
}

void GameManager::ShowWithFriendsMode() {
  SetState(GameState::MP_JOIN_ROOM);
  isMultiplayer = true;
  uiAnimator->SetTrigger("ShowMultiplayerMode");
}

void GameManager::HideWithFriendsMode() {
  SetState(GameState::MAIN_MENU);
  uiAnimator->SetTrigger("HideMultiplayerMode");
}

void GameManager::ShowCreateRoom() {
  SetState(GameState::MP_CREATE_ROOM);
  uiAnimator->SetTrigger("ShowCreateRoom");
}

void GameManager::HideCreateRoom() {
  SetState(GameState::MP_JOIN_ROOM);
  uiAnimator->SetTrigger("HideCreateRoom");
}

void GameManager::SetDifficulty(float value) {
  // Rounds down, so 1.9 gives 1 (MEDIUM) and -0.5 gives -1. Working in double keeps the INT32_MAX
  // bound exact, and the negated test below also catches NaN.
  const double level = std::floor(static_cast<double>(value));
  // No range test on the level itself, but a value no 32-bit level can hold ends here.
  if (!(level >= static_cast<double>(INT32_MIN) && level <= static_cast<double>(INT32_MAX))) {
    throw platform::Fault("difficulty value out of range: " + std::to_string(value));
  }
  // A level with no row in the table, such as 7, is stored here; ApplyDifficulty then changes
  // nothing.
  difficulty = static_cast<Difficulty>(static_cast<std::int32_t>(level));
}

void GameManager::StartSinglePlayerGame() {
  // The board, the pace and the options must be in place before StartGame, which is why it comes
  // last.
  bgm->Stop();
  playAlone->SetBoard(0);

  ApplyDifficulty(*playAlone);
  // A scene with no choices plays the full board with no helps.
  playAlone->options = playOptions ? playOptions->TakeGame() : GameOptions{};
  gameplayUI->SetActive(true);
  playAlone->StartGame();
}

std::optional<GameManager::DifficultyRow> GameManager::DifficultyRowOf(std::int32_t level) const {
  // Levels 0 to 2 have rows; -1 and 3 give nullopt.
  if (level < 0 || level >= static_cast<std::int32_t>(difficultyTable.size())) return std::nullopt;
  return difficultyTable[static_cast<std::size_t>(level)];
}

void GameManager::ApplyDifficulty(GameController& game) {
  // A level outside the table changes neither.
  if (const std::optional<DifficultyRow> row = DifficultyRowOf(static_cast<std::int32_t>(difficulty))) {
    sfx->SetPitch(row->pitch);
    game.SetTimeBetweenCards(row->time);
  }
}

void GameManager::StartPlayWithFriendsGame(std::int32_t board, std::int32_t level) {
  // The room sends its start more than once: a phone already in the game takes a copy as
  // nothing new.
  if (playWithFriends->started()) {
    platform::log::Line("Start again from the room: this phone's game is already on");
    return;
  }
  bgm->Stop();
  playWithFriends->SetBoard(board);
  // The room's level is looked up in the table before it becomes a Difficulty: one outside it
  // leaves the difficulty, the pitch and the pace as they were.
  if (DifficultyRowOf(level)) {
    // Stored only once a row is known: level 2 becomes HARD, while level 5 is just logged and the
    // game still starts.
    difficulty = static_cast<Difficulty>(level);
    ApplyDifficulty(*playWithFriends);
  } else {
    platform::log::Line("The room's difficulty " + std::to_string(level) +
                        " is not in the table: the pace stays as it was");
  }
  gameplayUI->SetActive(true);
  playWithFriends->StartGame();
  SetState(GameState::GAMEPLAY);
}

GameController& GameManager::InPlay() const {
  // Going back to the main menu does not clear the flag; ShowSingleMode does.
  if (isMultiplayer) return *playWithFriends;
  return *playAlone;
}

void GameManager::CheckLoteriaButton() { InPlay().CheckLoteria(); }

void GameManager::RestartGame() {
  lobby->LeaveAnyRoom();
  engine().RequestReload();
}
