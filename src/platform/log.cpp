/*
 * Sends log lines to a replaceable sink or stderr, and sums dropped messages so that a flood
 * becomes a few lines. Dropped adds to the tally of the thread's innermost DropScope, or else to a
 * shared one behind its own mutex. The FlushDropped calls empty the shared tally under that mutex
 * and write only after releasing it, so output never holds up a thread that is noting a drop.
 */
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
    // The sink runs with the mutex held, so lines reach it one at a time; a sink that calls Line
    // or SetSink would deadlock.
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
  // Restoring the sink waits for a line in progress, so no call is still using `shared_` when it
  // is deleted. Nested captures must end in reverse order.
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

void DropTally::Add(const std::string& sender, std::string_view kind, std::string_view detail,
                    std::size_t count) {
  // An empty kind sorts before the others, so this finds the sender's first entry, if there is
  // one. A sender already known keeps its own lines even when the table is full.
  const auto at = drops_.lower_bound({sender, {}});
  const bool known = at != drops_.end() && at->first.first == sender;
  if (!known && senders_ >= kMaxSenders) {
    // `sender` stays empty here, which is how HandlerDropLine recognises the summed senders.
    Drop& d = others_[std::string(kind)];
    d.kind = kind;
    d.detail = detail;
    d.count += count;
    return;
  }
  if (!known) ++senders_;
  Drop& d = drops_[{sender, std::string(kind)}];
  if (d.count == 0) {
    d.sender = sender;
    d.kind = kind;
  }
  d.detail = detail;
  d.count += count;
}

void DropTally::Merge(const DropTally& other) {
  for (const auto& entry : other.drops_) {
    const Drop& d = entry.second;
    // Going through Add applies kMaxSenders to the merged result too; senders past it end up in
    // `others_`.
    Add(d.sender, d.kind, d.detail, d.count);
  }
  for (const auto& entry : other.others_) {
    Drop& d = others_[entry.first];
    d.kind = entry.second.kind;
    d.detail = entry.second.detail;
    d.count += entry.second.count;
  }
}

void DropTally::FlushEvery(Format format, std::int64_t nowMicros) {
  if (empty()) return;
  // After lines written at 5,000,000, a call at 5,400,000 keeps summing and one at 6,000,000
  // writes. A time below 5,000,000 writes at once.
  if (writtenAt_ && nowMicros >= *writtenAt_ && nowMicros - *writtenAt_ < kWindowMicros) return;
  writtenAt_ = nowMicros;
  Flush(format);
}

void DropTally::Flush(Format format) {
  std::map<std::pair<std::string, std::string>, Drop> drops;
  // Emptied before `format` and Line run, so a drop added to this tally meanwhile counts towards
  // the next flush.
  drops.swap(drops_);
  std::map<std::string, Drop> others;
  others.swap(others_);
  senders_ = 0;
  for (const auto& entry : drops) Line(format(entry.second));
  for (const auto& entry : others) Line(format(entry.second));
}

namespace {

struct HandlerDrops {
  std::mutex mutex;
  DropTally tally;
};

HandlerDrops& TheHandlerDrops() {
  static HandlerDrops drops;
  return drops;
}

std::string HandlerDropLine(const DropTally::Drop& d) {
  // The kind holds the address and the reason, apart: "ADDRESS\0WHY".
  const std::size_t cut = d.kind.find('\0');
  const std::string address = d.kind.substr(0, cut);
  const std::string why = cut == std::string::npos ? "" : d.kind.substr(cut + 1);
  std::string line =
      "Dropped " + address + " from " + (d.sender.empty() ? "other senders" : d.sender);
  // The summed senders get a count even for a single drop, since their line names nobody.
  if (d.count > 1 || d.sender.empty()) {
    line += " " + std::to_string(d.count) + " times in the last second";
  }
  line += ": " + why + d.detail;
  if (d.count > 1 && !d.detail.empty()) line += " (the last of them)";
  return line;
}

// One pointer per thread, so a scope redirects only its own thread's drops and reading it needs no
// lock.
thread_local DropTally* scopeTally = nullptr;

}  // namespace

DropScope::DropScope(DropTally& tally) : previous_(scopeTally) { scopeTally = &tally; }
DropScope::~DropScope() { scopeTally = previous_; }

void Dropped(const std::string& address, const std::string& sender, std::string_view why,
             std::string_view detail) {
  if (scopeTally != nullptr) {
    // The NUL keeps address and reason apart within one key, so each pair is summed separately;
    // HandlerDropLine splits at the first one.
    scopeTally->Add(sender, address + '\0' + std::string(why), detail);
    return;
  }
  HandlerDrops& drops = TheHandlerDrops();
  std::lock_guard<std::mutex> lock(drops.mutex);
  drops.tally.Add(sender, address + '\0' + std::string(why), detail);
}

void FlushDropped() {
  HandlerDrops& drops = TheHandlerDrops();
  DropTally tally;
  {
    std::lock_guard<std::mutex> lock(drops.mutex);
    std::swap(tally, drops.tally);
  }
  tally.Flush(HandlerDropLine);
}

void FlushDropped(DropTally& tally, std::int64_t nowMicros) {
  HandlerDrops& drops = TheHandlerDrops();
  {
    std::lock_guard<std::mutex> lock(drops.mutex);
    // Merged even when FlushEvery then writes nothing: the drops wait in `tally` for a later call.
    // Only the shared tally is locked, so `tally` must not be in use on another thread.
    tally.Merge(drops.tally);
    drops.tally = DropTally();
  }
  tally.FlushEvery(HandlerDropLine, nowMicros);
}

}  // namespace platform::log
