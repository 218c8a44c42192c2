#pragma once
// How a table's typed messages travel: sent to an address, and handed on arrival, with the
// address they came from, to everyone subscribed. The OSC/UDP one is net/'s Discovery; the
// in-memory one below carries them between tables in one process, for tests that need no wire.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "room/Messages.h"

namespace room {

class Transport {
 public:
  using Receiver = std::function<void(const std::string& from, const Message& message)>;

  virtual ~Transport() = default;
  virtual void Send(const std::string& to, const Message& message) = 0;
  // What log lines call a message of this kind.
  virtual std::string NameOf(const Message& message) const = 0;

  void Subscribe(Receiver receiver) { receivers_.push_back(std::move(receiver)); }

 protected:
  // Hands `message` to every subscriber in subscription order; one subscribed meanwhile hears
  // the next message.
  void Deliver(const std::string& from, const Message& message) {
    const std::size_t count = receivers_.size();
    for (std::size_t i = 0; i < count && i < receivers_.size(); ++i) {
      const Receiver receiver = receivers_[i];  // a copy: a subscriber may subscribe another
      receiver(from, message);
    }
  }

 private:
  std::vector<Receiver> receivers_;
};

// Typed messages between tables in one process: each address has its own end; what is sent
// waits in one queue, in sending order, until Flush hands it over (and what that sends in turn).
// A message to an address with no end is lost, as a datagram would be.
class MemoryNetwork {
 public:
  class End : public Transport {
   public:
    End(MemoryNetwork& network, std::string address)
        : network_(network), address_(std::move(address)) {}
    void Send(const std::string& to, const Message& message) override {
      if (!unplugged_) network_.queue_.push_back({address_, to, message});
    }
    std::string NameOf(const Message& message) const override {
      static const char* const kNames[] = {"join",  "ready", "leave",         "claim",
                                           "resume", "joined list", "ready list", "start",
                                           "calls", "claim missing", "stop", "closed"};
      return kNames[message.index()];
    }
    const std::string& address() const { return address_; }

   private:
    friend class MemoryNetwork;
    MemoryNetwork& network_;
    std::string address_;
    bool unplugged_ = false;
  };

  // The end at `address`, made on first use; it lives as long as the network.
  End& At(const std::string& address) {
    auto it = ends_.find(address);
    if (it == ends_.end()) it = ends_.emplace(address, std::make_unique<End>(*this, address)).first;
    return *it->second;
  }

  // The end at `address` goes dead (its phone died): nothing it sends leaves, and what is sent
  // to that address is lost until At makes a new end there. The dead end stays, for whoever
  // still holds it.
  void Unplug(const std::string& address) {
    auto it = ends_.find(address);
    if (it == ends_.end()) return;
    it->second->unplugged_ = true;
    dead_.push_back(std::move(it->second));
    ends_.erase(it);
  }

  // Delivers what waits, and what that sends, until nothing does; how many it delivered.
  std::size_t Flush() {
    std::size_t delivered = 0;
    while (!queue_.empty()) {
      Sent sent = std::move(queue_.front());
      queue_.pop_front();
      auto it = ends_.find(sent.to);
      if (it == ends_.end()) continue;
      it->second->Deliver(sent.from, sent.message);
      ++delivered;
    }
    return delivered;
  }
  // Whatever waits is lost (a test's dropped datagrams).
  void Lose() { queue_.clear(); }
  std::size_t waiting() const { return queue_.size(); }

 private:
  struct Sent {
    std::string from;
    std::string to;
    Message message;
  };
  std::map<std::string, std::unique_ptr<End>> ends_;
  std::vector<std::unique_ptr<End>> dead_;
  std::deque<Sent> queue_;
};

}  // namespace room
