// The web table's server: what it answers (routing, headers, refusals) as plain functions, and
// the real server on a loopback address of the test's own with bare sockets as its clients. The
// server's socket deadlines are wall-clock; the tests set them to fractions of a second.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "test_support.h"
#include "web/Http.h"
#include "web/Server.h"
#include "web_client.h"

namespace {

using web_client::Frame;
using web_client::OpenWebSocket;
using web_client::ReadFrame;
using web_client::Request;
using web_client::Socket;
using web_client::Upgrade;

// The tests take `sizeof` of this to get the page's length, so it must stay a char array: a
// pointer would give the size of the pointer. It must also differ from `kOther`, since the tests
// tell the two pages apart by comparing bodies.
const char kPage[] = "<!doctype html><title>mesa</title>";
// The accented letters take two bytes each in UTF-8, so this body comes back whole over HTTP if
// Content-Length counts bytes; a count of characters would cut it short in the client.
const char kOther[] = "<!doctype html><p>Escanea el código de la mesa para jugar.</p>";

// The options shared by the plain-function tests and the real server. Tests that need other limits
// change their own copy before starting, so a new default here reaches all of them.
web::Options TableOptions(const std::string& address) {
  web::Options o;
  o.address = address;
  // With port 0 the kernel picks a port, so test runs don't compete for a fixed one. The real port
  // is read back through `Listening()`.
  o.port = 0;  // a free one
  o.roomCode = "ABCD";
  // The order matters: the request tests point at `files[0]` as the page and `files[1]` as the
  // style sheet.
  o.files = {{"/index.html", "text/html; charset=utf-8", kPage},
             {"/style.css", "text/css; charset=utf-8", "body{}"},
             {"/app.js", "text/javascript; charset=utf-8", "export {};"},
             {"/cards.json", "application/json", "[]"}};
  o.otherPage = kOther;
  // Short, so that the tests of slow and idle sockets end quickly. Tests that keep a plain
  // connection waiting on purpose raise it to 5 s, or the server would cut it off under them.
  o.limits.requestSeconds = 0.3;
  // Longer than the 2 s that the tests' polls and reads wait, so pings stay out of the frames a
  // test reads unless it lowers this.
  o.limits.pingSeconds = 5;
  return o;
}

// ---------------------------------------------------------------------------------------------
// The answers, without sockets.

TEST(WebAnswers, PathsRouteToTheirFilesAndEverythingElseToTheOtherPage) {
  const web::Options o = TableOptions("127.0.0.1");
  struct Case {
    const char* target;
    const char* file;  // nullptr: the other page
  } cases[] = {
      {"/ABCD", "/index.html"},
      {"/ABCD?from=qr", "/index.html"},
      {"/ABCD#x", "/index.html"},
      {"/style.css", "/style.css"},
      {"/app.js?v=2", "/app.js"},
      {"/cards.json", "/cards.json"},
      {"/", nullptr},
      {"", nullptr},
      {"/abcd", nullptr},
      {"/ABCDE", nullptr},
      {"/ABC", nullptr},
      {"ABCD", nullptr},
      {"//ABCD", nullptr},
      {"/ABCD/", nullptr},
      {"/style.css/", nullptr},
      {"/../etc/passwd", nullptr},
      {"/%2e%2e/etc/passwd", nullptr},
      {"/%41BCD", nullptr},
      {"/.%2fstyle.css", nullptr},
      {"/ws", nullptr},
  };
  for (const Case& c : cases) {
    // `PathOf` cuts the query and the fragment, then `RouteFile` compares what is left literally:
    // "/ABCD?from=qr" becomes "/ABCD" and gives the page. Nothing is decoded or normalised, so
    // "/%41BCD" stays unmatched although %41 is an A, and so do "/abcd" and "/ABCD/".
    const web::File* f = web::RouteFile(web::PathOf(c.target), o);
    if (c.file == nullptr) {
      EXPECT_EQ(f, nullptr) << c.target;
    } else {
      ASSERT_NE(f, nullptr) << c.target;
      EXPECT_EQ(f->path, c.file) << c.target;
    }
  }
  // With an empty code, "/" followed by the code is just "/", so a router that only joined and
  // compared the two would serve the game's page at the root.
  web::Options noCode = o;
  noCode.roomCode.clear();
  EXPECT_EQ(web::RouteFile("/", noCode), nullptr) << "a room without a code serves no page at /";
}

// A valid Host yields its port, 80 when it names none. The port must be decimal digits from 1 to
// 65535, and the name must be made of plain host characters, which rules out brackets, spaces,
// quotes, "@" and bytes above ASCII.
TEST(WebAnswers, HostHeadersAreHostNameCharactersWithAPort) {
  struct Case {
    const char* host;
    int port;  // -1: not valid
  } cases[] = {
      {"127.0.0.2:7000", 7000}, {"mesa.lan:7000", 7000}, {"mesa-1.lan", 80},
      {"127.0.0.2:65535", 65535}, {"", -1}, {":7000", -1}, {"mesa.lan:", -1},
      {"mesa.lan:0", -1}, {"mesa.lan:65536", -1}, {"mesa.lan:123456", -1},
      {"mesa.lan:70a0", -1}, {"mesa.lan:7000:1", -1}, {"[::1]:7000", -1},
      {"mesa lan:7000", -1}, {"mesa.lan;x:7000", -1}, {"mesa.lan\r\nX: y", -1},
      {"me'sa", -1}, {"m\xc3\xa9sa", -1}, {"user@mesa", -1},
  };
  for (const Case& c : cases) {
    const auto port = web::HostPort(c.host);
    if (c.port < 0) {
      EXPECT_FALSE(port.has_value()) << c.host;
      // The policy repeats the Host inside a response header, so a Host that fails the check must
      // leave no trace there: "mesa.lan\r\nX: y" would otherwise start a header line of its own.
      // The policy then falls back to its fixed part.
      EXPECT_EQ(web::ContentSecurityPolicy(c.host), "default-src 'self'") << c.host;
    } else {
      ASSERT_TRUE(port.has_value()) << c.host;
      EXPECT_EQ(*port, c.port) << c.host;
      // A valid Host is repeated as it came, port included, so the page may open its WebSocket
      // back to the name it was loaded from.
      EXPECT_EQ(web::ContentSecurityPolicy(c.host),
                std::string("default-src 'self'; connect-src 'self' ws://") + c.host);
    }
  }
  // Every character here is allowed in a name; it is the length of 300 that has to be refused.
  EXPECT_FALSE(web::ValidHost(std::string(300, 'a')));
}

// A request's head: its method, target and Host, with an Origin (nullptr: none), an upgrade and a
// body when asked.
web::RequestHead Head(const char* method, const char* target, const std::string& host,
                      const char* origin = nullptr, bool upgrade = false, bool body = false) {
  web::RequestHead h;
  h.method = method;
  h.target = target;
  h.host = host;
  // A missing Origin and an empty one are different states, so the flag is kept apart from the
  // text. The check on the next line also keeps a null pointer out of the string's assignment,
  // which would be undefined.
  h.hasOrigin = origin != nullptr;
  if (origin) h.origin = origin;
  h.upgrade = upgrade;
  h.hasBody = body;
  return h;
}

// Runs `Respond` on ready-made heads. The expected order of refusals shows in the mixed cases: a
// POST with a body gets 413 rather than 405, and an upgrade on another path gets 404 even though
// its Origin is right.
TEST(WebAnswers, EachRequestHasItsStatusAndEveryAnswerItsHeaders) {
  const web::Options o = TableOptions("127.0.0.1");
  // The port must equal the 7000 given to `Respond` below. The case on 7001 has a Host and an
  // Origin that agree with each other and is still refused, because neither names the server's own
  // port.
  const std::string host = "mesa.lan:7000";
  const std::string origin = "http://" + host;
  struct Case {
    const char* what;
    web::RequestHead head;
    unsigned status;
    // Compared by address, not by text: the answer must point at the body held in the options. The
    // options therefore have to outlive the answer. nullptr leaves the address unchecked.
    const std::string* body;
  } cases[] = {
      {"the page", Head("GET", "/ABCD", host), 200, &o.files[0].body},
      {"a file", Head("GET", "/style.css", host), 200, &o.files[1].body},
      {"an unknown path", Head("GET", "/nada", host), 200, &o.otherPage},
      {"HEAD of the page", Head("HEAD", "/ABCD", host), 200, &o.files[0].body},
      {"a POST", Head("POST", "/ABCD", host), 405, nullptr},
      {"a PUT", Head("PUT", "/style.css", host), 405, nullptr},
      {"a method in lower case", Head("get", "/ABCD", host), 405, nullptr},
      {"a body", Head("GET", "/ABCD", host, nullptr, false, true), 413, nullptr},
      {"a POST with a body", Head("POST", "/ABCD", host, nullptr, false, true), 413, nullptr},
      {"/ws without an upgrade", Head("GET", "/ws", host), 426, nullptr},
      {"an upgrade elsewhere", Head("GET", "/ABCD", host, origin.c_str(), true), 404, nullptr},
      {"an upgrade without Origin", Head("GET", "/ws", host, nullptr, true), 403, nullptr},
      {"an upgrade from another page", Head("GET", "/ws", host, "http://evil.lan:7000", true), 403,
       nullptr},
      {"an upgrade under https", Head("GET", "/ws", host, "https://mesa.lan:7000", true), 403,
       nullptr},
      {"an upgrade under another port",
       Head("GET", "/ws", "mesa.lan:7001", "http://mesa.lan:7001", true), 403, nullptr},
      {"an upgrade with a null Origin", Head("GET", "/ws", host, "null", true), 403, nullptr},
      {"an upgrade with no Host", Head("GET", "/ws", "", "http://", true), 403, nullptr},
      {"the page's upgrade", Head("GET", "/ws?x=1", host, origin.c_str(), true), 101, nullptr},
  };
  for (const Case& c : cases) {
    const web::Answer a = web::Respond(c.head, o, 7000);
    EXPECT_EQ(a.status, c.status) << c.what;
    // An accepted upgrade has no page to send, so the checks of body and headers below are skipped
    // for it.
    if (c.status == 101) {
      EXPECT_TRUE(a.openWebSocket) << c.what;
      continue;
    }
    EXPECT_FALSE(a.openWebSocket) << c.what;
    if (c.body) {
      // HEAD expects the same body pointer as GET. Leaving the bytes out while still stating their
      // length is left to the sending, which the keep-alive test checks on a real socket.
      EXPECT_EQ(a.body, c.body) << c.what;
    }
    if (c.status >= 400) {
      EXPECT_NE(a.body, nullptr) << c.what;
    }
    // Fatal, because the next line reads the first header and an empty list would be read out of
    // bounds.
    ASSERT_FALSE(a.headers.empty()) << c.what;
    EXPECT_EQ(a.headers[0].first, "Content-Type") << c.what;
    // As a map, the headers can be checked by name whatever their order. A name that is absent
    // reads as "", which fails the comparison instead of throwing.
    std::map<std::string, std::string> h(a.headers.begin(), a.headers.end());
    EXPECT_EQ(h["X-Content-Type-Options"], "nosniff") << c.what;
    EXPECT_EQ(h["Cache-Control"], "no-store") << c.what;
    EXPECT_EQ(h["Referrer-Policy"], "no-referrer") << c.what;
    EXPECT_EQ(h["Content-Security-Policy"], web::ContentSecurityPolicy(c.head.host)) << c.what;
  }
  // The quote makes the Host invalid, so the policy is the fixed one. This line also pins the
  // policy as the second header, right after Content-Type.
  EXPECT_EQ(web::Respond(Head("GET", "/ABCD", "evil\"host"), o, 7000).headers.at(1).second,
            "default-src 'self'");
}

// `ParseHead` has three outcomes: a head, a refusal status, or neither, which means the bytes so
// far are fine but more are needed. Cutting the good request at 30 bytes stops inside the Host
// line and has to give the third.
TEST(WebAnswers, TheParserReadsHeadsAndRefusesWhatGoesOverItsLimits) {
  web::Limits limits;
  // Lowered so that a 2000-byte header line is already over it. The limit must also hold for a
  // line that has not ended, or a sender could make the server buffer without bound.
  limits.maxHeaderBytes = 1024;
  const std::string ok = "GET /ABCD?x HTTP/1.1\r\nHost: mesa.lan:7000\r\nOrigin: http://a\r\n\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    bool whole;        // a head comes out
    unsigned refusal;  // or this status
  } cases[] = {
      {"a plain GET", ok, true, 0},
      {"half a head", ok.substr(0, 30), false, 0},
      {"nothing", "", false, 0},
      {"a head over the limit", "GET / HTTP/1.1\r\nX: " + std::string(2000, 'a') + "\r\n\r\n", false,
       431},
      {"a line over the limit with no end", "GET /" + std::string(5000, 'a'), false, 431},
      {"a body", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n\r\nhello", false, 413},
      {"a huge length", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", false,
       400},
      {"two lengths", "GET / HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 1\r\n\r\n", false, 400},
      {"a NUL in the path", std::string("GET /AB\0CD HTTP/1.1\r\nHost: a\r\n\r\n", 31), false, 400},
      {"a space in the path", "GET /AB CD HTTP/1.1\r\nHost: a\r\n\r\n", false, 400},
      {"not HTTP", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", false, 400},
      {"a bare LF", "GET / HTTP/1.1\nHost: a\n\n", false, 400},
      {"HTTP/2's preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", false, 400},
  };
  for (const Case& c : cases) {
    const web::ParsedHead p = web::ParseHead(c.bytes, limits);
    EXPECT_EQ(p.head.has_value(), c.whole) << c.what;
    EXPECT_EQ(p.refusal, c.refusal) << c.what;
  }
  // A chunked body announces no length, so the parser lets the head through with `hasBody` set,
  // and `Respond` turns that into a 413. A Content-Length of 5 is refused with 413 by the parser
  // itself.
  const web::ParsedHead chunked = web::ParseHead(
      "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n", limits);
  ASSERT_TRUE(chunked.head.has_value());
  EXPECT_TRUE(chunked.head->hasBody);
  const web::ParsedHead plain = web::ParseHead(ok, limits);
  ASSERT_TRUE(plain.head.has_value());
  EXPECT_EQ(plain.head->method, "GET");
  EXPECT_EQ(plain.head->target, "/ABCD?x");
  EXPECT_EQ(plain.head->host, "mesa.lan:7000");
  EXPECT_EQ(plain.head->origin, "http://a");
  EXPECT_TRUE(plain.head->hasOrigin);
  EXPECT_FALSE(plain.head->hasBody);
  // HTTP/1.1 connections persist unless a header says otherwise, and this request has no
  // Connection header.
  EXPECT_TRUE(plain.head->keepAlive);
}

// The guard is a bucket of tokens plus a timer for how long the flood has lasted. The time is
// passed in, so whole minutes are tested without waiting.
TEST(WebAnswers, ASocketOverItsRateIsDroppedThenClosedOnASimulatedClock) {
  web::RateGuard guard(10, 3, 5);  // 10 a second, 3 at once, closed after 5 s over
  double t = 100;
  // The burst of 3 is spent with the clock standing still, so the fourth message finds the bucket
  // empty and is dropped.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(guard.Note(t), web::RateGuard::kPass) << i;
  EXPECT_EQ(guard.Note(t), web::RateGuard::kDrop);
  t += 0.15;  // a token and a half back
  // 0.15 s at 10 a second gives 1.5 tokens. This message takes one; the half left is not enough
  // for the next.
  EXPECT_EQ(guard.Note(t), web::RateGuard::kPass);
  EXPECT_EQ(guard.Note(t), web::RateGuard::kDrop);
  // Senders at steady rates, from the same start, and when (if ever) each is closed.
  struct Case {
    double perSecond;
    double closedAfter;  // seconds; 0: never within a minute
  } cases[] = {
      {8, 0}, {10, 0},      // within the rate
      {1000, 5}, {12, 5},   // over it for good: closed once 5 s of drops have gone by
  };
  for (const Case& c : cases) {
    web::RateGuard g(10, 3, 5);
    double closedAt = 0;
    int passed = 0;
    // One simulated minute of evenly spaced messages: at 12 a second that is 720 of them, a
    // twelfth of a second apart.
    for (int i = 0; i < c.perSecond * 60; ++i) {
      const double at = i / c.perSecond;
      const web::RateGuard::Verdict v = g.Note(at);
      passed += v == web::RateGuard::kPass;
      if (v == web::RateGuard::kClose) {
        closedAt = at;
        // A closed socket sends nothing more, so the first close is the time that counts.
        break;
      }
    }
    if (c.closedAfter == 0) {
      EXPECT_EQ(closedAt, 0) << c.perSecond;
    } else {
      EXPECT_GT(closedAt, c.closedAfter) << c.perSecond;
      // The margin leaves room for the burst to run out first. At 12 a second each message costs
      // one token and gets back 10/12, so the 3 tokens last about a second before the first drop,
      // and the 5 s count from there: about 6.1 s in all.
      EXPECT_LT(closedAt, c.closedAfter + 1.5) << c.perSecond;
      // In 5 s at 10 a second, 50 messages go through plus the burst, about 53. Dropping must
      // therefore not punish further: messages over the rate may not use up the tokens of those
      // within it.
      EXPECT_GT(passed, 10 * c.closedAfter) << "the steady rate goes through the flood";
    }
  }
  // A burst now and then, with quiet seconds between, is never closed.
  web::RateGuard bursts(10, 3, 5);
  // Six messages in 5 ms every two seconds: three pass and three are dropped, then the quiet time
  // fills the bucket again. There are drops throughout the minute, so the flood's timer must not
  // run on across the quiet gaps. At a steady 12 a second the drops lie about half a second apart,
  // and there it must run on.
  for (int second = 0; second < 60; second += 2) {
    for (int i = 0; i < 6; ++i) {
      EXPECT_NE(bursts.Note(second + i * 0.001), web::RateGuard::kClose) << second;
    }
  }
}

TEST(WebAnswers, TheBucketSurvivesClocksThatGoBackAndLimitsThatAreNotNumbers) {
  struct Case {
    double rate, burst;
  } cases[] = {{std::nan(""), 3}, {10, std::nan("")}, {-1, -1}, {INFINITY, INFINITY}, {0, 0}};
  for (const Case& c : cases) {
    web::TokenBucket b(c.rate, c.burst);
    EXPECT_TRUE(b.Take(10)) << c.rate << " " << c.burst;  // at least one at once
    // Together with the take above this makes six at the same instant, which has to empty even the
    // bucket built from infinite limits. So odd limits must end as a small finite burst, not as a
    // bucket without a bottom.
    for (int i = 0; i < 5; ++i) b.Take(10);
    // Time 5 lies before the last take at 10. Refilling by the difference would add or remove
    // tokens for a negative span.
    EXPECT_FALSE(b.Take(5)) << "a clock gone back gives no tokens";
    // Comparisons with NaN are false, so a check written the wrong way round would let this
    // through.
    EXPECT_FALSE(b.Take(std::nan(""))) << "nor a clock that is not a number";
  }
}

// ---------------------------------------------------------------------------------------------
// The real server.

// A server on an address of this test process's own, and what it woke the test for.
class WebServerTest : public ::testing::Test {
 protected:
  // Starts the server with a wake-up that just counts and notifies. It runs on the server's
  // thread, so it takes the lock and leaves the polling, and with it `events_`, to the test's
  // thread.
  void Start(web::Options options) {
    options_ = std::move(options);
    server_ = web::Listen(options_, [this] {
      std::lock_guard<std::mutex> lock(mutex_);
      ++wakes_;
      woken_.notify_all();
    });
    ASSERT_NE(server_, nullptr);
    // "address:port" with the port the kernel chose. It serves as the address to connect to and as
    // the Host the clients send.
    listening_ = server_->Listening();
  }
  void SetUp() override {}
  // An address in this process's own /24, so test processes running side by side don't meet on it.
  web::Options Options() const { return TableOptions(testing_support::PhoneAddress(60)); }

  // Polls until `done` says the events so far are enough, or 2 s have gone by.
  // It looks again at each wake-up, and every 10 ms for what wakes nobody (the counts).
  template <typename Done>
  bool PollUntil(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
      // Events are appended and kept, so `done` judges all of them since the start, not just the
      // new ones. Draining comes before the check, and the check before the deadline, so a
      // condition that already holds succeeds at once.
      for (web::Event& e : server_->Poll()) events_.push_back(std::move(e));
      if (done(events_)) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      std::unique_lock<std::mutex> lock(mutex_);
      // Read under the lock, so a wake-up that comes from here on ends the wait. One that came
      // between the poll above and this line is missed by the comparison, and the 10 ms limit
      // picks it up.
      const int seen = wakes_;
      woken_.wait_for(lock, std::chrono::milliseconds(10), [&] { return wakes_ != seen; });
    }
  }
  std::size_t Count(web::Event::Kind kind) const {
    std::size_t n = 0;
    for (const web::Event& e : events_) n += e.kind == kind;
    return n;
  }
  // `n` is a total since the events were last cleared: a test that has already seen one close asks
  // for 2 to wait for the next.
  bool WaitFor(web::Event::Kind kind, std::size_t n = 1) {
    return PollUntil([&](const std::vector<web::Event>&) { return Count(kind) >= n; });
  }
  // The last event of `kind`.
  web::Event Last(web::Event::Kind kind) const {
    for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
      if (it->kind == kind) return *it;
    }
    return {};
  }
  // Opens a connection of its own for each request, so an earlier answer can't affect it. The
  // check is an EXPECT because gtest's ASSERT needs a function that returns void.
  Socket::Response Get(const std::string& target) {
    Socket s = Socket::Connect(listening_);
    EXPECT_TRUE(s.Write(Request("GET", target, listening_)));
    return s.ReadResponse();
  }

  web::Options options_;
  std::unique_ptr<web::Server> server_;
  std::string listening_;
  std::mutex mutex_;
  std::condition_variable woken_;
  // Guarded by `mutex_`: the server's thread raises it while the test's thread reads it.
  int wakes_ = 0;
  std::vector<web::Event> events_;
};

TEST_F(WebServerTest, ServesItsFilesWithTheirTypesAndHeaders) {
  Start(Options());
  struct Case {
    const char* target;
    const char* type;
    std::string body;
  } cases[] = {
      {"/ABCD", "text/html; charset=utf-8", kPage},
      {"/ABCD?seat=1", "text/html; charset=utf-8", kPage},
      {"/style.css", "text/css; charset=utf-8", "body{}"},
      {"/app.js", "text/javascript; charset=utf-8", "export {};"},
      {"/cards.json", "application/json", "[]"},
      {"/", "text/html; charset=utf-8", kOther},
      {"/nada.js", "text/html; charset=utf-8", kOther},
  };
  for (const Case& c : cases) {
    const Socket::Response r = Get(c.target);
    EXPECT_EQ(r.status, 200) << c.target;
    EXPECT_EQ(r.body, c.body) << c.target;
    EXPECT_EQ(r.Header("Content-Type"), c.type) << c.target;
    EXPECT_EQ(r.Header("Content-Security-Policy"),
              "default-src 'self'; connect-src 'self' ws://" + listening_)
        << c.target;
    EXPECT_EQ(r.Header("X-Content-Type-Options"), "nosniff") << c.target;
    EXPECT_EQ(r.Header("Cache-Control"), "no-store") << c.target;
    EXPECT_EQ(r.Header("Referrer-Policy"), "no-referrer") << c.target;
    // The helper gives "" for a header that is absent, so this expects the server not to name
    // itself.
    EXPECT_EQ(r.Header("Server"), "") << c.target;
  }
  // Keep-alive: three requests on one socket, then a HEAD, whose answer has the length and no body.
  Socket s = Socket::Connect(listening_);
  // All four requests are written before any answer is read. The server must answer them one by
  // one in order, and the client keeps bytes read past one answer in `pending_` for the next.
  ASSERT_TRUE(s.Write(Request("GET", "/style.css", listening_) + Request("GET", "/ABCD", listening_) +
                      Request("HEAD", "/ABCD", listening_) + Request("GET", "/app.js", listening_)));
  EXPECT_EQ(s.ReadResponse().body, "body{}");
  EXPECT_EQ(s.ReadResponse().body, kPage);
  // A HEAD's answer states a length but sends no body. Without `true` the client would wait for
  // those bytes and swallow the start of the next answer.
  const Socket::Response head = s.ReadResponse(true);
  EXPECT_EQ(head.status, 200);
  // `sizeof` counts the closing NUL of the literal, hence the 1 taken off.
  EXPECT_EQ(head.Header("Content-Length"), std::to_string(sizeof kPage - 1));
  EXPECT_EQ(s.ReadResponse().body, "export {};") << "HEAD sent no body before the next answer";
  EXPECT_EQ(server_->Listening(), listening_);
  // `rfind` with position 0 looks at the start alone, so this asks whether the text begins with
  // the address and a colon.
  EXPECT_EQ(listening_.rfind(testing_support::PhoneAddress(60) + ":", 0), 0u);
}

TEST_F(WebServerTest, HostilePathsGetTheOtherPageOrABadRequestNeverAFile) {
  Start(Options());
  // Held as strings, not char pointers, so the NUL in "/AB\0CD" is really sent. The entry with a
  // line break ends the request line early and tries to add a header of its own.
  const std::string cases[] = {
      "/../etc/passwd",  "/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2fetc%2fpasswd",
      "/ABCD/../style.css", "/" + std::string(6000, 'a'), std::string("/AB\0CD", 6),
      "/\xff\xfe\xc3(", "/%00", "*", "http://evil/ABCD", "/ABCD\r\nX-Injected: 1",
      "/style.css%00.html", "/STYLE.CSS", "/./style.css",
  };
  for (const std::string& target : cases) {
    Socket s = Socket::Connect(listening_);
    ASSERT_TRUE(s.Write(Request("GET", target, listening_)));
    const Socket::Response r = s.ReadResponse();
    // Both are fine: a target the parser rejects gives 400, and one it accepts but the router
    // doesn't know gives the other page. The 6000-byte path must not give 431, so the default head
    // limit has to leave room for it.
    EXPECT_TRUE(r.status == 200 || r.status == 400) << target << ": " << r.status;
    if (r.status == 200) {
      EXPECT_EQ(r.body, kOther) << target;
    }
    // "root:" is how the password file of a Unix system usually begins.
    EXPECT_EQ(r.body.find("root:"), std::string::npos) << target;
    EXPECT_EQ(r.Header("X-Injected"), "") << target;
  }
}

TEST_F(WebServerTest, RefusesOtherMethodsBodiesAndHugeHeads) {
  web::Options o = Options();
  // Low enough for both ways of going over it: one header of 64 KiB, and many tiny ones.
  o.limits.maxHeaderBytes = 2048;
  Start(o);
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  } cases[] = {
      {"a POST", Request("POST", "/ABCD", listening_), 405},
      {"a DELETE", Request("DELETE", "/style.css", listening_), 405},
      {"a POST with a body", Request("POST", "/ABCD", listening_, "Content-Length: 5\r\n") + "hello",
       413},
      {"a chunked POST", Request("POST", "/ABCD", listening_, "Transfer-Encoding: chunked\r\n") +
                             "5\r\nhello\r\n0\r\n\r\n",
       413},
      {"a GET with a body", Request("GET", "/ABCD", listening_, "Content-Length: 3\r\n") + "abc", 413},
      {"a huge header", Request("GET", "/ABCD", listening_, "Cookie: " + std::string(64 * 1024, 'c') + "\r\n"),
       431},
      {"many headers", Request("GET", "/ABCD", listening_, [] {
         std::string h;
         // Each line is 8 to 10 bytes, so 500 of them make 4890, more than twice the limit set
         // above, though no single one is large.
         for (int i = 0; i < 500; ++i) h += "X-" + std::to_string(i) + ": 1\r\n";
         return h;
       }()),
       431},
      {"garbage", "\x16\x03\x01 hello\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    Socket s = Socket::Connect(listening_);
    s.Write(c.bytes);  // a refused head may close the socket before all of it is sent
    const Socket::Response r = s.ReadResponse();
    EXPECT_EQ(r.status, c.status) << c.what;
    // A 405 must name the methods that are allowed. The other refusals must end the connection:
    // what follows the head may be a body or garbage, and reading on would take it for the next
    // request.
    if (c.status == 405) {
      EXPECT_EQ(r.Header("Allow"), "GET, HEAD") << c.what;
    } else {
      EXPECT_TRUE(s.ClosedByServer()) << c.what << ": a refused request ends its connection";
    }
  }
  EXPECT_GE(server_->Stats().requestsRefused, std::size(cases));
}

TEST_F(WebServerTest, ASlowSenderIsCutOffAndAnIdleSocketToo) {
  // Created before the server so that it sees its lines from the start.
  platform::log::Capture log;
  Start(Options());  // 0.3 s for a head
  Socket slow = Socket::Connect(listening_);
  // Sends nothing at all, while the other stops in the middle of a header. Both run out of the
  // same 0.3 s, and both must count as slow requests.
  Socket silent = Socket::Connect(listening_);
  ASSERT_TRUE(slow.Write("GET /ABCD HTTP/1.1\r\nHost: "));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(slow.ClosedByServer());
  EXPECT_TRUE(silent.ClosedByServer());
  // Below the clients' own read timeout of 2 s, and far enough above 0.3 s for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  // Polled rather than read once, because the client may see the close before the server's count
  // has gone up.
  EXPECT_TRUE(PollUntil([&](const auto&) { return server_->Stats().slowRequests == 2; }));
  // A socket kept alive after its answer is closed quietly when it asks nothing more.
  Socket kept = Socket::Connect(listening_);
  ASSERT_TRUE(kept.Write(Request("GET", "/ABCD", listening_)));
  EXPECT_EQ(kept.ReadResponse().status, 200);
  EXPECT_TRUE(kept.ClosedByServer());
  // Still 2: a connection that had its answer and then stayed quiet is not a slow request.
  EXPECT_EQ(server_->Stats().slowRequests, 2u);
  server_.reset();
  EXPECT_TRUE(log.Contains("a request not whole in time")) << "its refusal is logged";
}

TEST_F(WebServerTest, UpgradesFromOtherPagesOrPathsAreRefused) {
  Start(Options());
  const std::string own = "http://" + listening_;
  // Keeps the colon, as in ":40123", so it can be put right after any host name.
  const std::string port = listening_.substr(listening_.rfind(':'));
  struct Case {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"a bad Origin", Upgrade("/ws", listening_, "http://evil.lan" + port), 403},
      {"no Origin", Upgrade("/ws", listening_, ""), 403},
      {"an Origin of https", Upgrade("/ws", listening_, "https://" + listening_), 403},
      {"a Host of another port", Upgrade("/ws", "mesa.lan:1", "http://mesa.lan:1"), 403},
      {"another path", Upgrade("/ABCD", listening_, own), 404},
      {"a path under /ws", Upgrade("/ws/x", listening_, own), 404},
      {"a POST upgrade", Request("POST", "/ws", listening_,
                                 "Upgrade: websocket\r\nConnection: Upgrade\r\nOrigin: " + own + "\r\n"),
       405},
      {"no key", Request("GET", "/ws", listening_,
                         "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                         "Origin: " + own + "\r\n"),
       400},
  };
  for (const Case& c : cases) {
    Socket s = Socket::Connect(listening_);
    ASSERT_TRUE(s.Write(c.request));
    EXPECT_EQ(s.ReadResponse().status, c.status) << c.what;
  }
  // A host name mapped to our address passes when its Origin matches it.
  Socket named = Socket::Connect(listening_);
  // The name is never looked up: the client connects by address, and the server compares the texts
  // of Host and Origin and the port.
  ASSERT_TRUE(named.Write(Upgrade("/ws", "mesa.lan" + port, "http://mesa.lan" + port)));
  EXPECT_EQ(named.ReadResponse(true).status, 101);
  EXPECT_TRUE(WaitFor(web::Event::kOpened));
  // Counted after the last, accepted upgrade has been heard, so an event from one of the earlier
  // refusals would already be there.
  EXPECT_EQ(Count(web::Event::kOpened), 1u) << "no refused upgrade opened a socket";
}

TEST_F(WebServerTest, MessagesGoBothWaysAndACloseIsHeard) {
  Start(Options());
  Socket a = OpenWebSocket(listening_);
  Socket b = OpenWebSocket(listening_);
  ASSERT_TRUE(a.ok() && b.ok());
  // Both must have been heard before the first two events are read by index.
  ASSERT_TRUE(WaitFor(web::Event::kOpened, 2));
  EXPECT_TRUE(platform::LoopbackGuard::IsLoopback(events_[0].text)) << "the peer's address";
  ASSERT_TRUE(a.Write(Frame(R"({"t":"hello","room":"ABCD","name":"Ana"})")));
  ASSERT_TRUE(WaitFor(web::Event::kMessage));
  const web::Event hello = Last(web::Event::kMessage);
  EXPECT_EQ(hello.text, R"({"t":"hello","room":"ABCD","name":"Ana"})");
  const web::ConnectionId ana = hello.connection;
  // The events don't say which client is which. The sender of the hello gives `ana`, and the other
  // id of the two opened sockets is then `b`.
  const web::ConnectionId other = events_[0].connection == ana ? events_[1].connection : events_[0].connection;
  // A message in two frames arrives whole; UTF-8 goes through.
  ASSERT_TRUE(a.Write(Frame("{\"t\":", 1, false) + Frame("\"ready\"}", 0)));
  ASSERT_TRUE(a.Write(Frame("¡Lotería!")));
  ASSERT_TRUE(WaitFor(web::Event::kMessage, 3));
  // The message before the last is the one sent in two frames. It must appear as one event with
  // the pieces joined.
  EXPECT_EQ(events_[events_.size() - 2].text, R"({"t":"ready"})");
  EXPECT_EQ(Last(web::Event::kMessage).text, "¡Lotería!");

  server_->Send(ana, R"({"t":"welcome"})");
  // More than 125 bytes, so the frame carries its length in the two-byte field. It also has to
  // arrive after the welcome queued before it.
  server_->Send(ana, std::string(3000, 'x'));
  server_->Send(other, "para b");
  server_->Send(9999, "nadie");  // no such socket: nothing
  auto f = ReadFrame(a);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->opcode, 1);
  EXPECT_EQ(f->payload, R"({"t":"welcome"})");
  f = ReadFrame(a);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->payload, std::string(3000, 'x'));
  f = ReadFrame(b);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->payload, "para b");

  server_->Close(ana);
  f = ReadFrame(a);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->opcode, 8);
  EXPECT_EQ(f->CloseCode(), 1000);
  // The payload is the code, high byte first: 0x03e8 is 3 * 256 + 232 = 1000. The answer completes
  // the closing handshake.
  ASSERT_TRUE(a.Write(Frame(std::string("\x03\xe8", 2), 8)));  // the close answered
  ASSERT_TRUE(WaitFor(web::Event::kClosed));
  EXPECT_EQ(Last(web::Event::kClosed).connection, ana);
  EXPECT_TRUE(a.ClosedByServer());
  // The page closing its side is heard too.
  ASSERT_TRUE(b.Write(Frame(std::string("\x03\xe9", 2), 8)));
  // Here the page closes first, with 1001 (0x03e9). The total of 2 includes the close of `ana`.
  ASSERT_TRUE(WaitFor(web::Event::kClosed, 2)) << Count(web::Event::kClosed);
  EXPECT_EQ(Last(web::Event::kClosed).connection, other);
  server_->Send(ana, "too late");  // gone: nothing
  EXPECT_EQ(Count(web::Event::kClosed), 2u);
}

// Each case breaks one rule of the message stream and expects the close code that belongs to it.
// None may reach the game as a message.
TEST_F(WebServerTest, AbusiveSocketsAreClosedWithTheirCodes) {
  web::Options o = Options();
  // The limit is on the whole message, not the frame: two pieces of 3000 bytes each fit in 4096,
  // but their sum of 6000 doesn't.
  o.limits.maxMessageBytes = 4096;
  Start(o);
  struct Case {
    const char* what;
    std::string frames;
    int code;
  } cases[] = {
      {"a 5 KiB message", Frame(std::string(5 * 1024, 'x')), 1009},
      {"a message over the limit in pieces",
       Frame(std::string(3000, 'x'), 1, false) + Frame(std::string(3000, 'x'), 0),
       1009},
      {"a binary message", Frame("\x01\x02", 2), 1003},
      {"text that is not UTF-8", Frame("\xc3\x28\xff"), 1007},
      {"an unmasked frame", std::string("\x81\x02hi", 4), 1002},
      {"a reserved opcode", Frame("x", 3), 1002},
  };
  for (const Case& c : cases) {
    Socket s = OpenWebSocket(listening_);
    ASSERT_TRUE(s.ok()) << c.what;
    // The result is ignored, since the server may close while the frames are still being sent.
    s.Write(c.frames);
    std::optional<web_client::ServerFrame> f;
    // Passes over other frames until the close frame comes. An empty result means the stream ended
    // without one, which fails below.
    do f = ReadFrame(s);
    while (f && f->opcode != 8);
    ASSERT_TRUE(f) << c.what;
    EXPECT_EQ(f->CloseCode(), c.code) << c.what;
  }
  ASSERT_TRUE(WaitFor(web::Event::kClosed, std::size(cases)));
  EXPECT_EQ(Count(web::Event::kMessage), 0u);
  EXPECT_GE(server_->Stats().socketsClosedForAbuse, 3u);
}

TEST_F(WebServerTest, AFloodIsDroppedThenClosed) {
  web::Options o = Options();
  // With a burst of 5, the 50 messages sent at once should leave 5 passed and about 45 dropped.
  // The checks below allow a few more to pass, because real time goes by and 0.1 s gives back one
  // token.
  o.limits.messagesPerSecond = 10;
  o.limits.burst = 5;
  o.limits.floodSeconds = 0.3;
  Start(o);
  Socket s = OpenWebSocket(listening_);
  ASSERT_TRUE(s.ok());
  std::string flood;
  for (int i = 0; i < 50; ++i) flood += Frame(R"({"t":"bean","cell":1,"on":true})");
  ASSERT_TRUE(s.Write(flood));
  ASSERT_TRUE(PollUntil([&](const auto&) { return server_->Stats().messagesDropped >= 40; }));
  EXPECT_LE(Count(web::Event::kMessage), 7u) << "the burst and what the rate refilled";
  EXPECT_GE(Count(web::Event::kMessage), 5u);
  // Going on over the rate closes it (1008) once the flood has lasted floodSeconds.
  std::optional<web_client::ServerFrame> f;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // Empties what was read earlier and not used, so that the next read starts at a frame. The 20 ms
  // read timeout set next keeps the loop sending instead of waiting 2 s for a frame.
  s.pending_.clear();
  ::timeval tv{0, 20000};
  ::setsockopt(s.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // Each round sends 50 more messages and then listens briefly. The flood has to last longer than
  // `floodSeconds` in real time, so one large write would not do.
  while (std::chrono::steady_clock::now() < until) {
    if (!s.Write(flood)) break;
    f = ReadFrame(s);
    if (f) break;
  }
  ASSERT_TRUE(f);
  EXPECT_EQ(f->opcode, 8);
  EXPECT_EQ(f->CloseCode(), 1008);
  EXPECT_TRUE(WaitFor(web::Event::kClosed));
}

TEST_F(WebServerTest, ConnectionsOverTheCapAreClosedAtOnce) {
  web::Options o = Options();
  o.limits.maxConnections = 3;
  // `idle1` sends nothing and must hold its place for the whole test. With the default 0.3 s it
  // would be cut off and make room for the fourth.
  o.limits.requestSeconds = 5;
  Start(o);
  Socket ws = OpenWebSocket(listening_);
  ASSERT_TRUE(ws.ok());
  Socket idle1 = Socket::Connect(listening_);
  Socket idle2 = Socket::Connect(listening_);
  // The WebSocket, the silent connection and this one make three, so the cap counts all kinds
  // together and must not refuse the last that fits.
  ASSERT_TRUE(idle2.Write(Request("GET", "/ABCD", listening_)));
  EXPECT_EQ(idle2.ReadResponse().status, 200) << "the third is served";
  Socket over = Socket::Connect(listening_);
  // The connection succeeds even though it is over the cap: the kernel completes it before the
  // server accepts it. The refusal shows as a close right after.
  ASSERT_TRUE(over.ok());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(over.ClosedByServer());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(server_->Stats().connectionsRefused, 1u);
  // A place given back is taken again.
  idle1 = Socket();
  // Tried again and again, because the server learns of the freed place a moment later. Each try
  // closes its socket when it ends, so the tries don't fill the places themselves.
  ASSERT_TRUE(PollUntil([&](const auto&) {
    Socket again = Socket::Connect(listening_);
    return again.Write(Request("GET", "/style.css", listening_)) && again.ReadResponse().status == 200;
  }));
}

TEST_F(WebServerTest, DropAllClosesEverySocketAndEachIsHeard) {
  web::Options o = Options();
  o.limits.requestSeconds = 5;  // nothing closes by itself during the test
  Start(o);
  Socket a = OpenWebSocket(listening_);
  Socket b = OpenWebSocket(listening_);
  Socket page = Socket::Connect(listening_);  // kept alive after its answer
  ASSERT_TRUE(page.Write(Request("GET", "/ABCD", listening_)));
  ASSERT_EQ(page.ReadResponse().status, 200);
  ASSERT_TRUE(WaitFor(web::Event::kOpened, 2));
  server_->DropAll();
  EXPECT_TRUE(a.ClosedByServer());
  EXPECT_TRUE(b.ClosedByServer());
  EXPECT_TRUE(page.ClosedByServer());
  // Two, not three: the plain page connection was closed as well but had opened no WebSocket.
  ASSERT_TRUE(WaitFor(web::Event::kClosed, 2));
  // It still listens.
  EXPECT_EQ(Get("/ABCD").status, 200);
  Socket c = OpenWebSocket(listening_);
  EXPECT_TRUE(c.ok());
}

TEST_F(WebServerTest, ASocketThatAnswersNoPingIsClosed) {
  web::Options o = Options();
  o.limits.pingSeconds = 0.2;
  Start(o);
  Socket quiet = OpenWebSocket(listening_);
  Socket alive = OpenWebSocket(listening_);
  ASSERT_TRUE(quiet.ok() && alive.ok());
  ASSERT_TRUE(WaitFor(web::Event::kOpened, 2));
  // `quiet` had its upgrade answered before `alive` connected, so the first opened event is taken
  // to be its own.
  const web::ConnectionId quietId = events_[0].connection;
  // Reading the ping doesn't answer it: this client sends a pong just when a test writes one.
  auto f = ReadFrame(quiet);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->opcode, 9) << "pinged";
  // `alive` answers each ping; `quiet` answers none.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
  // 900 ms covers more than four ping intervals of 0.2 s, enough for the silent socket to be given
  // up while the other proves itself several times.
  while (std::chrono::steady_clock::now() < until) {
    auto ping = ReadFrame(alive);
    ASSERT_TRUE(ping);
    if (ping->opcode == 9) {
      // A pong (opcode 10) must carry the ping's own payload back.
      ASSERT_TRUE(alive.Write(Frame(ping->payload, 10)));
    }
  }
  ASSERT_TRUE(WaitFor(web::Event::kClosed));
  // Exactly one: `alive` must have outlasted the same pings.
  EXPECT_EQ(Count(web::Event::kClosed), 1u);
  EXPECT_EQ(Last(web::Event::kClosed).connection, quietId);
  EXPECT_TRUE(quiet.ClosedByServer());
}

TEST_F(WebServerTest, AReaderTooSlowForItsMessagesIsDropped) {
  web::Options o = Options();
  o.limits.maxQueuedBytes = 64 * 1024;
  Start(o);
  // The client never reads, and its small receive buffer fills soon. The server's writes then
  // stall, and what it still has to send piles up in its queue.
  Socket s = OpenWebSocket(listening_, 2000, 4096);
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(WaitFor(web::Event::kOpened));
  const web::ConnectionId id = events_[0].connection;
  // At most 4000 messages of 4000 bytes, 16 MB, since the kernel's buffers must fill before the
  // queue grows. Once they are full, 17 waiting messages, 68000 bytes, go over the limit of 65536.
  for (int i = 0; i < 4000 && Count(web::Event::kClosed) == 0; ++i) {
    server_->Send(id, std::string(4000, 'x'));
    // A predicate that is true at once makes this a single drain of the events, so the loop's
    // condition can see the close and stop.
    if (i % 100 == 99) PollUntil([](const auto&) { return true; });
  }
  EXPECT_TRUE(WaitFor(web::Event::kClosed));
  EXPECT_GE(server_->Stats().socketsClosedForAbuse, 1u);
}

TEST_F(WebServerTest, TheGameMayPollAndSendFromItsWakeUp) {
  // The wake-up comes on the server's thread: here it answers each message at once (echo).
  options_ = Options();
  // The wake-up needs the server, but it is set up before `Listen` has returned it. Until the
  // pointer is stored the wake-up does nothing. It is atomic because two threads use it.
  std::atomic<web::Server*> self{nullptr};
  std::unique_ptr<web::Server> server = web::Listen(options_, [&] {
    web::Server* s = self.load();
    if (s == nullptr) return;
    // Polling and sending from inside the wake-up would deadlock if the server called it while
    // holding a non-recursive lock that either of them takes.
    for (const web::Event& e : s->Poll()) {
      if (e.kind == web::Event::kMessage) s->Send(e.connection, "eco " + e.text);
      // Closing right after the echo must not overtake it: the client below reads "eco adiós"
      // first and the close frame after it.
      if (e.kind == web::Event::kMessage && e.text == "adiós") s->Close(e.connection);
    }
  });
  ASSERT_NE(server, nullptr);
  self = server.get();
  Socket s = OpenWebSocket(server->Listening());
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.Write(Frame("hola") + Frame("adiós")));
  auto f = ReadFrame(s);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->payload, "eco hola");
  f = ReadFrame(s);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->payload, "eco adiós");
  f = ReadFrame(s);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->opcode, 8);
  // Cleared before the server is destroyed, so a wake-up during its end finds nothing to call.
  self = nullptr;
}

TEST_F(WebServerTest, LimitsThatAreNotNumbersStillServe) {
  const double odd[] = {std::nan(""), INFINITY, -INFINITY, -1, 0};
  for (const double x : odd) {
    // The odd value goes into all five limits together. Taken literally, a deadline of 0 or -1
    // would close each connection at once, and a burst of 0 would drop the first message; both
    // must still get through.
    web::Options o = Options();
    o.limits.requestSeconds = x;
    o.limits.pingSeconds = x;
    o.limits.messagesPerSecond = x;
    o.limits.burst = x;
    o.limits.floodSeconds = x;
    Start(o);
    EXPECT_EQ(Get("/ABCD").status, 200) << x;
    Socket s = OpenWebSocket(listening_);
    ASSERT_TRUE(s.ok()) << x;
    ASSERT_TRUE(s.Write(Frame("hola")));
    EXPECT_TRUE(WaitFor(web::Event::kMessage)) << x << ": the first message passes";
    server_.reset();
    // Without this the next round would find the old message among the events and pass without
    // having received its own.
    events_.clear();
  }
}

TEST_F(WebServerTest, WhatWasSentLastReachesItsPagesBeforeTheServerGoes) {
  Start(Options());
  Socket a = OpenWebSocket(listening_);
  Socket b = OpenWebSocket(listening_);
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_TRUE(WaitFor(web::Event::kOpened, 2));
  // The room's end, sent to each page as the game quits.
  for (const web::Event& opened : events_) server_->Send(opened.connection, R"({"t":"closed"})");
  // Destroyed at once after the sends, with no poll or wait between, so the server itself must
  // write out what is queued before it closes the sockets.
  server_.reset();
  for (Socket* page : {&a, &b}) {
    // Read after the server has gone: the bytes wait in the client's own kernel buffer, with the
    // end of the stream behind them.
    const auto f = ReadFrame(*page);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->payload, R"({"t":"closed"})");
    EXPECT_TRUE(page->ClosedByServer());
  }
}

TEST_F(WebServerTest, DestroyedWithOpenSocketsItClosesThemAll) {
  Start(Options());
  Socket a = OpenWebSocket(listening_);
  // Together with `a` and `fresh` this covers three states: an open WebSocket with messages
  // queued, half a request head, and a connection that has sent nothing.
  Socket half = Socket::Connect(listening_);
  ASSERT_TRUE(half.Write("GET /ABCD HTTP/1.1\r\n"));
  Socket fresh = Socket::Connect(listening_);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(a.Write(Frame("hola")));
  ASSERT_TRUE(WaitFor(web::Event::kMessage));
  for (int i = 0; i < 50; ++i) server_->Send(events_[0].connection, std::string(1000, 'y'));
  server_.reset();
  // Reads past whatever arrived of the 50 messages and looks for the end behind them; a reset
  // counts as closed too.
  EXPECT_TRUE(a.ClosedByServer());
  EXPECT_TRUE(half.ClosedByServer());
  EXPECT_TRUE(fresh.ClosedByServer());
}

TEST(WebServerListen, RefusesAddressesItMustNotListenOn) {
  ASSERT_TRUE(platform::LoopbackGuard::Enabled());  // the tests' main holds the sockets to loopback
  struct Case {
    const char* address;
    const char* line;
  } cases[] = {
      {"192.0.2.1", "Loopback-only: refused to serve the web table on 192.0.2.1"},
      {"0.0.0.0", "Loopback-only: refused"},
      {"", "Loopback-only: refused"},
      {"127.0.0.256", "Loopback-only: refused"},
      {"127.1", "Loopback-only: refused"},
      {"127.0.0.1 ", "Loopback-only: refused"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so a line logged for an earlier address can't satisfy this one.
    platform::log::Capture log;
    web::Options o = TableOptions(c.address);
    EXPECT_EQ(web::Listen(o, [] {}), nullptr) << c.address;
    EXPECT_TRUE(log.Contains(c.line)) << c.address;
  }
  // A port already taken: a log line, no server.
  web::Options o = TableOptions(testing_support::PhoneAddress(61));
  auto first = web::Listen(o, [] {});
  ASSERT_NE(first, nullptr);
  // Takes the port `first` was given, so both ask for the same address and port while `first` is
  // still listening.
  o.port = web_client::SplitAddress(first->Listening()).second;
  platform::log::Capture log;
  // SO_REUSEADDR lets a second socket bind only when the first is not listening.
  EXPECT_EQ(web::Listen(o, [] {}), nullptr);
  EXPECT_TRUE(log.Contains("Web table: cannot listen on"));
}

}  // namespace
