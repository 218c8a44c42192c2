/*
 * Builds the complete answer to a parsed request head, and separately judges whether messages
 * arrive too fast. Respond tests a request in a fixed order: body, method, WebSocket path, then
 * file lookup. Refuse needs only a status. An answer points at its body, either in a static table
 * of error texts or in the caller's Options, so those Options must outlive the answer. RateGuard
 * asks its TokenBucket first and looks at timing only for messages the bucket turns down.
 */
#include "web/Http.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace web {

namespace {

const std::string kHtml = "text/html; charset=utf-8";
const std::string kPlain = "text/plain; charset=utf-8";

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

void AddCommonHeaders(Answer& answer, const std::string& contentType, std::string_view host) {
  // Inserted at the front so that it stays first whatever headers the answer already holds.
  answer.headers.insert(answer.headers.begin(), {"Content-Type", contentType});
  answer.headers.emplace_back("Content-Security-Policy", ContentSecurityPolicy(host));
  answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
  answer.headers.emplace_back("Cache-Control", "no-store");
  answer.headers.emplace_back("Referrer-Policy", "no-referrer");
}

Answer Status(unsigned status, std::string_view host) {
  Answer answer;
  answer.status = status;
  answer.body = &StatusBody(status);
  AddCommonHeaders(answer, kPlain, host);
  return answer;
}

}  // namespace

const std::string& StatusBody(unsigned status) {
  static const std::map<unsigned, std::string> bodies = {
      {400, "Bad Request\n"},
      {403, "Forbidden\n"},
      {404, "Not Found\n"},
      {405, "Method Not Allowed\n"},
      {413, "Payload Too Large\n"},
      {426, "Upgrade Required\n"},
      {431, "Request Header Fields Too Large\n"},
  };
  static const std::string other = "Error\n";
  const auto it = bodies.find(status);
  return it == bodies.end() ? other : it->second;
}

std::string_view PathOf(std::string_view target) {
  // A mark that is absent gives npos, the largest value, so min picks the earlier mark present, or
  // keeps the whole target when there is none.
  return target.substr(0, std::min(target.find('?'), target.find('#')));
}

const File* RouteFile(std::string_view path, const Options& options) {
  std::string_view wanted = path;
  // Without the empty test, a room with no code would match "/" here, since its size is 0 + 1.
  if (!options.roomCode.empty() && path.size() == options.roomCode.size() + 1 &&
      path.front() == '/' && path.substr(1) == options.roomCode) {
    wanted = "/index.html";
  }
  for (const File& file : options.files) {
    if (file.path == wanted) return &file;
  }
  return nullptr;
}

bool ValidHost(std::string_view host) { return HostPort(host).has_value(); }

std::optional<std::uint16_t> HostPort(std::string_view host) {
  const std::size_t colon = host.find(':');
  const std::string_view name = host.substr(0, colon);
  if (name.empty() || name.size() > 253 || !std::all_of(name.begin(), name.end(), IsHostChar)) {
    return std::nullopt;
  }
  if (colon == std::string_view::npos) return 80;
  const std::string_view digits = host.substr(colon + 1);
  // Five digits reach 99999 at most, so the sum below cannot overflow before the range check.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  unsigned port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<unsigned>(c - '0');
  }
  if (port == 0 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

std::string ContentSecurityPolicy(std::string_view host) {
  // Host text is copied into the header only once it is valid: no space, semicolon or line break
  // can then add a directive or a header.
  if (!ValidHost(host)) return "default-src 'self'";
  return "default-src 'self'; connect-src 'self' ws://" + std::string(host);
}

bool SameOrigin(const RequestHead& head, std::uint16_t ourPort) {
  // A Host without a port counts as 80, so it passes only when we listen on 80.
  const std::optional<std::uint16_t> port = HostPort(head.host);
  return port && *port == ourPort && head.hasOrigin && head.origin == "http://" + head.host;
}

Answer Refuse(unsigned status) {
  Answer answer = Status(status, {});
  answer.close = true;
  return answer;
}

Answer Respond(const RequestHead& head, const Options& options, std::uint16_t ourPort) {
  // Closes whatever keepAlive says, so that leftover body bytes are not taken for the next
  // request.
  if (head.hasBody) {
    Answer answer = Status(413, head.host);
    answer.close = true;
    return answer;
  }
  const bool get = head.method == "GET";
  if (!get && head.method != "HEAD") {
    Answer answer = Status(405, head.host);
    answer.headers.emplace_back("Allow", "GET, HEAD");
    answer.close = !head.keepAlive;
    return answer;
  }
  const std::string_view path = PathOf(head.target);
  // An upgrade on another path gets 404, a plain GET of "/ws" 426, and a foreign origin 403; these
  // refusals all close the connection.
  if (head.upgrade || path == "/ws") {
    Answer answer;
    if (path != "/ws") {
      answer = Status(404, head.host);
    } else if (!head.upgrade || !get) {
      answer = Status(426, head.host);
    } else if (!SameOrigin(head, ourPort)) {
      answer = Status(403, head.host);
    } else {
      answer.status = 101;
      answer.openWebSocket = true;
      return answer;
    }
    answer.close = true;
    return answer;
  }
  Answer answer;
  const File* file = RouteFile(path, options);
  // A path with no file still answers 200, with the short page as its body.
  answer.body = file ? &file->body : &options.otherPage;
  AddCommonHeaders(answer, file ? file->contentType : kHtml, head.host);
  answer.close = !head.keepAlive;
  return answer;
}

TokenBucket::TokenBucket(double rate, double burst)
    : rate_(std::isfinite(rate) && rate > 0 ? rate : 0),
      burst_(std::isfinite(burst) && burst >= 1 ? burst : 1),
      tokens_(burst_) {}

bool TokenBucket::Take(double now) {
  // At rate 20, an empty bucket holds 2 tokens after 0.1 seconds. A clock that steps back adds
  // nothing and leaves last_ alone, so no interval is credited twice.
  if (last_ && now > *last_) tokens_ = std::min(burst_, tokens_ + (now - *last_) * rate_);
  if (!last_ || now > *last_) last_ = now;
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

RateGuard::RateGuard(double rate, double burst, double floodSeconds)
    : bucket_(rate, burst), floodSeconds_(floodSeconds) {}

RateGuard::Verdict RateGuard::Note(double now) {
  if (bucket_.Take(now)) return kPass;
  // Only the gap between drops matters; passed messages do not end a run. With floodSeconds 5,
  // drops every half second from 10.0 give kClose at 15.0, while a gap of a full second starts a
  // new run.
  if (!overSince_ || !(now - lastDrop_ < kQuietSeconds)) overSince_ = now;
  lastDrop_ = now;
  return now - *overSince_ >= floodSeconds_ ? kClose : kDrop;
}

}  // namespace web
