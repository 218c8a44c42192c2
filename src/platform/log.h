#pragma once
// Plain log lines on stderr. Tests may swap the sink to capture what the game writes.
#include <functional>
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

}  // namespace platform::log
