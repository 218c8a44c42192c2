#pragma once
// Datagram networking under the OSC transport. `Network` is the seam: the game uses real UDP
// sockets (UdpNetwork); tests run several phones in one process over a MemoryNetwork, with loss
// and delay of their choosing.
//
// Loopback-only mode: once it is on (LoopbackGuard::Enable(), or LOTERIA_LOOPBACK_ONLY=1 in the
// environment), the real sockets refuse, with a log line, every send to and every bind to an
// address outside 127.0.0.0/8 (the wildcard address included), and a subnet scan from an
// address that was not pinned on the command line. It cannot be turned off again. Every test
// and benchmark runs with it on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Called on the receiving thread with the sender's dotted address and the datagram's bytes.
using DatagramSink = std::function<void(const std::string& from, const char* data, std::size_t size)>;

// A bound receiving socket; it stops receiving when destroyed.
class Listener {
 public:
  virtual ~Listener() = default;
};

class Network {
 public:
  virtual ~Network() = default;
  // Sends one datagram to (remote, port) from a fresh socket bound to `local` (empty: any
  // address) and closes it. Failures are logged and the datagram is lost; returns false then.
  virtual bool Send(const std::string& local, const std::string& remote, std::uint16_t port,
                    const std::vector<char>& bytes) = 0;
  // Opens the receiving socket on (local, port); empty `local` is every local address. Returns
  // null, with a log line, when it cannot be opened.
  virtual std::unique_ptr<Listener> Listen(const std::string& local, std::uint16_t port,
                                           DatagramSink sink) = 0;
  // Whether a scan of a whole /24 from `local` may go out; `pinned` says whether the address
  // was given on the command line rather than detected.
  virtual bool MayScanFrom(const std::string& local, bool pinned) const {
    (void)local;
    (void)pinned;
    return true;
  }
};

namespace LoopbackGuard {
// Turns loopback-only mode on for the rest of the process.
void Enable();
// True once enabled, or when LOTERIA_LOOPBACK_ONLY is set to anything but "" or "0".
bool Enabled();
// Whether `dotted` is an IPv4 address inside 127.0.0.0/8.
bool IsLoopback(std::string_view dotted);
}  // namespace LoopbackGuard

// Real POSIX UDP. Each send opens its own socket (address reuse allowed, fragmenting allowed,
// bound to the local address), sends and closes it. The receiving socket has a thread of its
// own that only reads and hands each datagram to the sink.
class UdpNetwork : public Network {
 public:
  bool Send(const std::string& local, const std::string& remote, std::uint16_t port,
            const std::vector<char>& bytes) override;
  std::unique_ptr<Listener> Listen(const std::string& local, std::uint16_t port,
                                   DatagramSink sink) override;
  bool MayScanFrom(const std::string& local, bool pinned) const override;
};

// An in-memory network for tests: endpoints by (address, port), each datagram delivered to the
// endpoint bound to its exact recipient or to the wildcard on that port. Datagrams may be
// dropped (`drop`) or held back (`delayMicros`, released by Advance). Delivery calls the sink
// on the sending thread.
class MemoryNetwork : public Network {
 public:
  struct Datagram {
    std::string from;
    std::string to;
    std::uint16_t port = 0;
    std::vector<char> bytes;
    std::int64_t dueMicros = 0;
  };

  bool Send(const std::string& local, const std::string& remote, std::uint16_t port,
            const std::vector<char>& bytes) override;
  std::unique_ptr<Listener> Listen(const std::string& local, std::uint16_t port,
                                   DatagramSink sink) override;

  // Network time moves on; held datagrams whose delay has passed are delivered, in the order
  // they fall due (in send order when they fall due together).
  void Advance(std::int64_t micros);
  // Puts a datagram on the wire as if `from` had sent it (a spoofer or a foreign program).
  void Inject(const std::string& from, const std::string& to, std::uint16_t port,
              std::vector<char> bytes);

  // Loss: a datagram for which this returns true is lost.
  std::function<bool(const Datagram&)> drop;
  // Every datagram is held this long; `delayOf`, when set, adds a delay of each datagram's own,
  // so that a later datagram may overtake an earlier one.
  std::int64_t delayMicros = 0;
  std::function<std::int64_t(const Datagram&)> delayOf;
  // Every datagram that was sent (lost ones included), in order.
  std::vector<Datagram> sent;

 private:
  struct Endpoint;
  class MemoryListener;
  void Deliver(const Datagram& d);

  std::int64_t nowMicros_ = 0;
  std::vector<Datagram> inFlight_;
  std::vector<std::shared_ptr<Endpoint>> endpoints_;
};

}  // namespace platform
