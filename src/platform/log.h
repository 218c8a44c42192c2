#pragma once
// Plain log lines on stderr. Tests may swap the sink to capture what the game writes.
#include <cstddef>
#include <functional>
#include <map>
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
// there were, so a flood writes a line or a few per frame. Not thread-safe by itself.
class DropTally {
 public:
  // Senders named one by one in lines of their own; drops from any further ones are summed in
  // one line a kind for all of them.
  static constexpr std::size_t kMaxSenders = 64;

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
  // Writes one line for each (sender, kind), in that order, then the others', and starts over.
  void Flush(Format format);

 private:
  std::map<std::pair<std::string, std::string>, Drop> drops_;
  std::size_t senders_ = 0;
  std::map<std::string, Drop> others_;  // by kind
};

// The messages the game's handlers drop, summed per frame and sender. The single drop's line is
// "Dropped ADDRESS from SENDER: WHY"; of more, "Dropped ADDRESS from SENDER N times this frame:
// WHY", with the last one's detail. Written when the frame's messages have been handled.
void Dropped(const std::string& address, const std::string& sender, std::string_view why,
             std::string_view detail = {});
void FlushDropped();

}  // namespace platform::log
