#include "caller/CallerPhones.h"

#include <algorithm>
#include <utility>

#include "net/Discovery.h"
#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/language.h"
#include "platform/log.h"
#include "rules/Deck.h"
#include "rules/Pattern.h"
#include "shell/Catalogue.h"
#include "shell/GameManager.h"
#include "web/QrCode.h"

namespace {

const GameManager& Shell() { return platform::Deref(GameManager::instance, "GameManager.instance"); }

rules::CardList BoardCards(std::int32_t id) {
  const GameManager* shell = GameManager::instance;
  return shell != nullptr ? catalogue::BoardCards(shell->sortedBoards, id) : rules::CardList();
}

}  // namespace

CallerPhones::CallerPhones() : table_([this] { return Settings(); }) {
  table_.boardCards = BoardCards;
  table_.on.won = [this] {
    const room::Stop& stop = table_.stopSent();
    Winner winner{stop.winner.clientName, stop.board.value_or(-1)};
    if (const room::HostRoom::Seat* seat = table_.room().SeatOf(stop.winner.client)) {
      winner.name = seat->name;
    }
    platform::log::Line("A phone won the caller's round: " + stop.winner.client);
    if (onWon) onWon(winner);
  };
  table_.on.listsChanged = [this] { ShowPhones(); };
}

// The pages hear the table is gone before the room does.
CallerPhones::~CallerPhones() { webTable_.reset(); }

room::HostTable::Settings CallerPhones::Settings() const {
  room::HostTable::Settings s;
  s.self = address_;
  s.name = name_;
  s.maxPlayers = seats;
  s.difficulty = pace_;
  s.serving = s.accepting = true;  // a phone may join any time; it plays from the next round
  s.ways.pattern = rules::Number(round_.pattern);
  s.ways.quickRound = round_.quickRound;
  return s;
}

void CallerPhones::Update() {
  if (webTable_) webTable_->Poll(time().timeMicros());
}

const std::string& CallerPhones::url() const {
  static const std::string none;
  return webTable_ ? webTable_->url() : none;
}

void CallerPhones::OpenPanel() {
  if (!webTable_ && webListen) {
    // The caller's address: the one given on the command line, or this machine's on the LAN.
    address_ = Discovery::instance != nullptr ? Discovery::instance->localIP : "127.0.0.1";
    name_ = Shell().playerName;
    table_.OpenWithNoSeat();
    web::Options options;
    options.address = address_;
    options.port = webPort;
    if (webFiles) options.files = webFiles();
    web::WebSeats::Setup setup;
    setup.roomListing = [this] {
      room::Listing l;
      l.server = address_;
      l.clientName = name_;  // the page names the caller as its host
      l.maxPlayers = seats;
      l.difficulty = pace_;
      return l;
    };
    setup.boardCards = BoardCards;
    const std::shared_ptr<platform::Engine::WakeUp> wake = engine().wakeUp();
    webTable_ = web::WebTable::Open(table_, webListen, std::move(options), std::move(setup),
                                    [wake] { (*wake)(); });
    if (webTable_) {
      // The room's one transport: the web seats.
      table_.Attach(webTable_->seats(), gameObject()->scene().routines());
      webTable_->seats().onlineChanged = [this] { ShowPhones(); };
    } else {
      table_.Clear();
    }
  }
  callerPhonesPanel->SetActive(true);
  ShowPhones();
}

void CallerPhones::ClosePanel() { callerPhonesPanel->SetActive(false); }

bool CallerPhones::panelOpen() const { return callerPhonesPanel->activeSelf(); }

std::vector<CallerPhones::Seated> CallerPhones::Phones() const {
  std::vector<Seated> out;
  for (const room::Listing& l : table_.joined()) {
    out.push_back({l.clientName, webTable_ == nullptr || webTable_->seats().Online(l.client)});
  }
  return out;
}

void CallerPhones::ShowPhones() {
  const std::vector<Seated> phones = Phones();
  const std::string n = std::to_string(phones.size());
  callerWebUrlText->SetText(url());
  callerWebQrImage->SetSprite(platform::Sprite{open() ? web::QrKey(url()) : ""});
  if (!open()) {
    callerPhonesCount->SetMessage(N_("Aquí no se puede abrir la mesa para teléfonos"));
  } else {
    callerPhonesCount->SetMessage(N_("Teléfonos en la mesa: %s"), {n});
  }
  // Names as text, each as its phone gave it; one that lost its connection says so.
  std::string list;
  const std::string away = engine().Tr(N_("sin conexión"));
  for (const Seated& phone : phones) {
    if (!list.empty()) list += ", ";
    list += phone.online ? phone.name : phone.name + " (" + away + ")";
  }
  callerPhonesList->SetText(list);
}

void CallerPhones::Deal(const GameOptions& round, std::int32_t pace) {
  if (!webTable_) return;
  round_ = round;
  pace_ = std::clamp(pace, 0, 2);
  // The room's next game, with the same seats, when one was dealt before.
  if (table_.room().dealt()) table_.Rematch();
  const std::size_t boards = Shell().sortedBoards.size();
  const rules::CardList order = rules::ShuffledIds(boards, catalogue::DrawFrom(engine().random()));
  const std::vector<room::Listing> phones = table_.joined();
  std::size_t next = 0;
  for (const room::Listing& phone : phones) {
    if (next >= order.size()) {
      platform::log::Line("No board left for the phone at " + phone.client);
      continue;
    }
    table_.Deal(platform::At(order, next++, "boards"), phone.client);
  }
}

void CallerPhones::Call(const std::vector<std::int32_t>& called) {
  // After a win the phones show their verdict; the calls go on for the printed boards alone.
  if (!webTable_ || !table_.GameInProgress()) return;
  table_.Call(called, 1);
}

void CallerPhones::DeckSpent() {
  if (webTable_ && table_.GameInProgress()) table_.EndWithoutAWinner();
}
