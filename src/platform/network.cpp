/*
 * Sends and receives datagrams over IPv4 UDP sockets. Send checks the loopback guard, parses the
 * addresses, then opens, sets up and uses a socket that lives for that one call. Listen makes the
 * same checks, binds, and hands the socket together with an eventfd to a UdpListener, whose thread
 * calls the sink until the destructor signals the eventfd. Failures are logged where they occur
 * and come back as false or null.
 */
#include "platform/network.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/log.h"
#include "platform/parse.h"

namespace platform {

namespace {

// Set to true by Enable and never back; atomic because sockets may be used on other threads than
// the one that enables the mode.
std::atomic<bool> loopbackOnly{false};

bool EnvironmentAsksLoopbackOnly() {
  const char* v = std::getenv("LOTERIA_LOOPBACK_ONLY");
  return v != nullptr && *v != '\0' && std::string_view(v) != "0";
}

// Leaves `out` as it was when the text does not parse. The value is stored in network byte order,
// which is why IsLoopback turns it round with ntohl before looking at the first octet.
bool ParseIPv4(std::string_view dotted, in_addr& out) {
  const std::optional<std::uint32_t> address = ParseIpv4(dotted);
  if (address) out.s_addr = *address;
  return address.has_value();
}

std::string ErrorText(int error) { return std::strerror(error); }

// A socket that closes itself.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }
  // Gives up ownership: with fd_ at -1 the destructor closes nothing, and the caller must close
  // the descriptor.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

sockaddr_in Endpoint(const in_addr& address, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr = address;
  sa.sin_port = htons(port);
  return sa;
}

class UdpListener : public Listener {
 public:
  // Takes ownership of both descriptors. The thread starts in the body, when the descriptors and
  // the sink it uses are already in place.
  UdpListener(int fd, int wake, DatagramSink sink) : fd_(fd), wake_(wake), sink_(std::move(sink)) {
    thread_ = std::thread([this] { Read(); });
  }
  // The order matters: wake the thread, wait for it to end, and only then close. Closed earlier, a
  // descriptor number could be reused while the thread still polls it. After the join no sink call
  // is running or will follow. A sink must not destroy its own listener, as the thread would then
  // be joining itself.
  ~UdpListener() override {
    const std::uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
      log::Line("UDP receiver: could not wake its thread: " + ErrorText(errno));
    }
    thread_.join();
    ::close(fd_);
    ::close(wake_);
  }

 private:
  // The receiving thread: read, hand over, nothing else.
  void Read() {
    // Larger than the biggest payload a UDP datagram over IPv4 can have (65507 bytes), so none is
    // cut short.
    std::vector<char> buffer(65536);
    // Keeps a lasting receive error to one log line; the next datagram that arrives resets it.
    bool reported = false;
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        log::Line("UDP receiver stopped: " + ErrorText(errno));
        return;
      }
      // Looked at before the socket, so steady traffic cannot put off the shutdown. Datagrams
      // still queued are then left unread.
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      // poll may report a datagram that the kernel then discards, for instance for a bad checksum.
      // A blocking read would wait there and miss the wake-up; MSG_DONTWAIT returns EAGAIN and the
      // loop polls again.
      const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (n < 0) {
        if (errno != EAGAIN && errno != EINTR && !reported) {
          log::Line("UDP receive failed: " + ErrorText(errno));
          reported = true;
        }
        continue;
      }
      reported = false;
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
      sink_(text, buffer.data(), static_cast<std::size_t>(n));
    }
  }

  int fd_;
  int wake_;
  DatagramSink sink_;
  std::thread thread_;
};

}  // namespace

namespace LoopbackGuard {

void Enable() { loopbackOnly = true; }

bool Enabled() {
  // The environment is read once, at the first call; changing the variable later has no effect.
  static const bool fromEnvironment = EnvironmentAsksLoopbackOnly();
  return fromEnvironment || loopbackOnly.load();
}

bool IsLoopback(std::string_view dotted) {
  in_addr a{};
  // In host order a loopback address such as 0x7F000001 shifted right by 24 leaves 0x7F, which is
  // 127. Text that does not parse is not loopback.
  return ParseIPv4(dotted, a) && (ntohl(a.s_addr) >> 24) == 127;
}

}  // namespace LoopbackGuard

bool UdpNetwork::Send(const std::string& local, const std::string& remote, std::uint16_t port,
                      const std::vector<char>& bytes) {
  if (LoopbackGuard::Enabled() &&
      (!LoopbackGuard::IsLoopback(remote) || (!local.empty() && !LoopbackGuard::IsLoopback(local)))) {
    log::Line("Loopback-only: refused a datagram from " + (local.empty() ? "any" : local) +
              " to " + remote);
    return false;
  }
  in_addr to{};
  in_addr from{};
  if (!ParseIPv4(remote, to) || (!local.empty() && !ParseIPv4(local, from))) {
    log::Line("UDP send: not an IPv4 address: " + remote + " (from " + local + ")");
    return false;
  }
  Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (s.fd() < 0) {
    log::Line("UDP send: no socket: " + ErrorText(errno));
    return false;
  }
  const int on = 1;
  // May fragment: a full room's list is longer than one Ethernet frame holds, and the network
  // fragments and reassembles it with its bytes unchanged.
  const int mayFragment = IP_PMTUDISC_DONT;
  if (::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::setsockopt(s.fd(), IPPROTO_IP, IP_MTU_DISCOVER, &mayFragment, sizeof mayFragment) != 0) {
    log::Line("UDP send: socket options refused: " + ErrorText(errno));
    return false;
  }
  if (!local.empty()) {
    // Port 0 lets the kernel choose the source port; only the source address is fixed.
    const sockaddr_in sa = Endpoint(from, 0);
    if (::bind(s.fd(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
      log::Line("UDP send: cannot bind to " + local + ": " + ErrorText(errno));
      return false;
    }
  }
  const sockaddr_in sa = Endpoint(to, port);
  // Success means that the kernel took the datagram, not that it arrived.
  if (::sendto(s.fd(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&sa),
               sizeof sa) < 0) {
    log::Line("UDP send to " + remote + " failed: " + ErrorText(errno));
    return false;
  }
  return true;
}

std::unique_ptr<Listener> UdpNetwork::Listen(const std::string& local, std::uint16_t port,
                                             DatagramSink sink) {
  const std::string where = (local.empty() ? "*" : local) + ":" + std::to_string(port);
  if (LoopbackGuard::Enabled() && !LoopbackGuard::IsLoopback(local)) {
    log::Line("Loopback-only: refused to receive on " + where);
    return nullptr;
  }
  in_addr address{};
  address.s_addr = htonl(INADDR_ANY);
  if (!local.empty() && !ParseIPv4(local, address)) {
    log::Line("UDP receiver: not an IPv4 address: " + local);
    return nullptr;
  }
  Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (s.fd() < 0) {
    log::Line("UDP receiver: no socket: " + ErrorText(errno));
    return nullptr;
  }
  // No address reuse here: on Linux it would let a second phone bind the very same address and
  // port without an error, and one of the two would then silently receive nothing.
  const sockaddr_in sa = Endpoint(address, port);
  if (::bind(s.fd(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
    log::Line("UDP receiver: cannot open " + where + ": " + ErrorText(errno));
    return nullptr;
  }
  // The counter starts at 0, so the handle stays unreadable until the listener's destructor writes
  // to it.
  Socket wake(::eventfd(0, EFD_CLOEXEC));
  if (wake.fd() < 0) {
    log::Line("UDP receiver: no wake-up handle: " + ErrorText(errno));
    return nullptr;
  }
  // Up to here an early return closes both descriptors through Socket; from here on the listener
  // owns them.
  const int wakeFd = wake.Release();
  return std::make_unique<UdpListener>(s.Release(), wakeFd, std::move(sink));
}

// With the guard on, a detected address is refused even if it is loopback; it has to be pinned as
// well.
bool UdpNetwork::MayScanFrom(const std::string& local, bool pinned) const {
  return !LoopbackGuard::Enabled() || (pinned && LoopbackGuard::IsLoopback(local));
}

}  // namespace platform
