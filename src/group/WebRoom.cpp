// The lobby's web table: opened with the host's wait room, on the room's address; polled on the
// main loop; closed with the room. What the seats say and hear is web/WebSeats.h's, routed by
// Discovery; here are its widgets: the call to join, the address and its QR code, and the mark
// of a seat whose phone is away.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "group/Lobby.h"
#include "shell/GameManager.h"
#include "net/Discovery.h"
#include "platform/engine.h"
#include "platform/language.h"
#include "platform/log.h"
#include "web/QrCode.h"

Lobby::~Lobby() { webTable_.reset(); }

void Lobby::OpenWebTable() {
  CloseWebTable();
  if (!webListen) return;
  Discovery& network = *discovery;
  web::Options options;
  options.address = network.localIP;
  options.port = webPort;
  if (webFiles) options.files = webFiles();
  web::WebSeats::Setup seats;
  seats.roomListing = [&network] {
    room::Listing l;
    l.server = network.localIP;
    l.serverName = network.serverName;
    l.maxPlayers = network.maxPlayers;
    l.difficulty = network.difficulty;
    return l;
  };
  seats.boardCards = [&network](std::int32_t board) {
    return network.boardCards ? network.boardCards(board) : rules::CardList();
  };
  const std::shared_ptr<platform::Engine::WakeUp> wake = engine().wakeUp();
  webTable_ = web::WebTable::Open(network.hostTable(), webListen, std::move(options),
                                  std::move(seats), [wake] { (*wake)(); });
  if (webTable_) {
    // Phones come on top of the room's size, every seat with a board of its own.
    const std::int32_t most = static_cast<std::int32_t>(
        std::min<std::size_t>(shell->boards.size(), web::WebSeats::kMaxSeats));
    network.SeatElsewhere(&webTable_->seats(), web::WebSeats::IsSeatAddress, most);
    webTable_->seats().onlineChanged = [this] {
      if (!discovery->clients.empty()) UpdatePlayersJoinList(std::vector<ToFrom>(discovery->clients));
    };
  }
  ShowWebTable();
}

void Lobby::CloseWebTable() {
  if (!webTable_) return;
  discovery->SeatElsewhere(nullptr, {});
  webTable_.reset();
  platform::log::Line("Web table closed");
  ShowWebTable();
}

void Lobby::PollWebTable() {
  if (!webTable_) return;
  if (!discovery->hostTable().Hosting()) {
    CloseWebTable();
    return;
  }
  webTable_->Poll(time().timeMicros());
}

bool Lobby::DropWebSockets() {
  if (!webTable_) return false;
  webTable_->server().DropAll();
  platform::log::Line("Web table: every socket dropped");
  return true;
}

void Lobby::ShowWebTable() {
  const bool shown = webTable_ != nullptr;
  // The rows make room on the left for the call to join on the right.
  constexpr float kNameWidth = 640, kNameWidthBeside = 330, kMarkX = 780, kMarkXBeside = 460;
  for (std::size_t i = 0; i < playerNames.size(); ++i) {
    playerNames[i]->gameObject()->rect.w = shown ? kNameWidthBeside : kNameWidth;
    if (i < readyIcon.size()) readyIcon[i]->gameObject()->rect.x = shown ? kMarkXBeside : kMarkX;
    if (i < waitIcon.size()) waitIcon[i]->gameObject()->rect.x = shown ? kMarkXBeside : kMarkX;
  }
  webPanel->SetActive(shown);
  webUrlText->SetText(shown ? webTable_->url() : "");
  webQrImage->SetSprite(platform::Sprite{shown ? web::QrKey(webTable_->url()) : ""});
}
