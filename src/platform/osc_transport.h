#pragma once
// The OSC transport on a scene object: a transmitter that sends each message as one datagram
// from a socket of its own, and a receiver that listens on one port. The receiver's thread
// only reads, decodes and queues under a lock; once per frame the main loop takes everything
// queued and hands each message to the handlers bound to its address, in binding order.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/network.h"
#include "platform/object.h"
#include "platform/osc.h"

namespace platform {

class Scene;

class OscTransmitter : public Component {
 public:
  std::string remoteHost;
  int remotePort = 0;
  // The address the sending socket is bound to (this phone's own), or empty for any.
  std::string localAddress;
  // Off: no socket is kept; each send opens, sends and closes its own.
  bool autoConnect = false;
  // Off: every message goes out at once as a datagram of its own (nothing else is supported).
  bool useBundle = false;

  // Encodes and sends one message to (remoteHost, remotePort). A remoteHost that is not a dotted
  // IPv4 address raises a Fault; a socket failure is logged and the message lost.
  void Send(const osc::Message& message);
};

class OscReceiver : public Component {
 public:
  using Handler = std::function<void(const osc::Message&)>;

  // How much may wait for the next frame. Each message is charged its own bytes, and at least
  // one slot's worth (kMaxQueuedBytes / kMaxQueuedMessages), so that neither the bytes nor the
  // count go over. When the queue is full a message from a sender that holds less than the
  // heaviest one takes the place of that sender's newest message: every sender gets its fair
  // share of a frame, whatever the others send. Drops are logged at most once a second per sender.
  static constexpr std::size_t kMaxQueuedMessages = 4096;
  static constexpr std::size_t kMaxQueuedBytes = 8u << 20;
  static constexpr std::size_t kSlotBytes = kMaxQueuedBytes / kMaxQueuedMessages;

  int port = 7000;

  // Messages with exactly this address (case-sensitive) go to `handler`, after the ones bound
  // before it.
  void Bind(std::string address, Handler handler);

  // Opens the socket on `port`, on the pinned address if there is one, else on every address.
  void Start() override;
  ~OscReceiver() override;

  // Hands everything queued to its handlers. The engine calls it once a frame.
  void Drain();
  // Drains every receiver of the scene (the engine's message pump).
  static void DeliverAll(Scene& scene);

  bool listening() const { return listener_ != nullptr; }
  // How many messages wait for the next frame.
  std::size_t queued() const;
  // The receiving side's entry: decodes and queues a datagram (the receiving thread's work),
  // then wakes the engine's sleeping loop (Engine::wakeUp) if it queued anything.
  void Receive(const std::string& from, const char* data, std::size_t size);

 private:
  struct Held {
    std::uint64_t order;  // arrival order over every sender
    std::size_t charge;
    osc::Message message;
  };
  struct Sender {
    std::deque<Held> held;
    std::size_t charged = 0;
  };
  struct Inbox {
    std::mutex mutex;
    std::map<std::string, Sender> senders;
    // The senders by what they hold, the heaviest last.
    std::set<std::pair<std::size_t, std::string>> byCharge;
    std::size_t charged = 0;
    std::size_t count = 0;
    std::uint64_t next = 0;
    log::DropTally drops;
  };
  // Queues one message of `from`, making room as the fair share allows (under the lock).
  static void Queue(Inbox& inbox, const std::string& from, osc::Message message);

  std::vector<std::pair<std::string, Handler>> bindings_;
  // What was dropped and not yet written: by the receiving side, and by the handlers (main loop
  // only; each written at most once a second).
  log::DropTally receiverDrops_;
  log::DropTally handlerDrops_;
  std::unique_ptr<Inbox> inbox_ = std::make_unique<Inbox>();
  std::shared_ptr<Engine::WakeUp> wakeUp_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace platform
