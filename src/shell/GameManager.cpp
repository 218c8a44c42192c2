#include "shell/GameManager.h"

#include <climits>
#include <cmath>
#include <string>

#include "group/GamePlayFriends.h"
#include "net/Discovery.h"
#include "platform/engine.h"
#include "platform/fault.h"
#include "shell/Blank.h"
#include "shell/Catalogue.h"
#include "solo/GamePlayAlone.h"

using platform::Deref;

namespace {

constexpr const char* kNameKey = "name";

struct DifficultyRow {
  float time;
  float pitch;
};

}  // namespace

GameManager::~GameManager() {
  if (instance == this) instance = nullptr;
}

void GameManager::Awake() { instance = this; }

void GameManager::Start() {
  engine().screen().sleepTimeout = platform::ScreenSettings::kNeverSleep;

  platform::PrefStore& prefs = engine().prefs();
  if (prefs.HasKey(kNameKey)) {
    playerName = prefs.GetString(kNameKey);
    Deref(nameInputField, "nameInputField").SetText(playerName);
  }

  sfx = gameObject()->GetComponent<platform::AudioSource>();

  NumberCatalogue();
  CopyCardsAndBoards();
  ShuffleCards();
  ShuffleBoards();

  currentState = GameState::MAIN_MENU;
}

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
      Deref(nameInputField, "nameInputField").gameObject()->SetActive(true);
      break;
    case GameState::GAMEPLAY:
      Deref(singlePlayerSlider, "singlePlayerSlider").SetValue(static_cast<float>(difficulty));
      break;
    case GameState::MP_CREATE_ROOM:
      Deref(multiPlayerSlider, "multiPlayerSlider").SetValue(static_cast<float>(difficulty));
      break;
    case GameState::MP_JOIN_ROOM:
      Deref(nameInputField, "nameInputField").gameObject()->SetActive(false);
      CleanRoomList();
      discoverTimer = time().time();
      Deref(discovery, "discovery").DiscoverServers();
      break;
    case GameState::MP_HOST_WAIT_ROOM:
      Deref(Deref(waitRoomButton, "waitRoomButton").image(), "waitRoomButton picture")
          .SetSprite(isHostButton);
      Deref(discovery, "discovery").RegisterServerAsClient();
      break;
    case GameState::MP_CLIENT_WAIT_ROOM:
      Deref(Deref(waitRoomButton, "waitRoomButton").image(), "waitRoomButton picture")
          .SetSprite(isClientButton);
      break;
    case GameState::MP_HOST:
    case GameState::MP_CLIENT:
    case GameState::ENDGAME:
      break;
  }
}

void GameManager::OnState() {
  switch (currentState) {
    case GameState::MAIN_MENU:
      Deref(playButton, "playButton")
          .SetInteractable(!IsBlank(Deref(nameInputField, "nameInputField").text()));
      break;
    case GameState::MP_CREATE_ROOM: {
      GamePlayFriends& friends = Deref(playWithFriends, "playWithFriends");
      Deref(createRoomButton, "createRoomButton")
          .SetInteractable(!IsBlank(Deref(friends.newRoomName, "newRoomName").text()));
      break;
    }
    case GameState::MP_JOIN_ROOM: {
      const platform::Clock& clock = time();
      if (clock.timeMicros() - platform::Clock::ToMicros(discoverTimer) >=
          platform::Clock::ToMicros(discoveryTime)) {
        Deref(discovery, "discovery").DiscoverServers();
        discoverTimer = clock.time();
      }
      break;
    }
    default:
      break;
  }
}

void GameManager::CleanRoomList() {
  GamePlayFriends& friends = Deref(playWithFriends, "playWithFriends");
  for (std::size_t i = 0; i < friends.roomName.size(); ++i) {
    Deref(platform::At(friends.roomName, static_cast<long long>(i), "roomName"), "roomName")
        .SetText("");
    Deref(platform::At(friends.roomPlayers, static_cast<long long>(i), "roomPlayers"),
          "roomPlayers")
        .SetText("");
    Deref(platform::At(friends.roomJoinButton, static_cast<long long>(i), "roomJoinButton"),
          "roomJoinButton")
        .gameObject()
        ->SetActive(false);
  }
}

void GameManager::UpdatePlayerName() {
  playerName = Deref(nameInputField, "nameInputField").text();
  engine().prefs().SetString(kNameKey, playerName);
}

void GameManager::ShowInstructions() {
  Deref(uiAnimator, "uiAnimator").SetTrigger("ShowInstructions");
  Deref(Deref(nameInputField, "nameInputField").textComponent, "name text display")
      .SetActive(false);
  Deref(errorName, "errorName").gameObject()->SetActive(false);
}

void GameManager::NextInstructions() { Deref(uiAnimator, "uiAnimator").SetTrigger("NextInstructions"); }

void GameManager::HideInstructions() {
  platform::Animator& animator = Deref(uiAnimator, "uiAnimator");
  animator.ResetTrigger("NextInstructions");
  animator.SetTrigger("HideInstructions");
  StartCoroutine(EnableNameText(), "EnableNameText");
}

platform::Routine GameManager::EnableNameText() {
  co_await platform::WaitSeconds(3);
  Deref(Deref(nameInputField, "nameInputField").textComponent, "name text display")
      .SetActive(true);
}

void GameManager::ShowSelectPlayMode() {
  platform::InputField& field = Deref(nameInputField, "nameInputField");
  platform::Text& error = Deref(errorName, "errorName");
  if (IsBlank(field.text())) {
    error.gameObject()->SetActive(true);
    return;
  }
  error.gameObject()->SetActive(false);
  field.SetInteractable(false);
  Deref(discovery, "discovery").clientName = playerName;
  Deref(uiAnimator, "uiAnimator").SetTrigger("ShowSelectPlayMode");
}

void GameManager::HideSelectPlayMode() {
  Deref(nameInputField, "nameInputField").SetInteractable(true);
  Deref(uiAnimator, "uiAnimator").SetTrigger("HideSelectPlayMode");
}

void GameManager::ShowSingleMode() {
  isMultiplayer = false;
  Deref(uiAnimator, "uiAnimator").SetTrigger("ShowSingleMode");
  currentState = GameState::GAMEPLAY;
}

void GameManager::HideSingleMode() {
  currentState = GameState::MAIN_MENU;
  Deref(uiAnimator, "uiAnimator").SetTrigger("HideSingleMode");
}

void GameManager::ShowWithFriendsMode() {
  currentState = GameState::MP_JOIN_ROOM;
  isMultiplayer = true;
  Deref(uiAnimator, "uiAnimator").SetTrigger("ShowMultiplayerMode");
}

void GameManager::HideWithFriendsMode() {
  currentState = GameState::MAIN_MENU;
  Deref(uiAnimator, "uiAnimator").SetTrigger("HideMultiplayerMode");
}

void GameManager::ShowCreateRoom() {
  currentState = GameState::MP_CREATE_ROOM;
  Deref(uiAnimator, "uiAnimator").SetTrigger("ShowCreateRoom");
}

void GameManager::HideCreateRoom() {
  currentState = GameState::MP_JOIN_ROOM;
  Deref(uiAnimator, "uiAnimator").SetTrigger("HideCreateRoom");
}

void GameManager::SetDifficulty(float value) {
  const double level = std::floor(static_cast<double>(value));
  // No range test on the level itself, but a value no 32-bit level can hold ends here.
  if (!(level >= static_cast<double>(INT32_MIN) && level <= static_cast<double>(INT32_MAX))) {
    throw platform::Fault("difficulty value out of range: " + std::to_string(value));
  }
  difficulty = static_cast<Difficulty>(static_cast<std::int32_t>(level));
}

void GameManager::StartSinglePlayerGame() {
  Deref(bgm, "bgm").Stop();
  GamePlayAlone& solo = Deref(playAlone, "playAlone");
  solo.SetBoard(0);

  const DifficultyRow table[] = {
      {easyTime, easyPitch}, {mediumTime, mediumPitch}, {hardTime, hardPitch}};
  const auto level = static_cast<std::int32_t>(difficulty);
  if (level >= 0 && level <= 2) {
    Deref(sfx, "sfx").SetPitch(table[level].pitch);
    solo.timeBetweenCards = table[level].time;
  }

  Deref(gameplayUI, "gameplayUI").SetActive(true);
  solo.StartGame();
}

void GameManager::CheckLoteriaButton() {
  if (isMultiplayer) {
    Deref(static_cast<GamePlayAlone*>(playWithFriends), "playWithFriends").CheckLoteria();
  } else {
    Deref(playAlone, "playAlone").CheckLoteria();
  }
}

void GameManager::RestartGame() { engine().RequestReload(); }
