#pragma once
// A bare client of the web table's server for the tests and the benchmark: plain POSIX sockets,
// loopback addresses only, every read bounded by a receive timeout, and just enough WebSocket
// framing to speak to the server (masked frames out, unmasked frames in).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/network.h"

namespace web_client {

// "127.0.0.2:7000" split in two.
inline std::pair<std::string, std::uint16_t> SplitAddress(const std::string& listening) {
  const std::size_t colon = listening.rfind(':');
  return {listening.substr(0, colon),
          static_cast<std::uint16_t>(std::stoi(listening.substr(colon + 1)))};
}

// A connected socket, closed when it goes.
class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  Socket(Socket&& other) noexcept
      : pending_(std::move(other.pending_)), fd_(std::exchange(other.fd_, -1)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(pending_, other.pending_);
    return *this;
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

  // Connects to "address:port" (a loopback address: anything else is refused here), with reads
  // that give up after `timeoutMillis`. `receiveBuffer` > 0 shrinks the socket's buffer.
  static Socket Connect(const std::string& listening, int timeoutMillis = 2000,
                        int receiveBuffer = 0) {
    const auto [address, port] = SplitAddress(listening);
    if (!platform::LoopbackGuard::IsLoopback(address)) return Socket();
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.ok()) return s;
    timeval tv{timeoutMillis / 1000, (timeoutMillis % 1000) * 1000};
    ::setsockopt(s.fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(s.fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const int on = 1;
    ::setsockopt(s.fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (receiveBuffer > 0) {
      ::setsockopt(s.fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (::connect(s.fd_, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) return Socket();
    return s;
  }

  bool Write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // Up to `size` more bytes; "" at the end of the stream, a reset or the timeout.
  std::string ReadSome(std::size_t size = 65536) const {
    std::string buffer(size, '\0');
    const ssize_t n = ::recv(fd_, buffer.data(), size, 0);
    buffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return buffer;
  }

  // Exactly `size` bytes, or nullopt when the stream ends first.
  std::optional<std::string> ReadExactly(std::size_t size) {
    while (pending_.size() < size) {
      const std::string more = ReadSome();
      if (more.empty()) return std::nullopt;
      pending_ += more;
    }
    std::string out = pending_.substr(0, size);
    pending_.erase(0, size);
    return out;
  }

  // Everything up to the end of the stream (or the timeout).
  std::string ReadToEnd() {
    std::string all = std::exchange(pending_, {});
    for (std::string more = ReadSome(); !more.empty(); more = ReadSome()) all += more;
    return all;
  }

  // True when the server has closed (or reset) the socket; false when it is still open after
  // the read timeout.
  bool ClosedByServer() {
    for (;;) {
      char c[4096];
      const ssize_t n = ::recv(fd_, c, sizeof c, 0);
      if (n > 0) continue;
      if (n == 0) return true;
      return errno != EAGAIN && errno != EWOULDBLOCK;
    }
  }

  struct Response {
    int status = 0;
    std::string head;  // the status line and headers
    std::string body;
    std::string Header(std::string_view name) const;
  };
  // One HTTP response: its head, then as many body bytes as its Content-Length says (none when
  // `headOnly`); status 0 when the stream ended first.
  Response ReadResponse(bool headOnly = false);

  // The pending bytes read past a response's end.
  std::string pending_;

 private:
  int fd_ = -1;
};

inline std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

inline std::string Socket::Response::Header(std::string_view name) const {
  const std::string lowered = Lower(head);
  const std::string wanted = "\r\n" + Lower(name) + ":";
  const std::size_t at = lowered.find(wanted);
  if (at == std::string::npos) return {};
  std::size_t start = at + wanted.size();
  while (start < head.size() && head[start] == ' ') ++start;
  return head.substr(start, head.find("\r\n", start) - start);
}

inline Socket::Response Socket::ReadResponse(bool headOnly) {
  Response r;
  std::size_t end;
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
    const std::string more = ReadSome();
    if (more.empty()) return r;
    pending_ += more;
  }
  r.head = pending_.substr(0, end + 2);
  pending_.erase(0, end + 4);
  if (r.head.size() < 12 || r.head.compare(0, 5, "HTTP/") != 0) return r;
  r.status = std::atoi(r.head.c_str() + 9);
  const std::string length = r.Header("Content-Length");
  if (!headOnly && !length.empty()) {
    auto body = ReadExactly(static_cast<std::size_t>(std::stoull(length)));
    if (!body) {
      r.status = 0;
      return r;
    }
    r.body = *body;
  }
  return r;
}

// A GET (or any method) of `target` with the given Host and extra header lines.
inline std::string Request(std::string_view method, std::string_view target, std::string_view host,
                           std::string_view extra = {}) {
  return std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: " +
         std::string(host) + "\r\n" + std::string(extra) + "\r\n";
}

// The upgrade of a WebSocket at `target`; `origin` empty sends none.
inline std::string Upgrade(std::string_view target, std::string_view host, std::string_view origin) {
  std::string extra =
      "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  if (!origin.empty()) extra += "Origin: " + std::string(origin) + "\r\n";
  return Request("GET", target, host, extra);
}

// One frame as a client sends it (the last of its message unless `last` is false), masked with
// a fixed key.
inline std::string Frame(std::string_view payload, std::uint8_t opcode = 1, bool last = true) {
  std::string f;
  f += static_cast<char>((last ? 0x80 : 0) | opcode);
  const std::size_t n = payload.size();
  if (n < 126) {
    f += static_cast<char>(0x80 | n);
  } else if (n < 65536) {
    f += static_cast<char>(0x80 | 126);
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 0xff);
  } else {
    f += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) f += static_cast<char>((n >> shift) & 0xff);
  }
  const char key[4] = {0x12, 0x34, 0x56, 0x78};
  f.append(key, 4);
  for (std::size_t i = 0; i < n; ++i) f += static_cast<char>(payload[i] ^ key[i % 4]);
  return f;
}

struct ServerFrame {
  std::uint8_t opcode = 0;  // 1 text, 2 binary, 8 close, 9 ping, 10 pong
  std::string payload;
  int CloseCode() const {
    return payload.size() >= 2 ? (static_cast<unsigned char>(payload[0]) << 8) |
                                     static_cast<unsigned char>(payload[1])
                               : 0;
  }
};

// One frame from the server (unmasked); nullopt when the stream ends first.
inline std::optional<ServerFrame> ReadFrame(Socket& s) {
  const auto head = s.ReadExactly(2);
  if (!head) return std::nullopt;
  ServerFrame frame;
  frame.opcode = static_cast<std::uint8_t>((*head)[0] & 0x0f);
  std::uint64_t n = static_cast<unsigned char>((*head)[1]) & 0x7f;
  if (n >= 126) {
    const auto more = s.ReadExactly(n == 126 ? 2 : 8);
    if (!more) return std::nullopt;
    n = 0;
    for (const char c : *more) n = (n << 8) | static_cast<unsigned char>(c);
  }
  const auto payload = s.ReadExactly(static_cast<std::size_t>(n));
  if (!payload) return std::nullopt;
  frame.payload = *payload;
  return frame;
}

// A socket with its WebSocket open at "/ws", as the page opens it; !ok() when refused.
inline Socket OpenWebSocket(const std::string& listening, int timeoutMillis = 2000,
                            int receiveBuffer = 0) {
  Socket s = Socket::Connect(listening, timeoutMillis, receiveBuffer);
  if (!s.ok() || !s.Write(Upgrade("/ws", listening, "http://" + listening))) return Socket();
  if (s.ReadResponse(true).status != 101) return Socket();
  return s;
}

}  // namespace web_client
