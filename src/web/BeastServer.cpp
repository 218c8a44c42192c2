// The web table's server on Boost.Beast and Asio: one network thread runs every socket; what the
// game must hear waits in a queue under a mutex, and what it says is posted to that thread.
// Every Boost include of the game is in this file (they take long to compile): web/Http.h
// decides each answer, this file only reads the bytes and writes the answers.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/log.h"
#include "platform/network.h"
#include "web/Http.h"
#include "web/Server.h"

namespace web {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;
using Request = http::request<http::empty_body>;
using Parser = http::request_parser<http::empty_body>;

// A limit given in seconds as a duration, from a millisecond to a day (`fallback` for one that is
// not a number, not finite or not above 0).
std::chrono::steady_clock::duration Duration(double seconds, double fallback) {
  if (!std::isfinite(seconds) || seconds <= 0) seconds = fallback;
  seconds = std::clamp(seconds, 0.001, 86400.0);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds));
}

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string RefusalLine(const platform::log::DropTally::Drop& d) {
  std::string line = "Web table: refused " + (d.sender.empty() ? "other senders" : d.sender);
  if (d.count > 1 || d.sender.empty()) {
    line += " " + std::to_string(d.count) + " times in the last second";
  }
  line += ": " + d.kind;
  if (!d.detail.empty()) line += " (" + d.detail + ")";
  return line;
}

RequestHead HeadOf(const Request& request, bool hasBody) {
  RequestHead head;
  head.method = std::string(request.method_string());
  head.target = std::string(request.target());
  head.host = std::string(request[http::field::host]);
  const auto origin = request.find(http::field::origin);
  head.hasOrigin = origin != request.end();
  if (head.hasOrigin) head.origin = std::string(origin->value());
  head.upgrade = websocket::is_upgrade(request);
  head.hasBody = hasBody;
  head.keepAlive = request.keep_alive();
  return head;
}

void SetLimits(Parser& parser, const Limits& limits) {
  parser.header_limit(static_cast<std::uint32_t>(
      std::min<std::size_t>(limits.maxHeaderBytes, std::numeric_limits<std::uint32_t>::max())));
  parser.body_limit(limits.maxBodyBytes);
}

// The status a failed read of a head answers: 431, 413, 400, or 0 for a socket that went away.
unsigned RefusalOf(const error_code& ec) {
  if (ec == http::error::header_limit) return 431;
  if (ec == http::error::body_limit) return 413;
  if (ec == http::error::end_of_stream || ec == http::error::partial_message) return 0;
  if (ec.category() == http::make_error_code(http::error::bad_target).category()) return 400;
  return 0;
}

class BeastServer;

// One open socket, plain HTTP or WebSocket, as the server's thread reaches it by its id.
class Session {
 public:
  virtual ~Session() = default;
  virtual void Drop() = 0;                     // closes the socket at once
  virtual void Deliver(std::string text) = 0;  // a text frame (WebSocket only)
  virtual void Shut() = 0;                     // a normal close (WebSocket only)
};

// A socket's place among the open ones: taken at accept, given back when the last session that
// held it ends (an HTTP socket's place passes to its WebSocket).
class Slot {
 public:
  Slot(BeastServer* server, ConnectionId id) : server_(server), id_(id) {}
  Slot(Slot&& other) noexcept : server_(std::exchange(other.server_, nullptr)), id_(other.id_) {}
  Slot& operator=(Slot&&) = delete;
  ~Slot();
  ConnectionId id() const { return id_; }
  BeastServer& server() const { return *server_; }

 private:
  BeastServer* server_;
  ConnectionId id_;
};

// The server's thread's loop, with its listening socket and timers.
struct Net {
  asio::io_context io{1};
  tcp::acceptor acceptor{io};
  asio::steady_timer flush{io};
  asio::steady_timer retry{io};
};

class BeastServer final : public Server {
 public:
  BeastServer(Options options, std::function<void()> wake)
      : options_(std::move(options)), wake_(std::move(wake)) {
    net_.emplace();
  }
  ~BeastServer() override;

  bool Open(const asio::ip::address_v4& address);
  void Start() { thread_ = std::thread([this] { net_->io.run(); }); }

  std::vector<Event> Poll() override;
  void Send(ConnectionId connection, const std::string& text) override;
  void Close(ConnectionId connection) override;
  std::string Listening() const override { return listening_; }
  void DropAll() override;
  Counts Stats() const override;

  // The server's thread only, from here on.
  const Options& options() const { return options_; }
  std::uint16_t port() const { return port_; }
  void Push(Event event);
  void Refused(const std::string& peer, std::string_view kind, std::string_view detail = {});
  void Register(ConnectionId id, std::weak_ptr<Session> session) { sessions_[id] = std::move(session); }
  void Release(ConnectionId id) {
    sessions_.erase(id);
    --open_;
  }
  std::atomic<std::uint64_t> dropped{0}, refusedConnections{0}, refusedRequests{0}, slow{0},
      abusive{0};
  // Messages taken for a socket and not yet written (or given up).
  std::atomic<std::size_t> unsent{0};

 private:
  void Accept();
  void OnSocket(tcp::socket socket);
  void FlushLater();

  const Options options_;
  const std::function<void()> wake_;
  std::string listening_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  // The server's thread's own.
  std::unordered_map<ConnectionId, std::weak_ptr<Session>> sessions_;
  std::size_t open_ = 0;
  ConnectionId next_ = 1;
  platform::log::DropTally refusals_;
  bool flushArmed_ = false;
  // Declared last: its sockets and timers go before the rest of the server.
  std::optional<Net> net_;
  std::thread thread_;
};

Slot::~Slot() {
  if (server_) server_->Release(id_);
}

class WebSocketSession final : public Session, public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(beast::tcp_stream stream, Slot slot, std::string peer)
      : ws_(std::move(stream)),
        slot_(std::move(slot)),
        peer_(std::move(peer)),
        guard_(limits().messagesPerSecond, limits().burst, limits().floodSeconds) {}

  void Start(Request request);
  void Drop() override { beast::get_lowest_layer(ws_).close(); }
  void Deliver(std::string text) override;
  void Shut() override {
    if (!open_) return Drop();
    CloseWith(websocket::close_code::normal);
  }

 private:
  const Limits& limits() const { return slot_.server().options().limits; }
  BeastServer& server() { return slot_.server(); }
  void Read();
  void OnRead(const error_code& ec);
  void WriteNext();
  void GiveUpQueue() {
    server().unsent -= queue_.size();
    queue_.clear();
    queuedBytes_ = 0;
  }
  void CloseWith(websocket::close_code code);
  void Abuse(std::string_view kind, websocket::close_code code);
  // The game hears the socket closed (once); `cut` also closes it, which ends what waits on it.
  void Finish(bool cut = true);

  websocket::stream<beast::tcp_stream> ws_;
  Slot slot_;
  std::string peer_;
  RateGuard guard_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool open_ = false;
  bool closing_ = false;
  bool finished_ = false;
};

void WebSocketSession::Start(Request request) {
  beast::get_lowest_layer(ws_).expires_never();
  websocket::stream_base::timeout timeout{};
  timeout.handshake_timeout = Duration(limits().requestSeconds, 10);
  // Beast pings a socket silent for half of this, and closes it silent for all of it.
  timeout.idle_timeout = Duration(2 * limits().pingSeconds, 20);
  timeout.keep_alive_pings = true;
  ws_.set_option(timeout);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.erase(http::field::server); }));
  ws_.read_message_max(std::max<std::size_t>(limits().maxMessageBytes, 1));
  // The page's close is the game's news at once, not once its socket has gone (Beast's read
  // ends only when the page has closed the socket too, or the time runs out).
  ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
    if (kind == websocket::frame_type::close) Finish(false);
  });
  server().Register(slot_.id(), weak_from_this());
  ws_.async_accept(request, [self = shared_from_this()](const error_code& ec) {
    if (ec) return;  // Beast has answered the failed handshake itself
    self->open_ = true;
    self->server().Push({Event::kOpened, self->slot_.id(), self->peer_});
    self->Read();
  });
}

void WebSocketSession::Read() {
  ws_.async_read(buffer_, [self = shared_from_this()](const error_code& ec, std::size_t) {
    self->OnRead(ec);
  });
}

void WebSocketSession::OnRead(const error_code& ec) {
  if (ec) {
    if (ec == websocket::error::message_too_big) {
      ++server().abusive;
      server().Refused(peer_, "a message over the size limit");
    }
    Finish();
    return;
  }
  std::string text = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  if (closing_) return Read();
  if (!ws_.got_text()) return Abuse("a binary message", websocket::close_code::unknown_data);
  switch (guard_.Note(NowSeconds())) {
    case RateGuard::kPass:
      server().Push({Event::kMessage, slot_.id(), std::move(text)});
      break;
    case RateGuard::kDrop:
      ++server().dropped;
      server().Refused(peer_, "messages over the rate");
      break;
    case RateGuard::kClose:
      return Abuse("messages over the rate for too long", websocket::close_code::policy_error);
  }
  Read();
}

void WebSocketSession::Abuse(std::string_view kind, websocket::close_code code) {
  ++server().abusive;
  server().Refused(peer_, kind, "closed");
  CloseWith(code);
  Read();  // takes what comes until the close ends the read
}

void WebSocketSession::Deliver(std::string text) {
  if (!open_ || closing_) return;
  queuedBytes_ += text.size();
  if (queuedBytes_ > limits().maxQueuedBytes) {
    ++server().abusive;
    server().Refused(peer_, "a reader too slow for its messages", "dropped");
    Drop();
    return;
  }
  queue_.push_back(std::move(text));
  ++server().unsent;
  if (!writing_) WriteNext();
}

void WebSocketSession::WriteNext() {
  writing_ = true;
  ws_.text(true);
  ws_.async_write(asio::buffer(queue_.front()),
                  [self = shared_from_this()](const error_code& ec, std::size_t) {
                    self->writing_ = false;
                    if (ec) {
                      self->GiveUpQueue();
                      return;  // the read sees the socket go and says so
                    }
                    self->queuedBytes_ -= self->queue_.front().size();
                    self->queue_.pop_front();
                    --self->server().unsent;
                    if (self->queue_.empty()) return;
                    if (self->closing_) return self->GiveUpQueue();
                    self->WriteNext();
                  });
}

void WebSocketSession::CloseWith(websocket::close_code code) {
  if (!open_ || closing_) return;
  closing_ = true;
  ws_.async_close(code, [self = shared_from_this()](const error_code&) {
    // A socket that never answers the close is cut off after the handshake's time.
    self->Finish();
  });
}

void WebSocketSession::Finish(bool cut) {
  if (cut) beast::get_lowest_layer(ws_).close();
  if (finished_ || !open_) return;
  finished_ = true;
  server().Push({Event::kClosed, slot_.id(), {}});
}

class HttpSession final : public Session, public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, Slot slot, std::string peer)
      : stream_(std::move(socket)), slot_(std::move(slot)), peer_(std::move(peer)) {}

  void ReadHead();
  void Drop() override { stream_.close(); }
  void Deliver(std::string) override {}
  void Shut() override { stream_.close(); }

 private:
  const Limits& limits() const { return slot_.server().options().limits; }
  BeastServer& server() { return slot_.server(); }
  void OnHead(const error_code& ec);
  void Write(const Answer& answer, bool headOnly);
  void Linger();

  beast::tcp_stream stream_;
  Slot slot_;
  std::string peer_;
  beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  bool served_ = false;  // a request was answered on this connection
  std::array<char, 4096> drain_{};
};

void HttpSession::ReadHead() {
  parser_.emplace();
  SetLimits(*parser_, limits());
  stream_.expires_after(Duration(limits().requestSeconds, 10));
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](const error_code& ec, std::size_t) {
                            self->OnHead(ec);
                          });
}

void HttpSession::OnHead(const error_code& ec) {
  if (ec == beast::error::timeout) {
    if (!served_ || buffer_.size() > 0) {
      ++server().slow;
      server().Refused(peer_, "a request not whole in time", "closed");
    }
    return;
  }
  if (ec) {
    const unsigned status = RefusalOf(ec);
    if (status == 0) return;  // the socket went away
    ++server().refusedRequests;
    server().Refused(peer_, "a bad request", std::to_string(status));
    return Write(Refuse(status), false);
  }
  const RequestHead head = HeadOf(parser_->get(), !parser_->is_done());
  const Answer answer = Respond(head, server().options(), server().port());
  if (answer.openWebSocket) {
    auto ws = std::make_shared<WebSocketSession>(std::move(stream_), std::move(slot_), peer_);
    ws->Start(parser_->release());
    return;
  }
  if (answer.status >= 400) {
    ++server().refusedRequests;
    server().Refused(peer_, "a request answered " + std::to_string(answer.status), head.method);
  }
  Write(answer, head.method == "HEAD");
}

void HttpSession::Write(const Answer& answer, bool headOnly) {
  auto response = std::make_shared<http::response<http::string_body>>(
      static_cast<http::status>(answer.status), 11);
  for (const auto& [name, value] : answer.headers) response->set(name, value);
  const std::size_t size = answer.body ? answer.body->size() : 0;
  if (answer.body && !headOnly) response->body() = *answer.body;
  response->prepare_payload();
  if (headOnly) response->content_length(size);
  response->keep_alive(!answer.close);
  served_ = true;
  stream_.expires_after(Duration(limits().requestSeconds, 10));
  http::async_write(stream_, *response,
                    [self = shared_from_this(), response, close = answer.close](
                        const error_code& ec, std::size_t) {
                      if (ec) return;
                      if (close) return self->Linger();
                      self->ReadHead();
                    });
}

// After an answer that ends the connection: no more is sent, and what the client still sends
// is read and thrown away a short while, so that closing does not reset the answer away.
void HttpSession::Linger() {
  error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.expires_after(Duration(std::min(limits().requestSeconds, 1.0), 1));
  stream_.async_read_some(asio::buffer(drain_),
                          [self = shared_from_this()](const error_code& ec, std::size_t) {
                            if (!ec) self->Linger();
                          });
}

BeastServer::~BeastServer() {
  // What the game sent last (the room's end, to every page) goes out before the sockets close,
  // for a short while at most: a page that hears nothing would try to come back for ever.
  if (thread_.joinable()) {
    std::atomic<bool> reached{false};
    asio::post(net_->io, [this, &reached] {
      error_code ignored;
      net_->acceptor.close(ignored);
      reached = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while ((!reached || unsent > 0) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  net_->io.stop();
  if (thread_.joinable()) thread_.join();
  // The pending work goes with the io_context: each session closes its socket and gives back
  // its place while the rest of the server still stands.
  net_.reset();
  if (!refusals_.empty()) refusals_.Flush(RefusalLine);
}

bool BeastServer::Open(const asio::ip::address_v4& address) {
  error_code ec;
  tcp::acceptor& acceptor = net_->acceptor;
  const tcp::endpoint endpoint(address, options_.port);
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    platform::log::Line("Web table: cannot listen on " + address.to_string() + ":" +
                        std::to_string(options_.port) + ": " + ec.message());
    return false;
  }
  port_ = acceptor.local_endpoint(ec).port();
  listening_ = address.to_string() + ":" + std::to_string(port_);
  Accept();
  return true;
}

void BeastServer::Accept() {
  net_->acceptor.async_accept([this](const error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (!ec) {
      OnSocket(std::move(socket));
      return Accept();
    }
    // Out of descriptors, most likely: try again a little later rather than spin.
    Refused("this machine", "a connection the system could not accept", ec.message());
    net_->retry.expires_after(std::chrono::milliseconds(100));
    net_->retry.async_wait([this](const error_code& waited) {
      if (!waited) Accept();
    });
  });
}

void BeastServer::OnSocket(tcp::socket socket) {
  error_code ec;
  const tcp::endpoint remote = socket.remote_endpoint(ec);
  std::string peer = ec ? std::string("?") : remote.address().to_string();
  if (open_ >= options_.limits.maxConnections) {
    ++refusedConnections;
    Refused(peer, "a connection over the limit", "closed");
    socket.close(ec);
    return;
  }
  socket.set_option(tcp::no_delay(true), ec);
  ++open_;
  const ConnectionId id = next_++;
  auto session = std::make_shared<HttpSession>(std::move(socket), Slot(this, id), std::move(peer));
  Register(id, session);
  session->ReadHead();
}

void BeastServer::Push(Event event) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
  }
  if (wake_) wake_();
}

void BeastServer::Refused(const std::string& peer, std::string_view kind, std::string_view detail) {
  refusals_.Add(peer, kind, detail);
  refusals_.FlushEvery(RefusalLine, NowMicros());
  if (!refusals_.empty()) FlushLater();
}

void BeastServer::FlushLater() {
  if (flushArmed_ || !net_) return;
  flushArmed_ = true;
  net_->flush.expires_after(std::chrono::seconds(1));
  net_->flush.async_wait([this](const error_code& ec) {
    flushArmed_ = false;
    if (ec) return;
    refusals_.FlushEvery(RefusalLine, NowMicros());
    if (!refusals_.empty()) FlushLater();
  });
}

std::vector<Event> BeastServer::Poll() {
  std::vector<Event> events;
  std::lock_guard<std::mutex> lock(mutex_);
  events.swap(events_);
  return events;
}

void BeastServer::Send(ConnectionId connection, const std::string& text) {
  asio::post(net_->io, [this, connection, text]() mutable {
    const auto it = sessions_.find(connection);
    if (it == sessions_.end()) return;
    if (auto session = it->second.lock()) session->Deliver(std::move(text));
  });
}

void BeastServer::Close(ConnectionId connection) {
  asio::post(net_->io, [this, connection] {
    const auto it = sessions_.find(connection);
    if (it == sessions_.end()) return;
    if (auto session = it->second.lock()) session->Shut();
  });
}

void BeastServer::DropAll() {
  asio::post(net_->io, [this] {
    std::vector<std::shared_ptr<Session>> all;
    for (const auto& entry : sessions_) {
      if (auto session = entry.second.lock()) all.push_back(std::move(session));
    }
    for (const auto& session : all) session->Drop();
  });
}

Counts BeastServer::Stats() const {
  Counts counts;
  counts.messagesDropped = dropped;
  counts.connectionsRefused = refusedConnections;
  counts.requestsRefused = refusedRequests;
  counts.slowRequests = slow;
  counts.socketsClosedForAbuse = abusive;
  return counts;
}

}  // namespace

ParsedHead ParseHead(std::string_view bytes, const Limits& limits) {
  Parser parser;
  SetLimits(parser, limits);
  parser.eager(false);
  error_code ec;
  parser.put(asio::buffer(bytes.data(), bytes.size()), ec);
  ParsedHead parsed;
  if (ec == http::error::need_more) return parsed;
  if (ec) {
    parsed.refusal = RefusalOf(ec);
    if (parsed.refusal == 0) parsed.refusal = 400;
    return parsed;
  }
  if (!parser.is_header_done()) return parsed;
  parsed.head = HeadOf(parser.get(), !parser.is_done());
  return parsed;
}

std::unique_ptr<Server> Listen(const Options& options, std::function<void()> wake) {
  if (platform::LoopbackGuard::Enabled() && !platform::LoopbackGuard::IsLoopback(options.address)) {
    platform::log::Line("Loopback-only: refused to serve the web table on " + options.address);
    return nullptr;
  }
  error_code ec;
  const asio::ip::address_v4 address = asio::ip::make_address_v4(options.address, ec);
  if (ec || address.is_unspecified() || address.is_multicast() || address == asio::ip::address_v4::broadcast()) {
    platform::log::Line("Web table: not an address of this machine to listen on: " + options.address);
    return nullptr;
  }
  auto server = std::make_unique<BeastServer>(options, std::move(wake));
  if (!server->Open(address)) return nullptr;
  server->Start();
  return server;
}

}  // namespace web
