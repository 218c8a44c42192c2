#pragma once
// What the shell knows of a game controller, the solo one or the group one: it puts a board in
// play, sets the pace and starts the game, hands over the player's claim, and (for the game
// screen) holds or lets go the caller from the exit menu and tells the cards called so far.
#include <cstdint>
#include <vector>

#include "platform/object.h"
#include "rules/Pattern.h"

// How a game is played, set before it starts: the pattern that wins, and the helps.
struct GameOptions {
  // A quick round calls this many cards; then nobody has won.
  static constexpr int kQuickRoundCards = 30;
  // A called card of the board without a bean glows after this long, with the hint on.
  static constexpr double kHintSeconds = 2;

  rules::Pattern pattern = rules::Pattern::kFull;
  bool hint = false;        // "¡La tienes!": the cells of called cards glow
  bool autoBeans = false;   // every called card of the board gets its bean
  bool quickRound = false;  // "Ronda rápida": a deck of kQuickRoundCards

  bool operator==(const GameOptions&) const = default;
};

class GameController : public platform::Component {
 public:
  virtual void SetBoard(std::int32_t boardID) = 0;
  // Seconds between cards, from the difficulty table, before StartGame.
  virtual void SetTimeBetweenCards(float timeCards) = 0;
  virtual void StartGame() = 0;
  virtual void CheckLoteria() = 0;

  // The exit menu: leave the game, or close the menu and go on.
  virtual void ExitGame() = 0;
  virtual void HidePanel() = 0;

  // Whether this game has started, and the ids of its cards called so far, in call order.
  virtual bool started() const = 0;
  virtual const std::vector<std::int32_t>& calledCards() const = 0;

  // How the next game is played; the shell sets it before StartGame.
  GameOptions options;
};
