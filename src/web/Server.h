#pragma once
// The web table's server, as the game sees it: plain HTTP for the page's files and one WebSocket
// per phone for the page's messages, on one address and port. Nothing of the library underneath
// shows here (it lives in one file of its own, web/BeastServer.cpp). Every event reaches the
// game on its main loop: the server's thread queues it and wakes the loop, and the game takes
// what waits with Poll() once a frame; Send and Close may be called from the main loop at any
// time and return at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace web {

// What the server hands out over plain HTTP: a fixed list of files, each with its type, read
// once when the server starts (no request path ever reaches the file system).
struct File {
  std::string path;         // as requested, "/style.css"
  std::string contentType;  // "text/css; charset=utf-8"
  std::string body;
};

struct Limits {
  std::size_t maxConnections = 256;   // open sockets of every kind, at once
  std::size_t maxHeaderBytes = 8192;  // a request's line and headers
  std::size_t maxBodyBytes = 0;       // the page never posts anything
  double requestSeconds = 10;         // a request's whole head must come in this time
  std::size_t maxMessageBytes = 4096; // one page message
  double messagesPerSecond = 20;      // each socket's steady rate
  double burst = 40;                  // and what it may send at once above it
  double pingSeconds = 10;            // a silent socket is pinged, and closed a ping later
  double floodSeconds = 5;            // a socket over its rate this long without a break is closed
  std::size_t maxQueuedBytes = 1 << 20;  // what may wait to go out to one socket that reads slowly
};

struct Options {
  std::string address;   // the dotted IPv4 address to listen on (the room's), never "any"
  std::uint16_t port = 7000;
  // The room's code: "/ABCD" serves the page; any other path the short page below. The
  // WebSocket opens on "/ws" only, with an Origin of "http://<address>:<port>" (or the Host
  // header the page was served under).
  std::string roomCode;
  std::vector<File> files;  // "/index.html" is the page served at "/<roomCode>"
  std::string otherPage;    // the short page for any other path ("Escanea el código...")
  Limits limits;
};

using ConnectionId = std::uint64_t;

struct Event {
  enum Kind { kOpened, kMessage, kClosed } kind = kOpened;
  ConnectionId connection = 0;
  std::string text;  // the message's text (kMessage), the peer's address (kOpened)
};

// What the server refused since it started, summed over all its sockets.
struct Counts {
  std::uint64_t messagesDropped = 0;  // page messages over a socket's rate
  std::uint64_t connectionsRefused = 0;  // over maxConnections
  std::uint64_t requestsRefused = 0;  // answered 4xx (an other page is no refusal)
  std::uint64_t slowRequests = 0;     // heads not whole within requestSeconds
  std::uint64_t socketsClosedForAbuse = 0;  // too big, flooding, not text, a reader too slow
};

class Server {
 public:
  virtual ~Server() = default;
  // Events since the last call, in order.
  virtual std::vector<Event> Poll() = 0;
  // A text frame to one open socket; nothing when it is gone.
  virtual void Send(ConnectionId connection, const std::string& text) = 0;
  // Closes one socket (its kClosed event follows).
  virtual void Close(ConnectionId connection) = 0;
  // The address and port it listens on ("127.0.0.2:7000"), for the page's URL.
  virtual std::string Listening() const = 0;
  // Test hook: drops every open socket at once, as a Wi-Fi that went away would.
  virtual void DropAll() = 0;
  // What it refused so far (any thread).
  virtual Counts Stats() const { return {}; }
};

// Starts a server listening on `options.address`; nullptr (with a log line saying why) when it
// cannot listen there. `wake` is called from the server's thread whenever an event waits.
// Destroying the server closes every socket and joins its thread.
std::unique_ptr<Server> Listen(const Options& options, std::function<void()> wake);

}  // namespace web
