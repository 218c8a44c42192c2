#pragma once
// Whole group games at a table where phones die mid-game and start again with their
// preferences: a player, on its old address or a new one, finds its room on the room list and
// presses Volver; a host presses "Seguir la partida". Every game must still end right, and every
// phone that came back must sit at its seat again with its board and its beans.
#include <algorithm>
#include <bitset>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "table_support.h"

namespace testing_support {

// How the restarts of a table went.
struct RestartTally {
  int restarted = 0;  // phones killed mid-game and started again
  int cameBack = 0;   // of them, back at their seat with their board and beans
  int wrongSeat = 0;  // back in the game, but with another board or other beans: a fault
  int neverBack = 0;  // never back in the game: a fault
  int missed = 0;     // phones whose game had ended before their call came: not killed
};

namespace table {

// One phone of a table killed at a call of the host's and started again after a while.
class Restart {
 public:
  Restart(std::size_t seat, std::size_t atCall, double downFor, std::string address,
          std::uint64_t seed)
      : seat_(seat), atCall_(atCall), downFor_(downFor), address_(std::move(address)), seed_(seed) {}

  void AfterFrame(Lan& lan, TableGame& game, double now) {
    switch (stage_) {
      case Stage::kPlaying: return CoverBeans(game);
      case Stage::kBeans: return Kill(lan, game, now);
      case Stage::kDown: return StartAgain(lan, game, now);
      case Stage::kStarting: return PressPlay(game);
      case Stage::kPlayMode: return ChooseMode(game, now);
      case Stage::kFinding: return PressVolver(game, now);
      case Stage::kResuming: return Seated(game, now);
      default: return;
    }
  }

  void AddTo(RestartTally& tally) const {
    if (stage_ == Stage::kMissed) ++tally.missed;
    if (stage_ == Stage::kPlaying || stage_ == Stage::kMissed) return;
    ++tally.restarted;
    if (stage_ == Stage::kBack) ++tally.cameBack;
    if (stage_ == Stage::kWrongSeat) ++tally.wrongSeat;
    if (stage_ != Stage::kBack && stage_ != Stage::kWrongSeat) ++tally.neverBack;
  }

 private:
  enum class Stage { kPlaying, kBeans, kDown, kStarting, kPlayMode, kFinding, kResuming, kBack, kWrongSeat, kLost, kMissed };
  static constexpr double kFindSeconds = 20;  // four scans of the room list
  static constexpr double kResumeSeconds = 10;

  bool Host() const { return seat_ == 0; }

  // At its call, the player covers what it saw called on its board.
  void CoverBeans(TableGame& game) {
    if (game.Away(0) || game.At(0).friends().calledByHost().size() < atCall_) return;
    Phone& p = game.At(seat_);
    if (!Playing(p) || HasVerdict(p) || ShowsClosedRoom(p)) {
      stage_ = Stage::kMissed;
      return;
    }
    GamePlayFriends& g = p.friends();
    const CardIds& board = GamePlayFriendsPeer::boardCards(g);
    const std::vector<std::int32_t>& called = g.calledCards();
    for (std::size_t i = 0; i < board.size() && i < g.beansToggles.size(); ++i) {
      if (std::find(called.begin(), called.end(), board[i]) != called.end()) {
        g.beansToggles[i]->SetIsOn(true);
      }
    }
    stage_ = Stage::kBeans;
  }

  // A frame later (the seat kept with its beans), the phone dies.
  void Kill(Lan& lan, TableGame& game, double now) {
    Phone& p = game.At(seat_);
    if (HasVerdict(p) || ShowsClosedRoom(p)) {
      stage_ = Stage::kMissed;  // it ended in that frame: nothing kept to come back to
      return;
    }
    title_ = p.friends().boardTitle->text();
    beans_ = Beans(p);
    oldIP_ = p.ip;
    lan.Remove(p);
    game.Replace(seat_, nullptr);
    game.SetAway(seat_, true);
    game.AddTime(downFor_ + kFindSeconds + kResumeSeconds);
    since_ = now;
    stage_ = Stage::kDown;
  }

  // Started again, its name in its preferences, on the main menu.
  void StartAgain(Lan& lan, TableGame& game, double now) {
    if (now - since_ < downFor_) return;
    Phone& p = lan.Add(address_, seed_, lan.PrefsOf(oldIP_));
    for (GameManager::DifficultyRow& row : p.gm().difficultyTable) row.time = kT;
    game.Replace(seat_, &p);
    since_ = now;
    stage_ = Stage::kStarting;
  }

  // Its first frame run, the main menu takes Jugar.
  void PressPlay(TableGame& game) {
    if (!Press(game.At(seat_), "playButton")) return Lost(game);
    stage_ = Stage::kPlayMode;
  }

  // A player goes to the room list; a host's play-mode screen offers its room.
  void ChooseMode(TableGame& game, double now) {
    Phone& p = game.At(seat_);
    since_ = now;
    if (!Press(p, Host() ? "resumeRoomButton" : "friendsButton")) return Lost(game);
    stage_ = Host() ? Stage::kResuming : Stage::kFinding;
  }

  void PressVolver(TableGame& game, double now) {
    Phone& p = game.At(seat_);
    Lobby& rooms = p.lobby();
    const std::vector<std::string>& rows = rooms.RoomsShown();
    const auto row = game.Away(0) ? rows.end() : std::find(rows.begin(), rows.end(), game.At(0).ip);
    if (row != rows.end()) {
      if (Press(p, "roomRejoinButton[" + std::to_string(row - rows.begin()) + "]")) {
        since_ = now;
        stage_ = Stage::kResuming;
        return;
      }
    }
    if (now - since_ >= kFindSeconds) Lost(game);
  }

  // Back in the game (or told at once that it was won meanwhile): its board and beans again.
  void Seated(TableGame& game, double now) {
    Phone& p = game.At(seat_);
    if (p.friends().started() && (Playing(p) || HasVerdict(p))) {
      const bool same = p.friends().boardTitle->text() == title_ && Beans(p) == beans_;
      stage_ = same ? Stage::kBack : Stage::kWrongSeat;
      game.SetAway(seat_, false);
      return;
    }
    if (now - since_ >= kResumeSeconds) Lost(game);
  }

  // A press as a player makes it, on a shown button that takes it; false when it is not there.
  static bool Press(Phone& p, const std::string& name) {
    platform::Button* b = p.engine().scene().FindComponent<platform::Button>(name);
    if (b == nullptr || !b->gameObject()->activeInHierarchy() || !b->interactable()) return false;
    Lan::Use(p);
    b->Click();
    return true;
  }

  void Lost(TableGame& game) {
    stage_ = Stage::kLost;
    game.SetAway(seat_, false);  // it counts as the phone it is now
  }

  static std::bitset<16> Beans(Phone& p) {
    std::bitset<16> on;
    const GamePlayFriends& g = p.friends();
    for (std::size_t i = 0; i < g.beansToggles.size() && i < on.size(); ++i) on[i] = g.beansToggles[i]->isOn();
    return on;
  }

  std::size_t seat_;
  std::size_t atCall_;
  double downFor_;
  std::string address_;
  std::uint64_t seed_;
  Stage stage_ = Stage::kPlaying;
  double since_ = 0;
  std::string oldIP_;
  std::string title_;
  std::bitset<16> beans_;
};

}  // namespace table

// Plays `games` games at a table of `size` phones at `loss`: in each, one player in four (at
// least one; never the host) dies at a random call and starts again, alternately on its own
// address and on a new one; or, with `host`, the host does. `seed` sets everything.
inline TableTally PlayRestartTable(int size, int games, double loss, bool host, std::uint64_t seed,
                                   RestartTally& restarts) {
  using namespace table;
  TableTally tally;
  std::mt19937_64 random(seed);
  auto uniform = [&](double from, double to) {
    return std::uniform_real_distribution<double>(from, to)(random);
  };
  int restartCount = 0;
  for (int game = 0; game < games; ++game) {
    Lan lan;
    lan.frame = kFrame;
    std::vector<Phone*> phones = AddPhones(lan, 2, size, random);
    for (std::size_t k = 0; k < phones.size(); ++k) {
      GameManager& shell = phones[k]->gm();
      shell.nameInputField->SetText("Jugador " + std::to_string(k + 1));
      shell.UpdatePlayerName();  // kept for the phone started again
    }
    if (!FillLobby(lan, phones)) {
      ++tally.games;
      ++tally.lobbyFailed;
      continue;
    }
    lan.network->drop = [&](const platform::MemoryNetwork::Datagram&) { return uniform(0, 1) < loss; };

    // Who dies, at which call (the first boards fill near the deck's end), for how long: a
    // host for less than its players' patience with a silent room.
    std::vector<std::size_t> seats;
    if (host) {
      seats.push_back(0);
    } else {
      std::vector<std::size_t> players(static_cast<std::size_t>(size) - 1);
      std::iota(players.begin(), players.end(), std::size_t{1});
      std::shuffle(players.begin(), players.end(), random);
      players.resize(std::max<std::size_t>(1, static_cast<std::size_t>(size) / 4));
      seats = players;
    }
    std::vector<Restart> dying;
    for (std::size_t seat : seats) {
      const auto atCall = static_cast<std::size_t>(uniform(2, 40));
      const double downFor = host ? uniform(0.5, 4) : uniform(0.5, 6);
      const bool sameAddress = host || restartCount++ % 2 == 0;
      const std::string address = sameAddress ? phones[seat]->ip : PhoneAddress(100 + static_cast<int>(seat));
      dying.emplace_back(seat, atCall, downFor, address, random());
    }

    TableGame table(phones, random);
    table.Deal(0);
    for (double now = 0; !table.Done(now); now += kFrame) {
      lan.Step();
      table.AfterFrame(now);
      for (Restart& r : dying) r.AfterFrame(lan, table, now);
    }
    table.AddTo(tally);
    for (const Restart& r : dying) r.AddTo(restarts);
  }
  return tally;
}

}  // namespace testing_support
