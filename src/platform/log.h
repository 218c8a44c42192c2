#pragma once
// Plain log lines on stderr. Tests may swap the sink to capture what the game writes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

using Sink = std::function<void(std::string_view line)>;

// Writes one line (no trailing newline needed). Thread-safe.
void Line(std::string_view line);

// Replaces the sink; an empty sink restores stderr. Returns the previous sink.
Sink SetSink(Sink sink);

// Collects every line written while it lives; restores the previous sink afterwards.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::vector<std::string> Lines() const;
  bool Contains(std::string_view fragment) const;
  void Clear();

 private:
  Sink previous_;
  struct Shared;
  Shared* shared_;
};

// Drops summed until they are written: one line for each sender and kind of drop, however many
// there were, written at most once a second (FlushEvery), so a flood writes a line a second for
// each sender and kind. Not thread-safe by itself.
class DropTally {
 public:
  // Senders named one by one in lines of their own; drops from any further ones are summed in
  // one line a kind for all of them.
  static constexpr std::size_t kMaxSenders = 64;
  // How long drops are summed after lines were written.
  static constexpr std::int64_t kWindowMicros = 1'000'000;

  struct Drop {
    std::string sender;  // empty: the senders past kMaxSenders
    std::string kind;
    std::string detail;  // of the last drop of this kind from this sender
    std::size_t count = 0;
  };
  using Format = std::string (*)(const Drop& drop);

  void Add(const std::string& sender, std::string_view kind, std::string_view detail = {},
           std::size_t count = 1);
  bool empty() const { return drops_.empty() && others_.empty(); }
  // What `other` summed, added to this one's.
  void Merge(const DropTally& other);
  // Writes one line for each (sender, kind), in that order, then the others', and starts over.
  void Flush(Format format);
  // Flush, unless lines were written less than kWindowMicros before `nowMicros` (game time): the
  // first drop after a quiet second is written at once, the ones after it are summed until the
  // second has passed. A clock that went back (a new game's) writes at once.
  void FlushEvery(Format format, std::int64_t nowMicros);

 private:
  std::map<std::pair<std::string, std::string>, Drop> drops_;
  std::size_t senders_ = 0;
  std::map<std::string, Drop> others_;  // by kind
  std::optional<std::int64_t> writtenAt_;
};

// The messages the game's handlers drop, summed per sender over a second at least. The single
// drop's line is "Dropped ADDRESS from SENDER: WHY"; of more, "Dropped ADDRESS from SENDER N
// times in the last second: WHY", with the last one's detail. Written when a frame's messages
// have been handled, at most once a second by each receiver (DropScope).
void Dropped(const std::string& address, const std::string& sender, std::string_view why,
             std::string_view detail = {});
// Writes the drops noted outside any DropScope now.
void FlushDropped();
// While a DropScope lives, this thread's drops are summed in `tally` (a receiver's own, written
// by FlushDropped(tally, now)); scopes nest.
class DropScope {
 public:
  explicit DropScope(DropTally& tally);
  ~DropScope();
  DropScope(const DropScope&) = delete;
  DropScope& operator=(const DropScope&) = delete;

 private:
  DropTally* previous_;
};
// Takes the drops noted outside any scope into `tally`, then writes it as FlushEvery does.
void FlushDropped(DropTally& tally, std::int64_t nowMicros);

}  // namespace platform::log
