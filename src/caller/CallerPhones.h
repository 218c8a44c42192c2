#pragma once
// "Tablas en los teléfonos": the table's caller seats phones that play from a browser. Its own
// room (room/HostTable, with no seat of its own: the caller plays no board) sits behind a web
// table (web/WebTable.h) on the caller's address, open from the first press of the button to
// the end of the caller's screen. Every phone seated when a round starts is dealt a board of its
// own; one that comes later waits in its wait room for the next round. Every card called goes
// to the phones, the room judges their claims on the round's pattern, and the first good claim
// is told to the caller (`onWon`) and, as the stop, to every phone.
//
// The room answers no scan: desktop copies of the game never see it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/widgets.h"
#include "room/HostTable.h"
#include "shell/GameController.h"
#include "web/WebTable.h"

class CallerPhones : public platform::Component {
 public:
  // The room's size: a board of the catalogue for each phone.
  static constexpr std::int32_t kDefaultSeats = 20;

  platform::Ref<platform::GameObject> callerPhonesPanel{"callerPhonesPanel"};
  platform::Ref<platform::Text> callerWebUrlText{"callerWebUrlText"};
  platform::Ref<platform::Image> callerWebQrImage{"callerWebQrImage"};
  platform::Ref<platform::Text> callerPhonesCount{"callerPhonesCount"};
  platform::Ref<platform::Text> callerPhonesList{"callerPhonesList"};

  // How the server is made (none: no phones, the panel says so), on `webPort` of this phone's
  // address, serving `webFiles()`. Set by the game.
  web::Listener webListen;
  std::uint16_t webPort = web::WebTable::kDefaultPort;
  std::function<std::vector<web::File>()> webFiles;
  std::int32_t seats = kDefaultSeats;

  struct Winner {
    std::string name;
    std::int32_t board = -1;  // its position in the catalogue's boards
  };
  // A phone's claim was good; the stop is on its way to every phone.
  std::function<void(const Winner&)> onWon;

  CallerPhones();
  ~CallerPhones() override;

  void Update() override;

  // Opens the web table (once) and shows its panel.
  void OpenPanel();
  void ClosePanel();
  bool panelOpen() const;
  // Whether the web table is open (a server listens).
  bool open() const { return webTable_ != nullptr; }
  const std::string& url() const;

  // A round starts: every phone seated now is dealt a board (the room's next game when one was
  // played), to be won on `round`'s pattern; `pace` 0 to 2, the slowest first.
  void Deal(const GameOptions& round, std::int32_t pace);
  // The calls of the round so far.
  void Call(const std::vector<std::int32_t>& called);
  // The round's calls are over and nobody won: the phones are told.
  void DeckSpent();

  const room::HostTable& table() const { return table_; }
  // The seats' names in join order, and whether each one's page is connected.
  struct Seated {
    std::string name;
    bool online = true;
  };
  std::vector<Seated> Phones() const;

 private:
  room::HostTable::Settings Settings() const;
  void ShowPhones();

  GameOptions round_;
  std::int32_t pace_ = 1;
  std::string address_;
  std::string name_;
  room::HostTable table_;
  std::unique_ptr<web::WebTable> webTable_;
};
