#pragma once
// Whole group games at a table of phones on the in-memory network, one simulated clock for all,
// with lost and overtaking datagrams: the players claim as players do, a while after their
// board is full (some never look), and the tally says how each game ended on every phone.
// The CI tests play a few games of each table; bench/table_bench plays the full 200.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "group/GamePlayFriends.h"
#include "group/Lobby.h"
#include "net_support.h"
#include "platform/osc.h"
#include "rules/Judge.h"
#include "rules/Pattern.h"
#include "shell/GameManager.h"

struct LobbyPeer {
  static const std::vector<ToFrom>& localReadyList(const Lobby& l) { return l.localReadyList; }
  static const std::vector<std::string>& playersIP(const Lobby& l) { return l.playersIP; }
};

struct GamePlayFriendsPeer {
  static const CardIds& boardCards(const GamePlayFriends& g) { return *g.boardCards; }
  // What an older phone does with a copy: it shows the card again as if it were new.
  static void TakeNextCardAsNew(GamePlayFriends& g) { g.longestCardList.clear(); }
};

namespace testing_support {

// What the network does to the game's datagrams once the host deals (the lobby fills first,
// with nothing lost).
struct TableNetwork {
  double loss = 0;       // the share of datagrams lost
  bool reorder = false;  // each datagram held 0 to 150 ms, so later ones overtake
};

// How the games of one table ended.
struct TableTally {
  int games = 0;
  int lobbyFailed = 0;        // games whose lobby never filled (none expected)
  int noWinner = 0;           // games that ended with no phone showing a win
  int oneWinner = 0;
  int moreWinners = 0;        // games with two or more phones showing a win: a fault
  int phonesStuck = 0;        // phones in GAMEPLAY with no verdict after the host's last card
  int phonesUnended = 0;      // phones in GAMEPLAY with neither a verdict nor the closed panel
  int closedPanels = 0;       // phones that ended on the closed-room panel
  int phonesStartLost = 0;    // phones that never left their wait room (every start copy lost)
  int wrongPattern = 0;       // phones dealt into a game that played another pattern than its host
};

// A phone of the table that behaves as an older phone would: the test drops the addresses our
// phones added before they reach it, and hands it every copy of a message as new.
struct OlderPhone {
  int seat = -1;  // -1: none
};

namespace table {

inline constexpr float kT = 0.5f;
inline constexpr double kFrame = 1.0 / 20;  // coarse frames: many games, same rules

inline bool ShowsWin(Phone& p) { return p.friends().verdict() == GamePlayFriends::Verdict::kWin; }
inline bool HasVerdict(Phone& p) {
  return p.friends().verdict() != GamePlayFriends::Verdict::kNone;
}
inline bool ShowsClosedRoom(Phone& p) {
  const platform::GameObject* panel = p.engine().scene().Find("roomClosedPanel");
  return panel != nullptr && panel->activeInHierarchy();
}
inline bool Playing(Phone& p) { return p.gm().currentState == GameState::GAMEPLAY; }

// Whether the player, looking at the board and the cards called, sees the pattern of its game
// covered (the full board but in a game of another pattern).
inline bool BoardFull(Phone& p) {
  GamePlayFriends& g = p.friends();
  return g.started() &&
         rules::Wins(GamePlayFriendsPeer::boardCards(g), g.calledCards(), g.options.pattern);
}

// The datagram's OSC address, or "" when it is not one message.
inline std::string AddressOf(const platform::MemoryNetwork::Datagram& d) {
  std::vector<platform::osc::Message> m;
  if (!platform::osc::Decode(d.bytes.data(), d.bytes.size(), m) || m.size() != 1) return "";
  return m.front().address;
}

// The ten addresses an older phone binds; it never hears the ones our phones added.
inline bool OlderPhoneKnows(const std::string& address) {
  for (const char* known :
       {Discovery::IS_SERVER_QUERY, Discovery::SERVER_JOIN, Discovery::SERVER_CLIENT_IS_READY,
        Discovery::SERVER_CLIENT_WON, Discovery::CLIENT_SERVER_ON, Discovery::CLIENT_JOINED_LIST,
        Discovery::CLIENT_READY_LIST, Discovery::CLIENT_GAME_START, Discovery::CLIENT_GAME_PLAY_CARD,
        Discovery::CLIENT_GAME_STOP}) {
    if (address == known) return true;
  }
  return false;
}

// Fills the lobby: phone 0 hosts a room of `seats` (0: as many as there are phones), the others
// join it and get ready. `Table` steps the phones' frames (a Lan, or one on real sockets).
template <class Table>
bool FillLobby(Table& lan, std::vector<Phone*>& phones, std::int32_t seats = 0) {
  Phone& host = *phones[0];
  Lan::Use(host);
  host.gm().ShowWithFriendsMode();
  host.gm().ShowCreateRoom();
  host.lobby().newRoomName->SetText("Mesa");
  host.lobby().maxPlayerConfig = seats > 0 ? seats : static_cast<std::int32_t>(phones.size());
  host.lobby().CreateRoom();
  for (std::size_t k = 1; k < phones.size(); ++k) {
    Lan::Use(*phones[k]);
    phones[k]->gm().ShowWithFriendsMode();
  }
  // The room list's row of the host's room, -1 while it is not shown.
  auto row = [&](Phone& p) {
    const std::vector<std::string>& rows = p.lobby().RoomsShown();
    const auto it = std::find(rows.begin(), rows.end(), host.ip);
    return it == rows.end() ? -1 : static_cast<std::int32_t>(it - rows.begin());
  };
  auto listed = [&](Phone& p) { return row(p) >= 0; };
  if (!lan.StepUntil(
          [&] { return std::all_of(phones.begin() + 1, phones.end(), [&](Phone* p) { return listed(*p); }); },
          20)) {
    return false;
  }
  for (std::size_t k = 1; k < phones.size(); ++k) {
    Lan::Use(*phones[k]);
    phones[k]->lobby().JoinRoom(row(*phones[k]));
    lan.Step(2);
  }
  if (!lan.StepUntil([&] { return host.discovery().clients.size() == phones.size(); }, 5)) {
    return false;
  }
  for (std::size_t k = 1; k < phones.size(); ++k) {
    Lan::Use(*phones[k]);
    phones[k]->lobby().ReadyOrStartGame();
  }
  return lan.StepUntil(
      [&] { return host.discovery().clientsThatAreReady.size() == phones.size(); }, 5);
}

// The players of one room through one game from the deal on: each claims 0.2 to 2.5 s after
// its board fills, and one in four never looks. After every frame of the network, AfterFrame.
class TableGame {
 public:
  TableGame(std::vector<Phone*> phones, std::mt19937_64& random)
      : phones_(std::move(phones)),
        random_(random),
        claimAt_(phones_.size(), -1),
        away_(phones_.size(), false),
        deck_(phones_[0]->gm().cards.size()) {
    for (std::size_t k = 0; k < phones_.size(); ++k) looks_.push_back(Coin() >= 0.25);
  }

  void Deal(double now) {
    Lan::Use(*phones_[0]);
    phones_[0]->lobby().ReadyOrStartGame();
    dealtAt_ = now;
  }

  void AfterFrame(double now) {
    for (std::size_t k = 0; k < phones_.size(); ++k) {
      if (away_[k]) continue;
      Phone& p = *phones_[k];
      if (!looks_[k] || !Playing(p) || HasVerdict(p) || ShowsClosedRoom(p)) continue;
      if (claimAt_[k] < 0 && BoardFull(p)) claimAt_[k] = now + 0.2 + 2.3 * Coin();
      if (claimAt_[k] >= 0 && now >= claimAt_[k]) {
        Lan::Use(p);
        p.gm().CheckLoteriaButton();
      }
    }
    // A phone away (dead, or on its way back to its seat) has not ended its game.
    bool ended = !away_[0] && HasVerdict(*phones_[0]);
    for (std::size_t k = 0; ended && k < phones_.size(); ++k) {
      Phone& p = *phones_[k];
      ended = !away_[k] && (HasVerdict(p) || ShowsClosedRoom(p) || !p.friends().started());
    }
    if (!ended) {
      endedSince_ = -1;
    } else if (endedSince_ < 0) {
      endedSince_ = now;
    }
    if (lastCardAt_ < 0 && !away_[0] && phones_[0]->friends().calledByHost().size() == deck_) {
      lastCardAt_ = now;
    }
    // The deck's last card shows t/2 + 1.5 s and the loss comes t s later; its copies leave
    // within 0.6 s.
    if (!stuckCounted_ && lastCardAt_ >= 0 && now >= lastCardAt_ + kT * 0.5 + 1.5 + kT + 1.1) {
      stuckCounted_ = true;
      for (std::size_t k = 0; k < phones_.size(); ++k) {
        if (Unended(k)) ++stuck_;
      }
    }
  }

  // Seat k's phone died (`phone` null: it is away until its new one is back at its seat), or
  // its new one is `phone`.
  void Replace(std::size_t k, Phone* phone) {
    if (phone != nullptr) phones_[k] = phone;
    claimAt_[k] = -1;
  }
  void SetAway(std::size_t k, bool away) { away_[k] = away; }
  bool Away(std::size_t k) const { return away_[k]; }
  Phone& At(std::size_t k) const { return *phones_[k]; }
  std::size_t Size() const { return phones_.size(); }
  // Time given to a phone or a host that was away, on top of the deck's.
  void AddTime(double seconds) { extraTime_ += seconds; }

  // Every phone has shown how its game ended (or never left its wait room) for 3 s, long
  // enough for a stop on its way to replace a win; or time is up.
  bool Done(double now) const {
    const double limit =
        dealtAt_ + 3 + static_cast<double>(deck_) * GamePlayFriends::CallInterval(kT) + 30 + extraTime_;
    return now >= limit || (endedSince_ >= 0 && now - endedSince_ >= 3);
  }

  void AddTo(TableTally& tally) const {
    ++tally.games;
    int winners = 0;
    for (std::size_t k = 0; k < phones_.size(); ++k) {
      if (Unended(k)) ++tally.phonesUnended;
      if (away_[k]) continue;
      Phone& p = *phones_[k];
      if (ShowsWin(p)) ++winners;
      if (ShowsClosedRoom(p)) ++tally.closedPanels;
      if (!p.friends().started()) ++tally.phonesStartLost;
      if (p.friends().started() &&
          p.friends().options.pattern != phones_[0]->friends().options.pattern) {
        ++tally.wrongPattern;
      }
    }
    tally.phonesStuck += stuck_;
    (winners == 0 ? tally.noWinner : winners == 1 ? tally.oneWinner : tally.moreWinners) += 1;
  }

 private:
  bool Unended(std::size_t k) const {
    if (away_[k]) return true;
    Phone& p = *phones_[k];
    return Playing(p) && !HasVerdict(p) && !ShowsClosedRoom(p);
  }
  double Coin() { return std::uniform_real_distribution<double>(0, 1)(random_); }

  std::vector<Phone*> phones_;
  std::mt19937_64& random_;
  std::vector<double> claimAt_;
  std::vector<bool> looks_;
  std::vector<bool> away_;
  std::size_t deck_;
  double dealtAt_ = 0;
  double extraTime_ = 0;
  double lastCardAt_ = -1;
  double endedSince_ = -1;
  bool stuckCounted_ = false;
  int stuck_ = 0;
};

// `size` phones at 127.x.y.(first) and on, their caller at the tests' pace.
template <class Table>
std::vector<Phone*> AddPhones(Table& lan, int first, int size, std::mt19937_64& random) {
  std::vector<Phone*> phones;
  for (int k = 0; k < size; ++k) {
    Phone& p = lan.Add(PhoneAddress(first + k), random());
    for (GameManager::DifficultyRow& row : p.gm().difficultyTable) row.time = kT;
    phones.push_back(&p);
  }
  return phones;
}

}  // namespace table

// Plays `games` games at a table of `size` phones; `seed` sets the shuffles, the losses and the
// players' pace. With `patternPerGame`, game g is won on pattern g of the six in turn.
inline TableTally PlayTable(int size, int games, TableNetwork net, std::uint64_t seed,
                            OlderPhone older = {}, bool patternPerGame = false) {
  using namespace table;
  TableTally tally;
  std::mt19937_64 random(seed);
  for (int game = 0; game < games; ++game) {
    Lan lan;
    lan.frame = kFrame;
    std::vector<Phone*> phones = AddPhones(lan, 2, size, random);
    if (patternPerGame) {
      Lan::Use(*phones[0]);
      phones[0]->gm().playOptions->Choose(game % rules::kPatternCount);
    }
    if (!FillLobby(lan, phones)) {
      ++tally.games;
      ++tally.lobbyFailed;
      continue;
    }

    // From the deal on, the network loses and reorders.
    std::uniform_real_distribution<double> coin(0, 1);
    const std::string olderIP = older.seat >= 0 ? phones[static_cast<std::size_t>(older.seat)]->ip : "";
    // What reached the older phone, to tell a copy; the copies it takes as new, for after the
    // frame in which they arrive.
    std::vector<std::vector<char>> olderHad;
    std::vector<platform::MemoryNetwork::Datagram> olderCopies;
    bool handingOver = false;  // a copy put back on the wire for the older phone
    lan.network->drop = [&](const platform::MemoryNetwork::Datagram& d) {
      if (handingOver) return false;
      if (coin(random) < net.loss) return true;
      if (olderIP.empty() || d.to != olderIP) return false;
      const std::string address = AddressOf(d);
      if (!OlderPhoneKnows(address)) return true;
      if (address == Discovery::SERVER_CLIENT_WON) {
        olderCopies.push_back(d);  // an older host takes every report in full
        return true;
      }
      if (std::find(olderHad.begin(), olderHad.end(), d.bytes) == olderHad.end()) {
        olderHad.push_back(d.bytes);
        return false;
      }
      olderCopies.push_back(d);
      return true;
    };
    // An older phone runs every copy in full: a start deals its board anew, a card shows again;
    // as a host it ends the game again on every win report, a copy or a later winner's.
    auto feedOlderCopies = [&] {
      std::vector<platform::MemoryNetwork::Datagram> copies;
      copies.swap(olderCopies);
      for (const auto& d : copies) {
        Phone& p = *phones[static_cast<std::size_t>(older.seat)];
        Lan::Use(p);
        GamePlayFriends& g = p.friends();
        std::vector<platform::osc::Message> m;
        platform::osc::Decode(d.bytes.data(), d.bytes.size(), m);
        const std::optional<ToFrom> record = tofrom::ReadToFrom(*m.front().FirstText());
        if (m.front().address == Discovery::CLIENT_GAME_START && record) {
          g.SetBoard(record->dealtBoard());
          g.StartGame();
        } else if (m.front().address == Discovery::CLIENT_GAME_PLAY_CARD && record) {
          GamePlayFriendsPeer::TakeNextCardAsNew(g);
          handingOver = true;
          lan.network->Inject(d.from, d.to, d.port, d.bytes);
          handingOver = false;
        } else if (m.front().address == Discovery::CLIENT_GAME_STOP) {
          g.YouLose();
        } else if (m.front().address == Discovery::SERVER_CLIENT_WON && record) {
          // It judges no claim. Its stop names no room; our phones, which found it without a
          // room id, take its word by its address alone, as they do here with its id.
          ToFrom stop = *record;
          stop.room = p.discovery().hostedRoom().id();
          stop.seat.reset();
          p.discovery().BroadcastOSCMsg2ClientsBut(stop, Discovery::CLIENT_GAME_STOP,
                                                   record->client);
          p.discovery().OnClientWon.Invoke();
        }
      }
    };
    if (net.reorder) {
      lan.network->delayOf = [&](const platform::MemoryNetwork::Datagram&) {
        return static_cast<std::int64_t>(coin(random) * 150'000);
      };
    }

    TableGame table(phones, random);
    table.Deal(0);
    for (double now = 0; !table.Done(now); now += kFrame) {
      lan.Step();
      feedOlderCopies();
      table.AfterFrame(now);
    }
    table.AddTo(tally);
  }
  return tally;
}

}  // namespace testing_support
