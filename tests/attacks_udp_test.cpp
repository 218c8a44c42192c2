// Attacks on a room over real UDP on loopback: a host and two players in this process, each on
// its own loopback address with its own real sockets, and an attacker that is nothing but a bare
// UDP socket sending OSC datagrams made by hand. Each attack is refused, and the game is then
// played to its verdict. Every frame is a step of the simulated clock; between frames the test
// waits (without sleeping) until every datagram the phones and the attacker sent to a phone has
// been read by that phone's receiver, so the real sockets play as deterministically as the
// in-memory network.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "group/GamePlayFriends.h"
#include "group/Lobby.h"
#include "net/Discovery.h"
#include "net_support.h"
#include "platform/log.h"
#include "platform/network.h"
#include "room/HostRoom.h"
#include "rules/Judge.h"
#include "shell/GameManager.h"
#include "table_support.h"
#include "test_support.h"

namespace {

using testing_support::Lan;
using testing_support::Phone;
using testing_support::PhoneAddress;

// Real UDP that counts: the bytes each address sent, and the datagrams sent to and read at each
// address, so that a frame can wait for what is on its way.
class CountingUdp : public platform::Network {
 public:
  bool Send(const std::string& local, const std::string& remote, std::uint16_t port,
            const std::vector<char>& bytes) override {
    const bool sent = real_.Send(local, remote, port, bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    if (sent) {
      bytesFrom_[local] += bytes.size();
      ++due_[remote];
      datagrams_.push_back({local, remote, bytes});
    }
    return sent;
  }
  std::unique_ptr<platform::Listener> Listen(const std::string& local, std::uint16_t port,
                                             platform::DatagramSink sink) override {
    return real_.Listen(local, port, [this, local, sink](const std::string& from, const char* d,
                                                         std::size_t n) {
      sink(from, d, n);
      std::lock_guard<std::mutex> lock(mutex_);
      ++read_[local];
    });
  }
  bool MayScanFrom(const std::string& local, bool pinned) const override {
    return real_.MayScanFrom(local, pinned);
  }

  // A datagram someone else (the attacker) sent to `to`.
  void Expect(const std::string& to) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++due_[to];
  }
  // Waits until everything sent to `addresses` was read there (a safety net of two seconds for a
  // datagram the kernel lost: what was lost is then given up).
  void Settle(const std::vector<std::string>& addresses) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool all = std::all_of(addresses.begin(), addresses.end(), [&](const std::string& a) {
          return read_[a] >= due_[a];
        });
        if (all) return;
        if (std::chrono::steady_clock::now() > deadline) {
          for (const std::string& a : addresses) due_[a] = read_[a];
          return;
        }
      }
      std::this_thread::yield();
    }
  }
  std::size_t BytesFrom(const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytesFrom_[address];
  }
  struct Datagram {
    std::string from, to;
    std::vector<char> bytes;
  };
  // The datagrams sent from `from` to `to` whose OSC address is `address`, in order.
  std::vector<std::vector<char>> Sent(const std::string& from, const std::string& to,
                                      const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::vector<char>> out;
    for (const Datagram& d : datagrams_) {
      const std::string text(d.bytes.begin(), d.bytes.end());
      if (d.from == from && d.to == to && text.rfind(address + '\0', 0) == 0) out.push_back(d.bytes);
    }
    return out;
  }

 private:
  platform::UdpNetwork real_;
  std::mutex mutex_;
  std::map<std::string, std::size_t> bytesFrom_, due_, read_;
  std::vector<Datagram> datagrams_;
};

// An OSC string: the text, then 1 to 4 zero bytes to a multiple of 4.
void PutOscString(std::vector<char>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), 4 - text.size() % 4, '\0');
}

// One OSC message with one text argument, byte by byte.
std::vector<char> HandMade(const std::string& address, const std::string& text) {
  std::vector<char> out;
  PutOscString(out, address);
  PutOscString(out, ",s");
  PutOscString(out, text);
  return out;
}

// A bare UDP socket on a loopback address of its own choosing (a stranger's, or one that
// another phone uses: nothing on a LAN stops a program from sending from any source).
class Attacker {
 public:
  Attacker(std::string ip, CountingUdp& net) : ip_(std::move(ip)), net_(net) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa = Address(ip_, 0);
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Attacker() {
    if (fd_ >= 0) ::close(fd_);
  }
  Attacker(const Attacker&) = delete;
  Attacker& operator=(const Attacker&) = delete;

  bool ready() const { return fd_ >= 0; }
  void Send(const std::string& to, const std::string& address, const std::string& text) {
    SendBytes(to, HandMade(address, text));
  }
  void SendBytes(const std::string& to, const std::vector<char>& bytes) {
    // Held to loopback like everything a test sends.
    ASSERT_TRUE(platform::LoopbackGuard::IsLoopback(to)) << to;
    const sockaddr_in sa = Address(to, Discovery::SERVER_PORT);
    const ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), 0,
                               reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    ASSERT_EQ(n, static_cast<ssize_t>(bytes.size()));
    bytes_ += bytes.size();
    net_.Expect(to);
  }
  std::size_t bytes() const { return bytes_; }

 private:
  static sockaddr_in Address(const std::string& ip, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, ip.c_str(), &sa.sin_addr);
    return sa;
  }

  std::string ip_;
  CountingUdp& net_;
  int fd_ = -1;
  std::size_t bytes_ = 0;
};

// The phones of one table on real sockets, stepped frame by frame on their simulated clocks (what
// table::FillLobby and table::TableGame need of a table).
class UdpTable {
 public:
  static constexpr double kFrame = testing_support::table::kFrame;

  Phone& Add(const std::string& ip, std::uint64_t seed) {
    auto phone = std::make_unique<Phone>();
    phone->ip = ip;
    scene::GameOptions options = testing_support::PhoneOptions(dir_, ip, seed);
    options.network = net;
    phone->game = scene::MakeGame(options);
    addresses_.push_back(ip);
    phones_.push_back(std::move(phone));
    return *phones_.back();
  }
  void Step(int frames = 1) {
    net->Settle(addresses_);  // what was sent since the last frame is read first
    for (int i = 0; i < frames; ++i) {
      for (auto& p : phones_) {
        Lan::Use(*p);
        p->engine().Frame(kFrame);
      }
      now_ += kFrame;
      net->Settle(addresses_);
    }
  }
  void RunFor(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }
  template <class F>
  bool StepUntil(F done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // What every phone sent and the attacker sent so far, read.
  void Settle() { net->Settle(addresses_); }
  double now() const { return now_; }

  std::shared_ptr<CountingUdp> net = std::make_shared<CountingUdp>();

 private:
  testing_support::TempDir dir_;
  std::vector<std::string> addresses_;
  std::vector<std::unique_ptr<Phone>> phones_;
  double now_ = 0;
};

// One attack: when it comes, what the attacker sends and what must not have changed.
struct AttackCase;
class AttacksOverUdp;
using AttackRun = void (*)(AttacksOverUdp& bed);

struct AttackCase {
  const char* name;  // the test's name
  // Before the attack: an earlier room of the same host played to its third card, whose
  // datagrams the attacker keeps, then every phone's restart (a new room).
  bool earlierRoom = false;
  // Cards called before the attack; 0: in the wait rooms, every player ready.
  std::size_t cardsFirst = 0;
  AttackRun run = nullptr;
};

void PrintTo(const AttackCase& c, std::ostream* os) { *os << c.name; }

// A room of four seats: Ana hosts, Beto and Cata are ready; one seat is free.
class AttacksOverUdp : public ::testing::TestWithParam<AttackCase> {
 public:
  void SetUp() override {
    std::mt19937_64 seeds(7);
    phones = testing_support::table::AddPhones(table, 2, 3, seeds);
    host = phones[0];
    beto = phones[1];
    cata = phones[2];
    ASSERT_TRUE(stranger.ready() && asHost.ready() && asBeto.ready());
    if (GetParam().earlierRoom) {
      ASSERT_NO_FATAL_FAILURE(Fill());
      ASSERT_NO_FATAL_FAILURE(DealAndCall(3));
      earlierStart = table.net->Sent(host->ip, beto->ip, Discovery::CLIENT_GAME_START);
      earlierCards = table.net->Sent(host->ip, beto->ip, Discovery::CLIENT_GAME_PLAY_CARD);
      ASSERT_FALSE(earlierStart.empty());
      ASSERT_FALSE(earlierCards.empty());
      for (Phone* p : phones) p->engine().RequestReload();
      table.Step();
      for (Phone* p : phones) {
        for (GameManager::DifficultyRow& row : p->gm().difficultyTable) row.time = testing_support::table::kT;
      }
      dealt = false;
    }
    ASSERT_NO_FATAL_FAILURE(Fill());
  }

  void Fill() {
    ASSERT_TRUE(testing_support::table::FillLobby(table, phones, 4));
    game = std::make_unique<testing_support::table::TableGame>(phones, claims);
  }
  Discovery& Host() { return host->discovery(); }
  const std::string& RoomId() { return Host().hostedRoom().id(); }
  // `record` as the room sends it: with the room's id.
  std::string OfTheRoom(ToFrom record) {
    record.room = RoomId();
    return tofrom::ToJson(record);
  }
  std::string Cards(const std::vector<std::int32_t>& ids) {
    ToFrom card;
    card.playedCards = ids;
    return OfTheRoom(card);
  }
  const std::vector<std::int32_t>& Called() { return host->friends().calledByHost(); }
  bool Ended(Phone& p) { return p.friends().verdict() != GamePlayFriends::Verdict::kNone; }

  // The deal, then the game until `cards` cards have been called.
  void DealAndCall(std::size_t cards) {
    game->Deal(table.now());
    dealt = true;
    ASSERT_TRUE(table.StepUntil([&] { return Called().size() >= cards; }, 60));
    table.Step();  // the newest card reaches the players
  }
  // The game to its end: each player claims a while after its board fills.
  void PlayToTheVerdict() {
    if (!dealt) DealAndCall(1);
    while (!game->Done(table.now())) {
      table.Step();
      game->AfterFrame(table.now());
    }
    testing_support::TableTally tally;
    game->AddTo(tally);
    EXPECT_EQ(tally.moreWinners, 0);
    EXPECT_EQ(tally.phonesUnended, 0);
    EXPECT_EQ(tally.closedPanels, 0);
    EXPECT_EQ(tally.phonesStartLost, 0);
    for (Phone* p : phones) EXPECT_TRUE(Ended(*p)) << p->ip;
  }

  UdpTable table;
  std::vector<Phone*> phones;
  Phone* host = nullptr;
  Phone* beto = nullptr;
  Phone* cata = nullptr;
  // The attacker's sockets: on an address of its own, and on the host's and on Beto's.
  Attacker stranger{PhoneAddress(66), *table.net};
  Attacker asHost{PhoneAddress(2), *table.net};
  Attacker asBeto{PhoneAddress(3), *table.net};
  std::mt19937_64 claims{11};
  std::unique_ptr<testing_support::table::TableGame> game;
  bool dealt = false;
  // The earlier room's start and card messages to Beto, as they went.
  std::vector<std::vector<char>> earlierStart, earlierCards;
};

TEST_P(AttacksOverUdp, IsRefusedAndTheGameIsPlayedToItsVerdict) {
  const AttackCase& c = GetParam();
  if (c.cardsFirst > 0) {
    ASSERT_NO_FATAL_FAILURE(DealAndCall(c.cardsFirst));
  }
  ASSERT_NO_FATAL_FAILURE(c.run(*this));
  PlayToTheVerdict();
}

// ---- The attacks ---------------------------------------------------------------------------------

// Beto's phone (or one that took his address and token) claims before his board is called: the
// room goes on, and Beto is told the cards his board still lacks.
void FalseClaim(AttacksOverUdp& b) {
  const rules::CardList board = b.Host().hostedRoom().SeatOf(b.beto->ip)->cards;
  const rules::CardList missingThen = rules::MissingCards(board, b.Called());
  ASSERT_FALSE(missingThen.empty());
  ToFrom won(b.host->ip, b.beto->ip);
  won.seat = b.beto->discovery().seat().token;
  ASSERT_FALSE(won.seat->empty());
  b.asBeto.Send(b.host->ip, Discovery::SERVER_CLIENT_WON, b.OfTheRoom(won));
  b.table.Step(2);
  EXPECT_TRUE(b.Host().hostedRoom().winner().empty());
  EXPECT_FALSE(b.Ended(*b.host));
  EXPECT_FALSE(b.Ended(*b.cata));
  const std::vector<std::int32_t>& told = b.beto->friends().missingAtClaim();
  ASSERT_FALSE(told.empty()) << "no /client/claim/missing reached Beto";
  const rules::CardList missingNow = rules::MissingCards(board, b.Called());
  for (std::int32_t id : told) {
    EXPECT_NE(std::find(missingThen.begin(), missingThen.end(), id), missingThen.end()) << id;
  }
  for (std::int32_t id : missingNow) {
    EXPECT_NE(std::find(told.begin(), told.end(), id), told.end()) << id;
  }
}

// A claim from a phone this room dealt no board, in its own name or in Cata's.
void ClaimFromNoSeat(AttacksOverUdp& b) {
  b.stranger.Send(b.host->ip, Discovery::SERVER_CLIENT_WON,
                  b.OfTheRoom(ToFrom(b.host->ip, PhoneAddress(66))));
  b.stranger.Send(b.host->ip, Discovery::SERVER_CLIENT_WON,
                  b.OfTheRoom(ToFrom(b.host->ip, b.cata->ip)));
  b.table.Step(2);
  EXPECT_TRUE(b.Host().hostedRoom().winner().empty());
  for (Phone* p : b.phones) EXPECT_FALSE(b.Ended(*p)) << p->ip;
}

bool Seated(AttacksOverUdp& b, Phone& p) {
  return b.Host().clients.Contains(p.ip) && b.Host().clientsThatAreReady.Contains(p.ip) &&
         b.Host().hostedRoom().SeatOf(p.ip) != nullptr;
}

// Beto's leave, from a stranger's address; and from his own address with a wrong token or none.
void ForgedLeave(AttacksOverUdp& b) {
  b.stranger.Send(b.host->ip, Discovery::SERVER_LEAVE, tofrom::ToJson(ToFrom(b.host->ip, b.beto->ip)));
  ToFrom wrongToken(b.host->ip, b.beto->ip);
  wrongToken.seat = "0123456789abcdef";
  b.asBeto.Send(b.host->ip, Discovery::SERVER_LEAVE, tofrom::ToJson(wrongToken));
  b.asBeto.Send(b.host->ip, Discovery::SERVER_LEAVE, tofrom::ToJson(ToFrom(b.host->ip, b.beto->ip)));
  b.table.Step(2);
  EXPECT_TRUE(Seated(b, *b.beto));
  EXPECT_EQ(b.Host().clients.size(), 3u);
}

// "The room is gone", to Beto in the middle of the game: from a stranger with the room's id, and
// from the host's address with another room's id or none.
void ForgedClosedRoom(AttacksOverUdp& b) {
  b.stranger.Send(b.beto->ip, Discovery::CLIENT_ROOM_CLOSED, b.OfTheRoom(ToFrom()));
  ToFrom other;
  other.room = "0123456789abcdef";
  b.asHost.Send(b.beto->ip, Discovery::CLIENT_ROOM_CLOSED, tofrom::ToJson(other));
  b.asHost.Send(b.beto->ip, Discovery::CLIENT_ROOM_CLOSED, tofrom::ToJson(ToFrom()));
  b.asHost.Send(b.beto->ip, Discovery::CLIENT_ROOM_CLOSED, "not json");
  b.table.Step(2);
  EXPECT_FALSE(testing_support::table::ShowsClosedRoom(*b.beto));
  EXPECT_FALSE(b.Ended(*b.beto));
}

// The earlier room's start to Beto, again, from the host's address, while Beto waits in the new
// room; then its card list during the new room's game.
void ReplayIntoALaterRoom(AttacksOverUdp& b) {
  b.asHost.SendBytes(b.beto->ip, b.earlierStart.front());
  b.table.Step(2);
  EXPECT_EQ(b.beto->gm().currentState, GameState::MP_CLIENT_WAIT_ROOM);
  EXPECT_FALSE(b.beto->friends().started());
  ASSERT_NO_FATAL_FAILURE(b.DealAndCall(2));
  const std::vector<std::int32_t> before = b.beto->friends().calledCards();
  for (const auto& card : b.earlierCards) b.asHost.SendBytes(b.beto->ip, card);
  b.table.Step(2);
  EXPECT_EQ(b.beto->friends().calledCards(), before);
}

// Card lists no caller sends, from the host's address with the room's id: Beto takes none.
void ImpossibleLists(AttacksOverUdp& b, const std::vector<std::vector<std::int32_t>>& lists) {
  const std::vector<std::int32_t> before = b.beto->friends().calledCards();
  ASSERT_FALSE(before.empty());
  for (const auto& list : lists) b.asHost.Send(b.beto->ip, Discovery::CLIENT_GAME_PLAY_CARD, b.Cards(list));
  b.table.Step(2);
  EXPECT_EQ(b.beto->friends().calledCards(), before);
  EXPECT_FALSE(b.Ended(*b.beto));
}

std::vector<std::int32_t> With(std::vector<std::int32_t> list, std::vector<std::int32_t> more) {
  list.insert(list.end(), more.begin(), more.end());
  return list;
}

void RepeatedCard(AttacksOverUdp& b) {
  const std::vector<std::int32_t> called = b.Called();
  ImpossibleLists(b, {With(called, {called.front()}), With(called, {called.back()})});
}

void LongerThanTheDeck(AttacksOverUdp& b) {
  std::vector<std::int32_t> all = b.Called();
  for (std::int32_t id = 0; id < 54; ++id) {
    if (std::find(all.begin(), all.end(), id) == all.end()) all.push_back(id);
  }
  std::vector<std::int32_t> huge = b.Called();
  while (huge.size() < 10000) huge.push_back(static_cast<std::int32_t>(huge.size() % 54));
  ImpossibleLists(b, {With(all, {all.front()}), With(all, {54}), huge});
}

void ContradictingOrUnknown(AttacksOverUdp& b) {
  const std::vector<std::int32_t> called = b.Called();
  std::vector<std::int32_t> reversed(called.rbegin(), called.rend());
  std::int32_t next = 0;
  while (std::find(called.begin(), called.end(), next) != called.end()) ++next;
  ImpossibleLists(b, {With(reversed, {next}), With({next}, called), With(called, {54}),
                      With(called, {-1}), With(called, {2147483647})});
}

// A stop sent to the host (from a stranger, and from the host's own address), and to Beto from a
// stranger, each with the room's id.
void ForgedStop(AttacksOverUdp& b) {
  b.stranger.Send(b.host->ip, Discovery::CLIENT_GAME_STOP, b.OfTheRoom(ToFrom()));
  b.asHost.Send(b.host->ip, Discovery::CLIENT_GAME_STOP, b.OfTheRoom(ToFrom()));
  b.stranger.Send(b.beto->ip, Discovery::CLIENT_GAME_STOP, b.OfTheRoom(ToFrom()));
  const std::size_t called = b.Called().size();
  b.table.Step(2);
  for (Phone* p : b.phones) EXPECT_FALSE(b.Ended(*p)) << p->ip;
  ASSERT_TRUE(b.table.StepUntil([&] { return b.Called().size() > called; }, 10))
      << "the host calls on";
}

// 10,000 joins from a stranger that the room seats once (`renamed`: under a new name each time,
// so that each one changes its seat): the host sends less than it is sent.
void Joins(AttacksOverUdp& b, bool renamed) {
  platform::log::Capture quiet;  // the host writes a line for every join it reads
  const std::size_t hostBefore = b.table.net->BytesFrom(b.host->ip);
  const std::size_t attackerBefore = b.stranger.bytes();
  constexpr int kJoins = 10000;
  constexpr int kBurst = 50;  // a frame's worth that a socket's buffer holds
  for (int i = 0; i < kJoins; ++i) {
    ToFrom join(b.host->ip, PhoneAddress(66));
    join.clientName = renamed ? "Intruso " + std::to_string(i) : "Intruso";
    b.stranger.Send(b.host->ip, Discovery::SERVER_JOIN, tofrom::ToJson(join));
    if (i % kBurst == kBurst - 1) b.table.Step();
  }
  b.table.RunFor(0.5);  // the lists the last joins asked for go at their turn
  const double hostBytes = static_cast<double>(b.table.net->BytesFrom(b.host->ip) - hostBefore);
  const double attackerBytes = static_cast<double>(b.stranger.bytes() - attackerBefore);
  std::printf("%d joins%s: the attacker sent %.0f bytes, the host %.0f (%.3f times)\n", kJoins,
              renamed ? " under new names" : "", attackerBytes, hostBytes,
              hostBytes / attackerBytes);
  EXPECT_LE(hostBytes, 1.5 * attackerBytes);
  EXPECT_GT(hostBytes, 0) << "the stranger's one seat is told";
  // One seat for the stranger, whose joins change nobody else's.
  EXPECT_EQ(b.Host().clients.size(), 4u);
  EXPECT_TRUE(Seated(b, *b.beto));
  EXPECT_TRUE(Seated(b, *b.cata));
}

const AttackCase kAttacks[] = {
    {"ADealtPlayersFalseClaim", false, 3, FalseClaim},
    {"AClaimFromAPhoneDealtNoBoard", false, 3, ClaimFromNoSeat},
    {"AForgedLeave", false, 0, ForgedLeave},
    {"AForgedClosedRoom", false, 3, ForgedClosedRoom},
    {"AStartAndCardsReplayedIntoALaterRoom", true, 0, ReplayIntoALaterRoom},
    {"ACardListWithACardTwice", false, 3, RepeatedCard},
    {"ACardListLongerThanTheDeck", false, 3, LongerThanTheDeck},
    {"ACardListThatContradictsTheCallsOrNamesNoCard", false, 3, ContradictingOrUnknown},
    {"AStopForgedToTheHost", false, 3, ForgedStop},
    {"TenThousandJoins", false, 0, [](AttacksOverUdp& b) { Joins(b, false); }},
    {"TenThousandJoinsUnderNewNames", false, 0, [](AttacksOverUdp& b) { Joins(b, true); }},
};

INSTANTIATE_TEST_SUITE_P(Attacks, AttacksOverUdp, ::testing::ValuesIn(kAttacks),
                         [](const ::testing::TestParamInfo<AttackCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
