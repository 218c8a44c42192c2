/*
 * Keeps the text around the board in step with the game in play. Each frame the game screen is
 * active, Update() asks the shell which controller is in play, passes its call count and whether
 * it is the group game to the two Show helpers, then settles the hint and the pause text itself.
 * The last values shown are kept in members, so widgets are written only when something changed.
 */
#include "group/GameScreenInfo.h"

#include "group/GamePlayFriends.h"
#include "group/Lobby.h"
#include "platform/engine.h"
#include "platform/fault.h"
#include "shell/GameManager.h"

std::string NamesAsSaid(const std::vector<std::string>& names, const std::string& and_) {
  if (names.empty()) return "";
  std::string head = names.front();
  for (std::size_t i = 1; i + 1 < names.size(); ++i) head += ", " + names[i];
  if (names.size() == 1) return head;
  // The translated "%s y %s", filled with the list's head and its last name.
  std::string out = and_;
  // With Ana, Beto and Cata, head is "Ana, Beto"; filling "%s y %s" gives "Ana, Beto y %s", then
  // "Ana, Beto y Cata".
  const std::size_t first = out.find("%s");
  if (first == std::string::npos) return head + ", " + names.back();
  out.replace(first, 2, head);
  // The search starts past the inserted head, so a "%s" inside a player's name is not taken for
  // the second slot.
  const std::size_t second = out.find("%s", first + head.size());
  if (second == std::string::npos) return out + " " + names.back();
  out.replace(second, 2, names.back());
  return out;
}

void GameScreenInfo::Update() {
  if (!gameplayUI->activeInHierarchy()) return;
  const GameManager& shell = platform::Deref(GameManager::instance, "GameManager.instance");
  const GameController& game = shell.InPlay();
  const bool group = &game == static_cast<const GameController*>(&*friends);
  const std::size_t called = game.calledCards().size();
  ShowCount(called, shell.sortedCards.size());
  ShowPlayers(group);

  // The hint goes with the first bean put down in a game and stays gone.
  bool anyBean = false;
  for (std::size_t i = 0; i < beansToggles.size(); ++i) anyBean = anyBean || beansToggles[i]->isOn();
  // Must run before started_ is overwritten: only the change from not started to started brings
  // the hint back.
  if (game.started() && !started_) hintGone_ = false;
  started_ = game.started();
  hintGone_ = hintGone_ || anyBean;
  // Equal values mean the hint's visibility is the opposite of what it should be.
  if (loteriaHint->activeSelf() == hintGone_) loteriaHint->SetActive(!hintGone_);

  // The empty check gets the text written the first time in a solo game, which groupShown_'s
  // initial false already matches.
  if (group != groupShown_ || exitText->text().empty()) {
    groupShown_ = group;
    exitText->SetMessage(group ? N_("La partida sigue.\n¿Sigues jugando?")
                               : N_("El gritón espera.\n¿Sigues jugando?"));
  }
}

void GameScreenInfo::ShowCount(std::size_t called, std::size_t deck) {
  // countShown_ starts at the largest size_t, so a first count of 0 is still written.
  if (called == countShown_) return;
  countShown_ = called;
  calledCountText->SetMessage(N_("%s de %s"), {std::to_string(called), std::to_string(deck)});
}

void GameScreenInfo::ShowPlayers(bool group) {
  std::vector<std::string> names;
  if (group) names = lobby->TableNames();
  // Another phone's claim too early is told in the line's place while it shows.
  const bool notice = group && friends->earlyClaimNotice->gameObject()->activeSelf();
  // Without playersKnown_, an empty first list would equal the initial playersShown_ and the line
  // would never be hidden.
  if (names == playersShown_ && playersKnown_ && notice == noticeShown_) return;
  playersKnown_ = true;
  playersShown_ = names;
  noticeShown_ = notice;
  tablePlayersText->gameObject()->SetActive(!names.empty() && !notice);
  if (names.empty()) return;
  tablePlayersText->SetMessage(N_("En la mesa: %s"),
                               {NamesAsSaid(names, engine().Tr(N_("%s y %s")))});
}
