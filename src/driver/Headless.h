#pragma once
// The headless driver: the same scene with no window and no sound, played through commands on
// standard input, one a line, each answered with exactly one line starting "ok" or "error:".
//
//   press NAME            click NAME as a player would: only a shown, interactable widget
//                         that nothing covers
//   type NAME TEXT        replace the text of input NAME (its change notification fires);
//                         TEXT is everything after the space that ends NAME, spaces included
//   slide NAME VALUE      set slider NAME (its change notification fires)
//   wait SECONDS          run frames for SECONDS of game time
//   until STATE SECONDS   run frames until the state is STATE, or fail after SECONDS
//   state                 ok MAIN_MENU
//   dump [NAME]           ok {JSON on one line}; `dump lobby` gives the lobby as a player sees
//                         it: the room list's rows, the room size, the wait room's rows and marks;
//                         `dump caller`, `dump record` and `dump check` the caller screen, the
//                         call record and the board check (src/driver/CallerViews.h)
//   web drop              every socket of the hosted room's web table cut (its seats held)
//   quit
//
// Input commands (press, type, slide) are applied between two frames and followed by one
// frame, so what they set off (an animator's screen change, say) shows in the next command.
// A line longer than kMaxLineBytes is answered "error: line too long" and skipped to its end.
// Frames go on while no command is waiting; a command already sent (a line that has begun
// arriving) runs straight after the one before, so a script's game time does not depend on how
// soon the reader thread gets to its next line.
//
// The window's --commands mode runs this same driver with the window's own frames (events,
// drawing, sound, real frame time) and one command more, screenshot.
#include <chrono>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>

#include "platform/engine.h"

namespace driver {

struct Options {
  // Outside this range a frame's wall time is beyond what the pacing clock holds, or so long
  // that the driver never answers.
  static constexpr double kMinTimeScale = 0.01;
  static constexpr double kMaxTimeScale = 1e6;
  double timeScale = 1;                 // game seconds per wall second, clamped to the range
  bool paced = true;                    // false: run frames as fast as possible (tests)
  double frameSeconds = 1.0 / 60.0;     // game time per frame
};

class Headless {
 public:
  Headless(platform::Engine& engine, Options options);

  // Runs one command; returns its single answer line (without a newline).
  std::string Execute(const std::string& line);
  bool quitRequested() const { return quit_; }
  // Runs `frame` for each frame in place of the driver's own (the window runs its frames so).
  void SetFrame(std::function<void()> frame) { frame_ = std::move(frame); }
  // Ends Run after the command in progress (the window was closed, say).
  void RequestQuit() { quit_ = true; }
  // The game time by which the frame being run must have come, for a loop that sleeps between
  // frames: the end of a wait or an until, the clock's time for the frame after an input
  // command, Clock::kNever between commands (a line that arrives wakes the engine's loop).
  std::int64_t frameDueMicros() const { return frameDue_; }
  // A command beyond the driver's own: `run` gets the rest of the line and returns the answer.
  using Command = std::function<std::string(const std::string& rest)>;
  void AddCommand(const std::string& name, Command run) { extra_[name] = std::move(run); }

  static constexpr std::size_t kMaxLineBytes = 64 * 1024;

  // Reads commands until the end of input or quit, running frames in between. Returns 0, or 1
  // when reading the input failed (after a log line). A reader thread takes the lines; after a
  // quit with input still open it is left reading, so `in` must live as long as the process
  // (std::cin does).
  int Run(std::istream& in, std::ostream& out);

  // The hosted room's web sockets cut (the `web drop` command).
  std::string DropWebSockets();
  // The scene as JSON: one object, or everything with the state.
  std::string Dump(const std::string& name) const;

 private:
  // Runs a frame that must come by `dueMicros` of game time (see frameDueMicros).
  void RunFrame(std::int64_t dueMicros);
  std::string RunFor(double seconds);
  std::string Until(const std::string& state, double seconds);
  std::string Press(const std::string& name);
  std::string Type(const std::string& name, const std::string& text);
  std::string Slide(const std::string& name, const std::string& value);

  platform::Engine& engine_;
  Options options_;
  bool quit_ = false;
  std::map<std::string, Command> extra_;
  std::function<void()> frame_;
  std::chrono::steady_clock::time_point nextFrame_;
  std::int64_t frameDue_ = platform::Clock::kNever;
};

}  // namespace driver
