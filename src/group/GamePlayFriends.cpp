#include "group/GamePlayFriends.h"

#include <algorithm>
#include <string>

#include "group/Lobby.h"
#include "group/SavedGames.h"
#include "net/Discovery.h"
#include "platform/engine.h"
#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/language.h"
#include "platform/log.h"
#include "room/PlayerSeat.h"
#include "rules/CallSchedule.h"
#include "rules/Deck.h"
#include "rules/Pattern.h"
#include "shell/GameManager.h"
#include "shell/Verses.h"

using platform::At;
using platform::Deref;
using platform::WaitSeconds;

namespace {

Discovery& Network() { return Deref(Discovery::instance, "Discovery.instance"); }

// The host's caller: the countdown in one step, then a card every call interval in one wait.
constexpr rules::CallSchedule::Shape kHostCaller{.countdownSteps = 1, .putsAway = false,
                                                 .waitsAfterTheDeck = false};

}  // namespace

// ---- The game --------------------------------------------------------------------------------

void GamePlayFriends::SetBoard(std::int32_t boardID) {
  boardDealt = boardID;
  // The board by its id, so that every phone shows exactly the board the host dealt it.
  const Board& b =
      Deref(At(Shell().sortedBoards, boardID, "sortedBoards").get(), "board record");
  backgroundBoard->SetSprite(b.boardBackground);
  board->SetSprite(b.boardSprite);
  boardCards = b.ids;
  platform::log::Line(std::to_string(Deref(b.ids.get(), "board ids").size()));
  boardTitle->SetMessage(kBoardTitle, {std::to_string(b.id + 1)});
}

void GamePlayFriends::StartGame() {
  // No countdown and no caller here: the host's caller started with the deal, and every phone
  // shows the cards as their messages arrive.
  if (isHost) loseButton->SetInteractable(false);
  ClearBeanPlaces();
  calls.clear();
  longestCardList.clear();
  missingCards.clear();
  shownVerdict = Verdict::kNone;
  watching = false;
  callingOver = false;
  claimTooEarlyPanel->SetActive(false);
  rematchBar->SetActive(false);
  lastHeardInGame = time().time();
  gameStarted = true;
  // The room's pattern, large over the board until the first card comes.
  ShowPatternBanner(true);
}

void GamePlayFriends::SingCard(std::size_t alreadyCalled) {
  // The host calls its deck on the solo caller's pace, but puts no card away itself (every
  // phone's display does) and waits for nothing once the deck is spent. Its pace is the room's
  // from the deal on: the host's own start, which sets it too, may come back after a card.
  if (const auto row = Shell().DifficultyRowOf(Network().difficulty)) timeBetweenCards = row->time;
  schedule_ = rules::CallSchedule(kHostCaller, timeBetweenCards);
  schedule_.Begin(time().time(), DeckLength());
  // A host that started again takes its round up after the cards it had called: the next is due.
  if (alreadyCalled > 0) schedule_.TakeUpAfter(time().time(), alreadyCalled);
  StartCoroutine(SingSequence(), "SingSequence");
}

platform::Routine GamePlayFriends::SingSequence() {
  // 1. The first card goes out 3 s after the deal.
  if (schedule_.step() == rules::CallStep::kCountdown) co_await WaitSeconds(StepDone());

  // 2-9. Call the next card of the host's deck, every call interval, until the deck is spent:
  // every id called so far goes out, the new one last.
  while (schedule_.step() == rules::CallStep::kCall) {
    const Card& next =
        Deref(At(Shell().cards, schedule_.called(), "cards").get(), "card record");
    hostCalls.push_back(next.id);
    // A phone that missed the deck's last card would wait for the end of the game forever.
    const bool last = schedule_.called() + 1 == schedule_.cards();
    Network().SendCard2Clients(hostCalls, last ? Discovery::kRepeats : 1);
    KeepRoom();
    // The caller sounds each card for the table; the host's own display is silent.
    sfx->PlayOneShot(engine().Spoken(next.cardSound));
    co_await WaitSeconds(StepDone());
  }
  StepDone();  // calling is over
  callingOver = true;
  ShowEndChoices();
  // A quick round over with no claim: nobody won, and every phone hears so (an older phone,
  // which would wait for the whole deck, too).
  if (options.quickRound) Network().EndWithoutAWinner();
  ForgetRoom();
}

void GamePlayFriends::ShowCard(const ToFrom& cardMessage) {
  lastHeardInGame = time().time();
  // A phone dealt no board only watches: the cards change nothing on it.
  if (!gameStarted) {
    lobby->GameStartedWithoutMe();
    return;
  }
  StartCoroutine(ShowCardSequence(cardMessage.calls()), "ShowCardSequence");
}

platform::Routine GamePlayFriends::ShowCardSequence(std::vector<std::int32_t> callList) {
  // Only a list the room can have sent counts: every id a card of the catalogue, none twice, no
  // longer than the deck, and one that continues what was called before (or a copy of part of it).
  const std::vector<CardRef>& catalogue = Shell().sortedCards;
  // (A quick round's list is no longer than its 30 cards.)
  const room::CallList kind =
      callList.size() > DeckLength()
          ? room::CallList::kImpossible
          : room::JudgeCallList(callList, longestCardList,
                                std::min(catalogue.size(), Shell().cards.size()));
  if (kind == room::CallList::kImpossible) {
    platform::log::Line("Card message with a list no caller sends (" +
                        std::to_string(callList.size()) + " ids): nothing shown");
    co_return;
  }

  // 1-3. Every card of the list this phone has not recorded yet is recorded, in call order, so
  // a lost message costs nothing: the next one carries its card. Only a list longer than any
  // before it shows its newest card: a copy, or one overtaken on the way, shows nothing again.
  if (kind == room::CallList::kCopy) co_return;
  for (std::int32_t id : callList) {
    if (!WasCalled(id)) calls.push_back(id);
  }
  longestCardList = callList;
  ShowPatternBanner(false);
  const Card& newest = Deref(catalogue[static_cast<std::size_t>(callList.back())].get(),
                             "card record");
  card->SetSprite(newest.cardSprite);

  // 4. The card is sounded by the host's caller, not here: one clip a call.

  // 5-7. The card panel's animation, on the solo caller's pace (rules/CallSchedule.h).
  cardPanel->SetActive(true);
  animCard->SetTrigger("ShowCard");
  co_await WaitSeconds(rules::CallSchedule::ShownSeconds(timeBetweenCards));
  animCard->SetTrigger("HideCard");
  co_await WaitSeconds(kPutAwaySeconds);
  cardPanel->SetActive(false);

  // 8-9. After the deck's last card the game is lost, unless a stop or a claim came first, once
  // the solo game's wait after the deck is over.
  if (callList.size() != DeckLength()) co_return;
  loseButton->SetInteractable(true);
  co_await WaitSeconds(timeBetweenCards);
  if (shownVerdict == Verdict::kNone || watching) ShowLosePanel();
}

void GamePlayFriends::CheckLoteria() {
  // The same test as solo play, but the claim stops nothing: the host may have to keep calling
  // for the others, and the card displays under way go on. A phone that shows its verdict
  // already makes no second claim.
  if (shownVerdict != Verdict::kNone) {
    platform::log::Line("The game is over on this phone: no second claim");
    return;
  }
  if (!BoardIsCalled()) {
    // The claim is lost, as the rules say, and this phone is out of the game; it shows what its
    // board still lacks, and the room (one of ours) tells the others.
    ShowTooEarly(rules::JudgeBoard(Deref(boardCards.get(), "board ids"), calls, options.pattern).missing);
    platform::Guard("early claim report",
                    [&] { Network().SendEarlyClaim(isHost ? std::string() : lobby->selectedServerIP()); });
    return;
  }
  shownVerdict = Verdict::kWin;
  winPanel->SetActive(true);
  // A report that cannot go out does not take this phone's own win away.
  platform::Guard("win report", [&] { Network().SendWon2ServerMsg(lobby->selectedServerIP()); });
  const int pick = engine().random().Range(0, static_cast<int>(winAudios.size()));
  sfx->PlayOneShot(engine().Spoken(At(winAudios, pick, "winAudios")));
  Shell().currentState = GameState::ENDGAME;
  ShowEndChoices();
}

void GamePlayFriends::StopSingCards() {
  if (!isHost) return;
  StopAllCoroutines();
  ForgetRoom();
  callingOver = true;
  loseButton->SetInteractable(true);
  // A player's win: the host's own stop is on its way, but the host, which took the win,
  // shows its loss now rather than count on that datagram.
  if (shownVerdict == Verdict::kNone || watching) ShowLosePanel(true);
  ShowEndChoices();
}

void GamePlayFriends::ClaimTooEarly(const std::vector<std::int32_t>& missing) {
  if (!gameStarted || shownVerdict == Verdict::kLose) return;
  platform::log::Line("The room says this claim came too early: " +
                      std::to_string(missing.size()) + " cards not called");
  if (watching) return;  // a copy of the room's word: the panel shows already
  if (shownVerdict == Verdict::kWin) winPanel->SetActive(false);
  ShowTooEarly(missing);
}

void GamePlayFriends::ShowTooEarly(const std::vector<std::int32_t>& missing) {
  missingCards = missing;
  shownVerdict = Verdict::kLose;
  watching = true;
  // Out of this game: no bean or claim any more, but the calls keep showing.
  loteriaButton->gameObject()->SetActive(false);
  for (std::size_t i = 0; i < beansToggles.size(); ++i) beansToggles[i]->SetInteractable(false);
  std::vector<std::string> names;
  constexpr std::size_t kNamed = 4;
  for (std::size_t i = 0; i < missing.size() && i < kNamed; ++i) {
    names.push_back(verses ? verses->NameOf(missing[i]) : std::to_string(missing[i] + 1));
  }
  std::string list = names.empty() ? std::string() : names.front();
  for (std::size_t i = 1; i < names.size(); ++i) list += ", " + names[i];
  if (missing.size() > kNamed) {
    list = engine().Tr(N_("%s y %s más"));
    const std::string head = names.front() + (names.size() > 1 ? ", " + names[1] : "") +
                             (names.size() > 2 ? ", " + names[2] : "") +
                             (names.size() > 3 ? ", " + names[3] : "");
    list = platform::Fill(list, {head, std::to_string(missing.size() - kNamed)});
  }
  if (missing.size() == 1) {
    missingCardsText->SetMessage(N_("Te falta 1: %s"), {list});
  } else {
    missingCardsText->SetMessage(N_("Te faltan %s: %s"), {std::to_string(missing.size()), list});
  }
  claimTooEarlyPanel->SetActive(true);
  Shell().currentState = GameState::ENDGAME;
}

bool GamePlayFriends::AsksBeforeLeaving() const {
  return isHost && gameStarted && !callingOver && Network().clients.size() > 1;
}

void GamePlayFriends::KeepWatching() { claimTooEarlyPanel->SetActive(false); }

void GamePlayFriends::SomeoneClaimedEarly(const std::string& name) {
  if (!gameStarted || name.empty()) return;
  if (name == noticeName && earlyClaimNotice->gameObject()->activeSelf()) return;  // a copy
  noticeName = name;
  earlyClaimNotice->SetMessage(N_("%s cantó antes de tiempo"), {name});
  earlyClaimNotice->gameObject()->SetActive(true);
  scene().routines().StopAll(&notice_);
  scene().routines().Start(&notice_, HideNoticeLater(), "HideEarlyClaimNotice");
}

platform::Routine GamePlayFriends::HideNoticeLater() {
  co_await WaitSeconds(kNoticeSeconds);
  earlyClaimNotice->gameObject()->SetActive(false);
}

void GamePlayFriends::EndRound() {
  StopAllCoroutines();
  scene().routines().StopAll(&notice_);
  ForgetRoom();
  gameStarted = false;
  isHost = false;
  shownVerdict = Verdict::kNone;
  watching = false;
  callingOver = false;
  hostCalls.clear();
  calls.clear();
  longestCardList.clear();
  missingCards.clear();
  for (platform::GameObject* panel : {&*winPanel, &*losePanel, &*claimTooEarlyPanel, &*rematchBar,
                                      &*endForAllPanel,
                                      &*exitPanel, cardPanel.get(), earlyClaimNotice->gameObject()}) {
    if (panel != nullptr) panel->SetActive(false);
  }
  for (std::size_t i = 0; i < beansToggles.size(); ++i) beansToggles[i]->SetInteractable(true);
  keptSeat.reset();
  saved::Forget(engine().prefs(), saved::kSeatKey);
}

void GamePlayFriends::ShowEndChoices() {
  // Only a room of ours plays another game: its host, or a player whose room named itself.
  const Discovery& network = Network();
  const bool ours = isHost || !network.seat().roomId.empty();
  const bool ended = shownVerdict != Verdict::kNone && !watching;
  if (!ours || !ended || !lobby || lobby->ShowsRoomClosed()) {
    rematchBar->SetActive(false);
    return;
  }
  // The panels' own buttons leave the room (Salir), beside the other game's choice.
  for (platform::Button* leave : {&*loseButton, &*winRestartButton}) {
    constexpr platform::Rect kBeside{470, 410, 330, 140};
    leave->gameObject()->rect = kBeside;
    if (auto* label = scene().FindComponent<platform::Text>(leave->gameObject()->name() + ".label")) {
      label->gameObject()->rect = platform::Rect{0, 0, kBeside.w, kBeside.h};
      label->SetMessage(N_("Salir"));
    }
  }
  rematchButton->gameObject()->SetActive(isHost);
  rematchWaitText->gameObject()->SetActive(!isHost);
  if (isHost) {
    rematchButton->SetInteractable(callingOver);
  } else {
    const std::string host = network.RoomHostName();
    rematchWaitText->SetMessage(host.empty() ? N_("Esperando otra partida")
                                             : N_("Esperando a que %s empiece otra"),
                                {host});
  }
  rematchBar->SetActive(true);
}

void GamePlayFriends::YouLose() {
  if (!gameStarted) {
    platform::log::Line("Game stop for a game this phone was not dealt into: nothing changes");
    return;
  }
  // The room's stop: another player won. It replaces a win shown here (that player's report
  // reached the host first); a copy of it changes nothing. A phone that claimed too early and
  // watched on sees who won.
  if (shownVerdict == Verdict::kLose && !watching) return;
  if (shownVerdict == Verdict::kWin) winPanel->SetActive(false);
  ShowLosePanel(true);
}

bool GamePlayFriends::PlayingForARoom() const {
  return gameStarted && !isHost && shownVerdict == Verdict::kNone;
}

void GamePlayFriends::WatchRoomInGame() {
  if (!PlayingForARoom() || lobby->ShowsRoomClosed()) return;
  // Three call intervals with no message, counted from when the next card was due: two lost
  // cards in a row are no closed room.
  const double interval = CallInterval(timeBetweenCards);
  if (time().time() - lastHeardInGame >= interval + 3 * interval) {
    platform::log::Line("Nothing from the room for three calls: the room is closed");
    lobby->ShowRoomClosed();
  }
}

// When WatchRoomInGame would find the room silent for three calls (a loop that sleeps between
// frames wakes for it).
std::int64_t GamePlayFriends::RoomInGameDeadlineMicros() const {
  if (!PlayingForARoom() || lobby->ShowsRoomClosed()) return platform::Clock::kNever;
  const double interval = CallInterval(timeBetweenCards);
  return platform::Clock::ToMicros(lastHeardInGame + interval + 3 * interval);
}

void GamePlayFriends::ShowLosePanel(bool won) {
  shownVerdict = Verdict::kLose;
  watching = false;
  claimTooEarlyPanel->SetActive(false);
  winnerNameText->gameObject()->SetActive(false);
  winningBoard->gameObject()->SetActive(false);
  if (won) ShowWinner();
  loseText->SetActive(!winnerNameText->gameObject()->activeSelf());
  losePanel->SetActive(true);
  Shell().currentState = GameState::ENDGAME;
  ShowEndChoices();
}

void GamePlayFriends::ShowWinner() {
  const Discovery::Winner w = Network().LastWinner();
  // A quick round's host is one of ours, whose stops name their winner: one that names nobody
  // ends the round with no winner.
  if (options.quickRound && !w.named) return;
  if (!w.name.empty()) {
    if (w.after > 0) {
      winnerNameText->SetMessage(N_("¡Lotería! Ganó %s en %s cartas"),
                                 {w.name, std::to_string(w.after)});
    } else {
      winnerNameText->SetMessage(N_("¡Lotería! Ganó %s"), {w.name});
    }
    winnerNameText->gameObject()->SetActive(true);
  }
  const std::vector<BoardRef>& boards = Shell().sortedBoards;
  if (w.board < 0 || static_cast<std::size_t>(w.board) >= boards.size() || !boards[w.board]) {
    return;
  }
  const Board& won = *boards[static_cast<std::size_t>(w.board)];
  const std::vector<std::int32_t>& ids = Deref(won.ids.get(), "board ids");
  // The cards called by the win: the host's own calls, or the longest list this phone took.
  const std::vector<std::int32_t>& called = isHost ? hostCalls : longestCardList;
  const std::size_t by =
      w.after > 0 ? std::min(called.size(), static_cast<std::size_t>(w.after)) : called.size();
  winningBoard->SetSprite(won.boardSprite);
  for (std::size_t i = 0; i < winningBoardBeans.size(); ++i) {
    const bool marked = i < ids.size() && std::find(called.begin(), called.begin() + by, ids[i]) !=
                                              called.begin() + by;
    winningBoardBeans[i]->gameObject()->SetActive(marked);
  }
  winningBoard->gameObject()->SetActive(true);
}

// ---- A game kept past a phone that died ------------------------------------------------------

void GamePlayFriends::Update() {
  GamePlayAlone::Update();
  KeepSeat();
}

std::optional<room::SavedSeat> GamePlayFriends::SeatNow() const {
  if (!gameStarted || shownVerdict != Verdict::kNone || !lobby || lobby->ShowsRoomClosed()) {
    return std::nullopt;
  }
  const Discovery& network = Network();
  room::SavedSeat seat;
  if (isHost) {
    const room::HostRoom::Seat* own = network.hostedRoom().SeatOf(network.LocalIP());
    if (own == nullptr) return std::nullopt;
    seat.host = network.LocalIP();
    seat.roomId = network.hostedRoom().id();
    seat.token = own->token;
  } else {
    seat.host = network.seat().room;
    seat.roomId = network.seat().roomId;
    seat.token = network.seat().token;
  }
  // A seat with no token (a room of an older host) cannot be taken back: nothing to keep.
  if (seat.token.empty() || seat.host.empty()) return std::nullopt;
  seat.board = boardDealt;
  for (std::size_t i = 0; i < beansToggles.size() && i < room::kBeanPlaces; ++i) {
    seat.beans[i] = beansToggles[i]->isOn();
  }
  seat.calls = longestCardList;
  return seat;
}

void GamePlayFriends::KeepSeat() {
  // A room gone silent may be there again: the seat stays kept as it was last.
  if (lobby && lobby->RoomMayComeBack()) return;
  std::optional<room::SavedSeat> now = SeatNow();
  if (now == keptSeat) return;
  platform::PrefStore& prefs = engine().prefs();
  if (now) {
    prefs.SetString(saved::kSeatKey, room::WriteSeat(*now));
  } else {
    saved::Forget(prefs, saved::kSeatKey);
  }
  keptSeat = std::move(now);
}

void GamePlayFriends::RestoreSeat(const room::SavedSeat& seat) {
  if (!gameStarted || seat.board != boardDealt) {
    platform::log::Line("The kept seat is for another board: its beans and calls stay behind");
    return;
  }
  for (std::size_t i = 0; i < beansToggles.size() && i < room::kBeanPlaces; ++i) {
    beansToggles[i]->SetIsOn(seat.beans[i]);
  }
  // The calls as this phone had taken them; the room's own list, on its way, continues them.
  longestCardList = seat.calls;
  calls = seat.calls;
  // The preferences hold this seat: once the game ends here, it is forgotten.
  keptSeat = seat;
  platform::log::Line("Seat taken back: " + std::to_string(seat.beans.count()) + " beans, " +
                      std::to_string(seat.calls.size()) + " calls");
}

void GamePlayFriends::ResumeCalling(const std::vector<std::int32_t>& called,
                                    const std::optional<room::SavedSeat>& own) {
  isHost = true;
  if (own) RestoreSeat(*own);
  hostCalls = called;
  longestCardList = called;
  calls = called;
  KeepRoom();
  // The next call goes out at once: the players have waited long enough.
  SingCard(called.size());
}

void GamePlayFriends::KeepRoom() {
  const Discovery& network = Network();
  if (!isHost || !network.GameInProgress()) return;
  room::SavedRoom kept;
  kept.host = network.LocalIP();
  kept.name = network.serverName;
  kept.level = network.difficulty;
  for (const CardRef& c : Shell().cards) kept.deck.push_back(Deref(c.get(), "card record").id);
  kept.room = network.hostedRoom();
  engine().prefs().SetString(saved::kRoomKey, room::WriteRoom(kept));
}

void GamePlayFriends::ForgetRoom() { saved::Forget(engine().prefs(), saved::kRoomKey); }
