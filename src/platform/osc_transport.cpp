#include "platform/osc_transport.h"

#include <algorithm>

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
  // A sleeping frame loop is woken for each datagram queued.
  wakeUp_ = engine().wakeUp();
  // The listener, and with it the receiving thread, ends before this component does.
  OscReceiver* self = this;
  listener_ = engine().network().Listen(
      engine().pinnedAddress, static_cast<std::uint16_t>(port),
      [self](const std::string& from, const char* data, std::size_t size) {
        self->Receive(from, data, size);
      });
}

OscReceiver::~OscReceiver() { listener_.reset(); }  // stops the thread before the inbox goes

namespace {

constexpr const char* kOverShare = "over its share of the frame";
constexpr const char* kNotOsc = "not OSC";

std::string ReceiverDropLine(const log::DropTally::Drop& d) {
  const std::string from = d.sender.empty() ? "other senders" : d.sender;
  if (d.kind == kNotOsc) {
    return "OSC receiver: " + std::to_string(d.count) +
           " datagrams that are not OSC packets dropped, from " + from + " (the last: " +
           d.detail + ")";
  }
  return "OSC receiver queue full: " + std::to_string(d.count) + " messages dropped, from " +
         from + ", over its share of the frame";
}

}  // namespace

void OscReceiver::Receive(const std::string& from, const char* data, std::size_t size) {
  std::vector<osc::Message> messages;
  std::string why;
  const bool valid = osc::Decode(data, size, messages, &why);
  {
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    if (!valid) {
      inbox_->drops.Add(from, kNotOsc, why);
      return;
    }
    for (osc::Message& m : messages) {
      m.source = from;
      Queue(*inbox_, from, std::move(m));
    }
  }
  // The frame that drains it runs now, not when a sleeping loop next looks.
  if (!messages.empty() && wakeUp_ != nullptr) (*wakeUp_)();
}

void OscReceiver::Queue(Inbox& inbox, const std::string& from, osc::Message message) {
  const std::size_t charge = std::max(message.wireSize, kSlotBytes);
  auto found = inbox.senders.find(from);
  const std::size_t holds = found == inbox.senders.end() ? 0 : found->second.charged;
  while (inbox.charged + charge > kMaxQueuedBytes) {
    // Room is made only from a sender that would still hold more than this one.
    if (inbox.byCharge.empty()) {
      inbox.drops.Add(from, kOverShare);
      return;
    }
    const auto& [heaviestCharge, heaviestName] = *inbox.byCharge.rbegin();
    if (heaviestName == from || heaviestCharge <= holds + charge) {
      inbox.drops.Add(from, kOverShare);
      return;
    }
    const std::string heaviest = heaviestName;  // the set entry changes below
    Sender& h = inbox.senders[heaviest];
    inbox.byCharge.erase(inbox.byCharge.find({h.charged, heaviest}));
    inbox.charged -= h.held.back().charge;
    h.charged -= h.held.back().charge;
    --inbox.count;
    h.held.pop_back();
    inbox.drops.Add(heaviest, kOverShare);
    if (h.held.empty()) {
      inbox.senders.erase(heaviest);
    } else {
      inbox.byCharge.insert({h.charged, heaviest});
    }
  }
  Sender& s = inbox.senders[from];
  if (s.charged > 0) inbox.byCharge.erase({s.charged, from});
  s.charged += charge;
  s.held.push_back({inbox.next++, charge, std::move(message)});
  inbox.byCharge.insert({s.charged, from});
  inbox.charged += charge;
  ++inbox.count;
}

std::size_t OscReceiver::queued() const {
  std::lock_guard<std::mutex> lock(inbox_->mutex);
  return inbox_->count;
}

void OscReceiver::Drain() {
  std::map<std::string, Sender> senders;
  log::DropTally drops;
  {
    std::lock_guard<std::mutex> lock(inbox_->mutex);
    senders.swap(inbox_->senders);
    inbox_->byCharge.clear();
    inbox_->charged = 0;
    inbox_->count = 0;
    std::swap(drops, inbox_->drops);
  }
  const std::int64_t now = engine().clock().timeMicros();
  receiverDrops_.Merge(drops);
  receiverDrops_.FlushEvery(ReceiverDropLine, now);
  // Every sender's messages, back in the order they arrived.
  std::vector<Held> ready;
  for (auto& [name, sender] : senders) {
    for (Held& h : sender.held) ready.push_back(std::move(h));
  }
  std::sort(ready.begin(), ready.end(),
            [](const Held& a, const Held& b) { return a.order < b.order; });
  // Handlers run outside the lock: a message a handler sends to this phone waits in the queue
  // for the next frame. What they drop is summed, and written after them.
  {
    log::DropScope scope(handlerDrops_);
    for (const Held& h : ready) {
      for (const auto& binding : bindings_) {
        const Handler& handler = binding.second;
        if (binding.first == h.message.address) {
          Guard("message handler", [&] { handler(h.message); });
        }
      }
    }
  }
  log::FlushDropped(handlerDrops_, now);
}

void OscReceiver::DeliverAll(Scene& scene) {
  const std::vector<OscReceiver*>& receivers = scene.receivers();
  for (std::size_t i = 0, n = receivers.size(); i < n; ++i) receivers[i]->Drain();
}

}  // namespace platform
