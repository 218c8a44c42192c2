#pragma once
// What the web table's server answers, apart from any socket: a request's head as plain text in,
// the answer's status, headers and body out. BeastServer.cpp reads the bytes and writes the
// answer; everything it decides is decided here, where tests and the fuzzer reach it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/Server.h"

namespace web {

// A request's head, as the parser read it.
struct RequestHead {
  std::string method;  // "GET"
  std::string target;  // "/ABCD?x=1"
  std::string host;    // the Host header's value ("" when absent)
  std::string origin;  // the Origin header's value
  bool hasOrigin = false;
  bool upgrade = false;   // a WebSocket upgrade
  bool hasBody = false;   // a length above 0 or a chunked body
  bool keepAlive = false;
};

struct Answer {
  unsigned status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type first
  const std::string* body = nullptr;  // nullptr: an empty body
  bool openWebSocket = false;          // status 101 to come: hand the socket to the WebSocket
  bool close = false;                  // close the connection after the answer
};

// The part of `target` that routes: up to the first '?' or '#'.
std::string_view PathOf(std::string_view target);

// The file `path` names: "/<roomCode>" the page, a listed file by its exact path; nullptr for
// any other path (the short page).
const File* RouteFile(std::string_view path, const Options& options);

// Whether `host` is a Host header made of host-name or dotted-address characters with an
// optional ":port": letters, digits, '.', '-', and digits after one ':'.
bool ValidHost(std::string_view host);
// The port a valid Host header names (80 without one); nullopt when it is not valid.
std::optional<std::uint16_t> HostPort(std::string_view host);

// "default-src 'self'; connect-src 'self' ws://HOST" for a valid Host, else "default-src 'self'".
std::string ContentSecurityPolicy(std::string_view host);

// Whether a WebSocket upgrade comes from our own page: its Origin is "http://" + its Host
// header, and that Host names our port.
bool SameOrigin(const RequestHead& head, std::uint16_t ourPort);

// The whole answer to one request, with every header this server puts on an answer.
Answer Respond(const RequestHead& head, const Options& options, std::uint16_t ourPort);
// The answer to a request that never came whole: 400, 413 or 431.
Answer Refuse(unsigned status);

// The short bodies of the error answers ("Not Found"), kept for the life of the process.
const std::string& StatusBody(unsigned status);

// A head as the server's parser reads it from raw bytes (with limits' header and body limits):
// the head, or the status of the refusal (400 unreadable, 413 body over the limit, 431 head over
// it), or nothing yet when the bytes end before the head does. Built with the server
// (BeastServer.cpp), for the tests and the fuzzer.
struct ParsedHead {
  std::optional<RequestHead> head;
  unsigned refusal = 0;
};
ParsedHead ParseHead(std::string_view bytes, const Limits& limits);

// A socket's message rate: a bucket of `burst` tokens filled at `rate` a second, one token a
// message. Times are seconds on any steady clock.
class TokenBucket {
 public:
  TokenBucket(double rate, double burst);
  // Takes a token at `now`; false when there is none (the message is dropped).
  bool Take(double now);

 private:
  double rate_;
  double burst_;
  double tokens_;
  std::optional<double> last_;
};

// A bucket, and how long its socket has gone on sending over it: dropped messages with no quiet
// second between them (kQuietSeconds) for `floodSeconds`, and the socket is to be closed.
class RateGuard {
 public:
  enum Verdict { kPass, kDrop, kClose };
  static constexpr double kQuietSeconds = 1;
  RateGuard(double rate, double burst, double floodSeconds);
  Verdict Note(double now);

 private:
  TokenBucket bucket_;
  double floodSeconds_;
  std::optional<double> overSince_;
  double lastDrop_ = 0;
};

}  // namespace web
