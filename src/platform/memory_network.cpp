/*
 * Carries datagrams between endpoints inside one process, on a clock that moves only when Advance
 * is called. Send goes through Inject, which records the datagram, may drop it, then delivers it
 * at once or parks it in inFlight_ until Advance finds it due. Both ways end in Deliver, which
 * picks the endpoint.
 */
#include "platform/network.h"

#include <algorithm>

namespace platform {

struct MemoryNetwork::Endpoint {
  std::string address;  // empty: every address
  std::uint16_t port = 0;
  DatagramSink sink;
  bool open = true;
};

class MemoryNetwork::MemoryListener : public Listener {
 public:
  explicit MemoryListener(std::shared_ptr<Endpoint> e) : endpoint_(std::move(e)) {}
  ~MemoryListener() override { endpoint_->open = false; }

 private:
  std::shared_ptr<Endpoint> endpoint_;
};

bool MemoryNetwork::Send(const std::string& local, const std::string& remote, std::uint16_t port,
                         const std::vector<char>& bytes) {
  Inject(local, remote, port, bytes);
  return true;
}

void MemoryNetwork::Inject(const std::string& from, const std::string& to, std::uint16_t port,
                           std::vector<char> bytes) {
  Datagram d{from, to, port, std::move(bytes), nowMicros_ + delayMicros};
  // Recorded before the loss test and before delayOf is added, so a lost datagram is listed too
  // and dueMicros here holds only the common delay.
  sent.push_back(d);
  if (drop && drop(d)) return;
  // A negative answer counts as 0. At time 5000, with delayMicros 1000 and delayOf giving 500, the
  // datagram falls due at 6500.
  if (delayOf) d.dueMicros += std::max<std::int64_t>(0, delayOf(d));
  if (d.dueMicros <= nowMicros_) {
    Deliver(d);
  } else {
    inFlight_.push_back(std::move(d));
  }
}

std::unique_ptr<Listener> MemoryNetwork::Listen(const std::string& local, std::uint16_t port,
                                                DatagramSink sink) {
  // A destroyed listener only marks its endpoint closed; removing those here frees their port for
  // a new listener.
  std::erase_if(endpoints_, [](const auto& e) { return !e->open; });
  for (const auto& e : endpoints_) {
    if (e->port == port && (e->address == local || e->address.empty() || local.empty())) {
      return nullptr;  // address in use
    }
  }
  auto e = std::make_shared<Endpoint>(Endpoint{local, port, std::move(sink)});
  endpoints_.push_back(e);
  return std::make_unique<MemoryListener>(e);
}

void MemoryNetwork::Advance(std::int64_t micros) {
  nowMicros_ += micros;
  // Split before the first delivery, because a sink may send and so append to inFlight_ while this
  // runs.
  std::vector<Datagram> due;
  std::vector<Datagram> later;
  for (Datagram& d : inFlight_) (d.dueMicros <= nowMicros_ ? due : later).push_back(std::move(d));
  inFlight_ = std::move(later);
  std::stable_sort(due.begin(), due.end(),
                   [](const Datagram& a, const Datagram& b) { return a.dueMicros < b.dueMicros; });
  for (const Datagram& d : due) Deliver(d);
}

void MemoryNetwork::Deliver(const Datagram& d) {
  // Copy: a sink may open or close endpoints.
  const std::vector<std::shared_ptr<Endpoint>> endpoints = endpoints_;
  for (const auto& e : endpoints) {
    if (e->open && e->port == d.port && (e->address.empty() || e->address == d.to)) {
      e->sink(d.from.empty() ? d.to : d.from, d.bytes.data(), d.bytes.size());
      return;
    }
  }
}

}  // namespace platform
