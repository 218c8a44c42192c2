#include "platform/osc_transport.h"

#include "platform/engine.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "platform/parse.h"
#include "platform/scene.h"

namespace platform {

void OscTransmitter::Send(const osc::Message& message) {
  if (!ParseIpv4(remoteHost)) {
    throw Fault("not a dotted IPv4 address: " + osc::ToAscii(remoteHost));
  }
  if (remotePort <= 0 || remotePort > 65535) {
    throw Fault("no remote port set on the transmitter");
  }
  engine().network().Send(localAddress, remoteHost, static_cast<std::uint16_t>(remotePort),
                          osc::Encode(message));
}

void OscReceiver::Bind(std::string address, Handler handler) {
  bindings_.emplace_back(std::move(address), std::move(handler));
}

void OscReceiver::Start() {
  if (port <= 0 || port > 65535) {
    log::Line("OSC receiver: no port to listen on");
    return;
  }
  // The listener, and with it the receiving thread, ends before this component does.
  OscReceiver* self = this;
  listener_ = engine().network().Listen(
      engine().pinnedAddress, static_cast<std::uint16_t>(port),
      [self](const std::string& from, const char* data, std::size_t size) {
        self->Receive(from, data, size);
      });
}

OscReceiver::~OscReceiver() { listener_.reset(); }  // stops the thread before the inbox goes

void OscReceiver::Receive(const std::string& from, const char* data, std::size_t size) {
  std::vector<osc::Message> messages;
  const bool valid = osc::Decode(data, size, messages);
  std::lock_guard<std::mutex> lock(inbox_->mutex);
  if (!valid) {
    ++inbox_->invalid;
    inbox_->lastInvalidFrom = from;
    return;
  }
  for (osc::Message& m : messages) {
    if (inbox_->queue.size() >= kMaxQueuedMessages ||
        inbox_->queuedBytes + size > kMaxQueuedBytes) {
      ++inbox_->dropped;
      continue;
    }
    m.source = from;
    inbox_->queuedBytes += size;
    inbox_->queue.push_back(std::move(m));
  }
}

std::size_t OscReceiver::queued() const {
  std::lock_guard<std::mutex> lock(inbox_->mutex);
  return inbox_->queue.size();
}

void OscReceiver::Drain() {
  std::deque<osc::Message> ready;
  std::size_t dropped = 0;
  std::size_t invalid = 0;
  std::string invalidFrom;
  {
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    ready.swap(inbox_->queue);
    inbox_->queuedBytes = 0;
    std::swap(dropped, inbox_->dropped);
    std::swap(invalid, inbox_->invalid);
    invalidFrom.swap(inbox_->lastInvalidFrom);
  }
  // One line for each burst, however long the flood.
  if (dropped > 0) {
    log::Line("OSC receiver queue full: " + std::to_string(dropped) + " messages dropped");
  }
  if (invalid > 0) {
    log::Line("OSC receiver: " + std::to_string(invalid) +
              " datagrams that are not OSC packets dropped (last from " + invalidFrom + ")");
  }
  // Handlers run outside the lock: a message a handler sends to this phone waits in the queue
  // for the next frame.
  for (const osc::Message& m : ready) {
    for (const auto& [address, handler] : bindings_) {
      if (address == m.address) Guard("message handler", [&] { handler(m); });
    }
  }
}

void OscReceiver::DeliverAll(Scene& scene) {
  for (Component* c : scene.components()) {
    if (auto* r = dynamic_cast<OscReceiver*>(c)) r->Drain();
  }
}

}  // namespace platform
