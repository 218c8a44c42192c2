#pragma once
// A web::Server with no sockets: a test opens, feeds and drops phones' sockets by hand, and reads
// back what the game sent each one. Nothing of it touches a network.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "web/Server.h"

namespace testing_support {

class FakeWebServer : public web::Server {
 public:
  std::vector<web::Event> Poll() override { return std::exchange(queued_, {}); }
  void Send(web::ConnectionId connection, const std::string& text) override {
    if (open_.count(connection) != 0) sent_[connection].push_back(text);
    if (onSend) onSend(connection, text);
  }
  void Close(web::ConnectionId connection) override {
    if (open_.erase(connection) != 0) queued_.push_back({web::Event::kClosed, connection, {}});
  }
  std::string Listening() const override { return "127.0.0.2:7000"; }
  void DropAll() override {
    for (web::ConnectionId c : std::set<web::ConnectionId>(open_)) Close(c);
  }

  // Called after each send (a test's way to re-enter the game meanwhile).
  std::function<void(web::ConnectionId, const std::string&)> onSend;

  // A phone's socket opens.
  web::ConnectionId Open() {
    const web::ConnectionId c = next_++;
    open_.insert(c);
    queued_.push_back({web::Event::kOpened, c, "127.0.0.9"});
    return c;
  }
  void Say(web::ConnectionId connection, const std::string& text) {
    queued_.push_back({web::Event::kMessage, connection, text});
  }
  // The socket drops, as a phone that sleeps drops it.
  void Drop(web::ConnectionId connection) { Close(connection); }
  bool IsOpen(web::ConnectionId connection) const { return open_.count(connection) != 0; }

  // Every message sent to `connection` of kind `t` (all of them when `t` is empty), in order.
  std::vector<nlohmann::json> Heard(web::ConnectionId connection, const std::string& t = {}) const {
    std::vector<nlohmann::json> out;
    auto it = sent_.find(connection);
    if (it == sent_.end()) return out;
    for (const std::string& text : it->second) {
      nlohmann::json j = nlohmann::json::parse(text);
      if (t.empty() || j.value("t", "") == t) out.push_back(std::move(j));
    }
    return out;
  }
  // The last message of kind `t` sent to `connection`; null when none was.
  nlohmann::json Last(web::ConnectionId connection, const std::string& t) const {
    const std::vector<nlohmann::json> all = Heard(connection, t);
    return all.empty() ? nlohmann::json() : all.back();
  }
  const std::vector<std::string>& Texts(web::ConnectionId connection) { return sent_[connection]; }
  void Forget() { sent_.clear(); }

 private:
  std::vector<web::Event> queued_;
  std::set<web::ConnectionId> open_;
  std::map<web::ConnectionId, std::vector<std::string>> sent_;
  web::ConnectionId next_ = 1;
};

// A server the game owns that is a test's FakeWebServer underneath: what a web::Listener made in
// a test returns.
class ForwardingWebServer : public web::Server {
 public:
  explicit ForwardingWebServer(FakeWebServer& to) : to_(to) {}
  std::vector<web::Event> Poll() override { return to_.Poll(); }
  void Send(web::ConnectionId c, const std::string& text) override { to_.Send(c, text); }
  void Close(web::ConnectionId c) override { to_.Close(c); }
  std::string Listening() const override { return to_.Listening(); }
  void DropAll() override { to_.DropAll(); }

 private:
  FakeWebServer& to_;
};

}  // namespace testing_support
