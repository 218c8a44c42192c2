#pragma once
// A hosted room's web table: the server that hands phones the page, on the room's address, and
// the web seats its sockets sit in (web/WebSeats.h). Made when the host's wait room opens, gone
// when the room closes; a host whose address takes no listener plays on without one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "room/HostTable.h"
#include "web/Server.h"
#include "web/WebSeats.h"

namespace web {

// How a server is made (web::Listen in the game; a fake one in tests).
using Listener = std::function<std::unique_ptr<Server>(const Options&, std::function<void()> wake)>;

class WebTable {
 public:
  static constexpr std::uint16_t kDefaultPort = 7000;
  // The letters of a room's code: none that reads as another letter or a digit.
  static constexpr const char* kCodeLetters = "ACDEFGHJKLMNPQRTUVWXY";

  // A new room's code: 4 letters from the system's entropy.
  static std::string NewCode();

  // Listens on `options.address` and `options.port` with `options.files`, under a new code
  // (and, without an `otherPage` of the caller's, the short page that says how to join);
  // nullptr (with a log line) when the listener cannot. `seats.code` is set here.
  static std::unique_ptr<WebTable> Open(const room::HostTable& host, const Listener& listen,
                                        Options options, WebSeats::Setup seats,
                                        std::function<void()> wake);
  // Every page still open is told the room is gone (`why`: "closed", "gone").
  ~WebTable();
  WebTable(const WebTable&) = delete;
  WebTable& operator=(const WebTable&) = delete;

  // The page's address: "http://127.0.0.2:7000/KXRT".
  const std::string& url() const { return url_; }
  const std::string& code() const { return code_; }
  WebSeats& seats() { return *seats_; }
  const WebSeats& seats() const { return *seats_; }
  Server& server() { return *server_; }

  void Poll(std::int64_t nowMicros) { seats_->Poll(nowMicros); }
  // What the pages are told when the table goes: "closed" (the host closed the room) unless
  // set otherwise.
  std::string closingWhy = "closed";

 private:
  WebTable() = default;
  std::unique_ptr<Server> server_;
  std::unique_ptr<WebSeats> seats_;
  std::string code_;
  std::string url_;
};

}  // namespace web
