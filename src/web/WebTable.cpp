/*
 * Opens a room's web table: draws a code, starts the listener under it, then seats the web players
 * on that server. The same code goes into the server's options, the seats' check of a hello and
 * the URL, so all three agree.
 */
#include "web/WebTable.h"

#include <cstring>
#include <random>
#include <utility>

#include "platform/language.h"
#include "platform/log.h"

namespace web {

std::string WebTable::NewCode() {
  std::random_device entropy;
  const std::size_t letters = std::strlen(kCodeLetters);
  // Both bounds are included: 21 letters give 0 to 20, and 21 would pick the string's closing
  // zero.
  std::uniform_int_distribution<std::size_t> pick(0, letters - 1);
  std::string code;
  for (int i = 0; i < 4; ++i) code.push_back(kCodeLetters[pick(entropy)]);
  return code;
}

std::unique_ptr<WebTable> WebTable::Open(const room::HostTable& host, const Listener& listen,
                                         Options options, WebSeats::Setup seats,
                                         std::function<void()> wake) {
  if (!listen) return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<WebTable> table(new WebTable());
  table->code_ = options.roomCode = seats.code = NewCode();
  // Any other path: a stranger on the Wi-Fi is told how to join, in the table's language,
  // Spanish.
  if (options.otherPage.empty()) {
    options.otherPage = std::string("<!doctype html><meta charset=\"utf-8\"><title>") +
                        platform::N_("Lotería") + "</title><p>" +
                        platform::N_("Escanea el código de la mesa para jugar.") + "</p>";
  }
  table->server_ = listen(options, std::move(wake));
  if (!table->server_) {
    platform::log::Line("Web table: no page served at " + options.address + ":" +
                        std::to_string(options.port));
    return nullptr;
  }
  table->url_ = "http://" + table->server_->Listening() + "/" + table->code_;
  // The seats keep a reference to the server, so it must exist first; members are destroyed in
  // reverse order, so it also outlives them.
  table->seats_ = std::make_unique<WebSeats>(host, *table->server_, std::move(seats));
  platform::log::Line("Web table at " + table->url_);
  return table;
}

WebTable::~WebTable() {
  // Null when the listener failed and Open dropped the half-made table.
  if (seats_) seats_->CloseAll(closingWhy);
}

}  // namespace web
