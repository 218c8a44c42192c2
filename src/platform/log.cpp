#include "platform/log.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace platform::log {
namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

Sink& CurrentSink() {
  static Sink sink;
  return sink;
}

}  // namespace

void Line(std::string_view line) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink& sink = CurrentSink();
  if (sink) {
    sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

Sink SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

struct Capture::Shared {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

Capture::Capture() : shared_(new Shared) {
  Shared* shared = shared_;
  previous_ = SetSink([shared](std::string_view line) {
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->lines.emplace_back(line);
  });
}

Capture::~Capture() {
  SetSink(std::move(previous_));
  delete shared_;
}

std::vector<std::string> Capture::Lines() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->lines;
}

bool Capture::Contains(std::string_view fragment) const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  for (const auto& line : shared_->lines) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

void Capture::Clear() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->lines.clear();
}

}  // namespace platform::log
