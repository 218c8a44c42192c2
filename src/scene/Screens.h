#pragma once
// The screens of the scene, one builder each, in drawing order: the menus (backdrop, name field,
// main menu, play-mode choice), the solo screen, the lobby, the game screen, the
// instructions and the lobby's notices. Each lays out its widgets, hands the shell (or the
// lobby, or a game controller) the fields it owns and binds its widgets to their operations; it
// returns what the menu animator shows.
#include <string>
#include <vector>

#include "platform/object.h"
#include "rules/Judge.h"
#include "scene/Builder.h"

class BoardCheck;
class CallRecord;
class GameManager;
class GamePlayAlone;
class GamePlayFriends;
class Lobby;
class PlayOptions;
class TableCaller;
class VerseSetting;

namespace scene {

struct MenuScreens {
  platform::GameObject* mainMenu = nullptr;
  platform::GameObject* playMode = nullptr;
};
MenuScreens BuildMenus(Builder& b, GameManager& gm, TableCaller& caller);

// The solo screen; its "Con versos" toggle is handed back for the verse setting.
platform::GameObject* BuildSoloScreen(Builder& b, GameManager& gm, PlayOptions& options,
                                      platform::Toggle*& versesToggle);

// The ways to play (PlayChoices.cpp). A row of the pattern buttons NAME[i] in `area`, `perRow`
// to a row, each a 4x4 figure over its name, bound to `options` and shown by it.
std::vector<platform::Button*> PatternButtons(Builder& b, const std::string& name,
                                              platform::GameObject* parent, platform::Rect area,
                                              int perRow, PlayOptions& options);
// A pattern's 4x4 figure in `r`, its cells NAME[i].
void PatternFigure(Builder& b, const std::string& name, platform::GameObject* parent,
                   platform::Rect r, rules::Cells figure);
// A box with its caption, as "Con versos" is.
platform::Toggle* OptionToggle(Builder& b, const std::string& name, platform::GameObject* parent,
                               platform::Rect r, const std::string& caption, float size = 44);

struct LobbyScreens {
  platform::GameObject* roomList = nullptr;
  platform::GameObject* createRoom = nullptr;
  platform::GameObject* waitRoom = nullptr;
};
LobbyScreens BuildLobby(Builder& b, GameManager& gm, Lobby& lobby);
// The lobby's notices (a full room, a closed room), drawn over every other screen, the game's
// included.
void BuildRoomNotices(Builder& b, Lobby& lobby);

// One game screen for both controllers: solo play and the group game draw on the same widgets.
// Returns the button over its strip of called cards, which opens the call record.
platform::Button* BuildGameScreen(Builder& b, GameManager& gm, GamePlayAlone& solo,
                                  GamePlayFriends& friends);

// The caller screen; its "Con versos" toggle is handed back for the verse setting.
platform::GameObject* BuildCallerScreen(Builder& b, TableCaller& caller, VerseSetting& verses,
                                        PlayOptions& options, platform::Toggle*& versesToggle);

// The call record and the board check, over every other screen.
struct RecordScreens {
  CallRecord* record = nullptr;
  BoardCheck* check = nullptr;
};
RecordScreens BuildRecordScreens(Builder& b, int cards, VerseSetting& cardTexts);

inline constexpr int kInstructionPages = 5;
struct InstructionsScreen {
  platform::GameObject* panel = nullptr;
  std::vector<platform::GameObject*> pages;  // kInstructionPages of them
  platform::GameObject* nextButton = nullptr;      // on every page but the last
  platform::GameObject* previousButton = nullptr;  // on every page but the first
};
InstructionsScreen BuildInstructions(Builder& b, GameManager& gm);

}  // namespace scene
