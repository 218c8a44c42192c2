#include "driver/Headless.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>

#include "driver/CallerViews.h"
#include "driver/Views.h"
#include "group/Lobby.h"
#include "net/Discovery.h"
#include "platform/animator.h"
#include "platform/fault.h"
#include "platform/log.h"
#include "platform/parse.h"
#include "platform/widgets.h"
#include "caller/BoardCheck.h"
#include "caller/TableCaller.h"
#include "rules/Pattern.h"
#include "shell/GameManager.h"
#include "shell/Verses.h"
#include "solo/CallRecord.h"

namespace driver {

using nlohmann::json;
using platform::GameObject;

namespace {

constexpr double kLongestWait = 24 * 3600;
// `dump lobby`: the lobby as a player sees it, rather than one object.
constexpr const char* kLobbyView = "lobby";

// `dump caller`, `dump record`, `dump check`: the table's caller as a player sees it.
std::optional<json> CallerViews(const platform::Scene& scene, const std::string& name) {
  if (name != "caller" && name != "record" && name != "check") return std::nullopt;
  if (scene.Find(name) != nullptr) return std::nullopt;
  const auto& texts = platform::Deref(scene.FindComponent<VerseSetting>("verses"), "verses");
  if (name == "caller") {
    return CallerView(platform::Deref(scene.FindComponent<TableCaller>("tableCaller"), "caller"),
                      texts);
  }
  if (name == "record") {
    return RecordView(platform::Deref(scene.FindComponent<CallRecord>("recordPanel"), "record"),
                      texts);
  }
  return CheckView(platform::Deref(scene.FindComponent<BoardCheck>("checkPanel"), "check"), texts);
}

std::string Error(const std::string& what) { return "error: " + what; }

std::string Ok(const std::string& rest = "") { return rest.empty() ? "ok" : "ok " + rest; }

std::string Compact(const json& j) {
  return j.dump(-1, ' ', true, json::error_handler_t::replace);
}

bool ParseSeconds(const std::string& text, double& out) {
  const std::optional<double> seconds = platform::ParseNumber(text);
  if (!seconds || *seconds < 0 || *seconds > kLongestWait) return false;
  out = *seconds;
  return true;
}

json Describe(const GameObject& go) {
  json j;
  j["name"] = go.name();
  j["shown"] = go.activeInHierarchy();
  j["active"] = go.activeSelf();
  const platform::Rect r = go.WorldRect();
  j["rect"] = {r.x, r.y, r.w, r.h};
  for (const auto& c : go.components()) {
    if (auto* t = dynamic_cast<const platform::Text*>(c.get())) {
      j["text"] = t->text();
    } else if (auto* in = dynamic_cast<const platform::InputField*>(c.get())) {
      j["kind"] = "input";
      j["text"] = in->text();
      j["interactable"] = in->interactable();
    } else if (auto* b = dynamic_cast<const platform::Button*>(c.get())) {
      j["kind"] = "button";
      j["interactable"] = b->interactable();
    } else if (auto* tg = dynamic_cast<const platform::Toggle*>(c.get())) {
      j["kind"] = "toggle";
      j["isOn"] = tg->isOn();
      j["interactable"] = tg->interactable();
    } else if (auto* s = dynamic_cast<const platform::Slider*>(c.get())) {
      j["kind"] = "slider";
      j["value"] = s->value();
      j["interactable"] = s->interactable();
    } else if (auto* img = dynamic_cast<const platform::Image*>(c.get())) {
      j["enabled"] = img->enabled();
      if (!img->sprite().empty()) j["sprite"] = img->sprite().key;
    } else if (auto* a = dynamic_cast<const platform::Animator*>(c.get())) {
      j["animatorState"] = a->state();
    } else if (auto* d = dynamic_cast<const Discovery*>(c.get())) {
      j["discovery"] = DiscoveryView(*d);
    } else if (auto* au = dynamic_cast<const platform::AudioSource*>(c.get())) {
      j["playing"] = au->isPlaying();
      j["pitch"] = au->pitch();
    }
  }
  return j;
}

// The first word of `line` and the rest after one run of spaces.
std::pair<std::string, std::string> SplitWord(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return {"", ""};
  const std::size_t end = line.find(' ', start);
  if (end == std::string::npos) return {line.substr(start), ""};
  const std::size_t rest = line.find_first_not_of(' ', end);
  return {line.substr(start, end - start), rest == std::string::npos ? "" : line.substr(rest)};
}

bool IsWithin(const GameObject* inner, const GameObject* outer) {
  for (const GameObject* g = inner; g != nullptr; g = g->parent()) {
    if (g == outer) return true;
  }
  return false;
}

// A widget as a player can reach it: shown, and not covered at its centre.
std::string Reachable(const platform::Scene& scene, const GameObject& go) {
  if (!go.activeInHierarchy()) return go.name() + " is not shown";
  const platform::Rect r = go.WorldRect();
  const GameObject* top = scene.HitTest(r.CenterX(), r.CenterY());
  if (top != nullptr && !IsWithin(top, &go)) return go.name() + " is covered by " + top->name();
  return "";
}

struct Line {
  std::string text;
  bool tooLong = false;
};

// The lines read so far, shared with the reader thread, which may outlive Run when quit comes
// before the end of input.
struct Inbox {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Line> lines;
  bool more = false;  // the input already holds the start of another line
  bool ended = false;
  bool failed = false;
};

// One line of at most Headless::kMaxLineBytes; a longer one is skipped to its end and marked.
// False at the end of the input or when reading fails.
bool ReadLine(std::istream& in, Line& line) {
  line.tooLong = false;
  line.text.resize(Headless::kMaxLineBytes + 1);
  in.getline(line.text.data(), static_cast<std::streamsize>(line.text.size()));
  const auto got = static_cast<std::size_t>(in.gcount());
  if (in.bad()) return false;
  if (in.eof()) {  // the last line, without a newline, or nothing more
    line.text.resize(got);
    return got > 0;
  }
  if (in.fail()) {  // stopped at the limit with no newline in sight: skip the rest of the line
    in.clear();
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    line.text.clear();
    line.tooLong = true;
    return !in.bad();
  }
  line.text.resize(got - 1);  // the newline was taken, not stored
  return true;
}

}  // namespace

Headless::Headless(platform::Engine& engine, Options options)
    : engine_(engine), options_(options), nextFrame_(std::chrono::steady_clock::now()) {
  // The command line refuses other scales; this keeps any caller's within the pacing's reach.
  if (!(options_.timeScale >= Options::kMinTimeScale)) options_.timeScale = Options::kMinTimeScale;
  options_.timeScale = std::min(options_.timeScale, Options::kMaxTimeScale);
}

void Headless::RunFrame(std::int64_t dueMicros) {
  frameDue_ = dueMicros;
  if (frame_) {
    frame_();
    frameDue_ = platform::Clock::kNever;
    return;
  }
  frameDue_ = platform::Clock::kNever;
  if (options_.paced) {
    const auto wall = std::chrono::duration<double>(options_.frameSeconds / options_.timeScale);
    nextFrame_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(wall);
    const auto now = std::chrono::steady_clock::now();
    if (nextFrame_ > now) {
      std::this_thread::sleep_until(nextFrame_);
    } else if (now - nextFrame_ > std::chrono::milliseconds(250)) {
      nextFrame_ = now;  // fell far behind: do not try to catch up in a burst
    }
  }
  engine_.Frame(options_.frameSeconds);
}

std::string Headless::RunFor(double seconds) {
  const std::int64_t end = engine_.clock().timeMicros() + platform::Clock::ToMicros(seconds);
  while (engine_.clock().timeMicros() < end) {
    if (quit_) return Error("quit while waiting");
    RunFrame(end);
  }
  return Ok();
}

std::string Headless::Until(const std::string& stateName, double seconds) {
  const auto wanted = GameStateFromName(stateName);
  if (!wanted) return Error("unknown state " + stateName);
  const std::int64_t end = engine_.clock().timeMicros() + platform::Clock::ToMicros(seconds);
  while (true) {
    GameManager* gm = GameManager::instance;
    if (gm != nullptr && gm->currentState == *wanted) return Ok(stateName);
    if (quit_) return Error("quit while waiting for " + stateName);
    if (engine_.clock().timeMicros() >= end) {
      const std::string now = gm ? std::string(GameStateName(gm->currentState)) : "no game";
      return Error("state is " + now + ", not " + stateName + ", after " +
                   std::to_string(seconds) + " s");
    }
    RunFrame(end);
  }
}

std::string Headless::Press(const std::string& name) {
  platform::Scene& scene = engine_.scene();
  GameObject* go = scene.Find(name);
  if (go == nullptr) return Error("no object named " + name);
  if (auto why = Reachable(scene, *go); !why.empty()) return Error(why);
  if (auto* b = go->GetComponent<platform::Button>()) {
    if (!b->interactable()) return Error(name + " is not interactable");
    b->Click();
  } else if (auto* t = go->GetComponent<platform::Toggle>()) {
    if (!t->interactable()) return Error(name + " is not interactable");
    t->SetIsOn(!t->isOn());
  } else {
    return Error(name + " is not a button or a toggle");
  }
  RunFrame(engine_.clock().timeMicros());
  return Ok();
}

std::string Headless::Type(const std::string& name, const std::string& text) {
  platform::Scene& scene = engine_.scene();
  GameObject* go = scene.Find(name);
  if (go == nullptr) return Error("no object named " + name);
  auto* field = go->GetComponent<platform::InputField>();
  if (field == nullptr) return Error(name + " is not a text input");
  if (auto why = Reachable(scene, *go); !why.empty()) return Error(why);
  if (!field->interactable()) return Error(name + " is not interactable");
  field->SetText(text);
  RunFrame(engine_.clock().timeMicros());
  return Ok();
}

std::string Headless::Slide(const std::string& name, const std::string& valueText) {
  platform::Scene& scene = engine_.scene();
  GameObject* go = scene.Find(name);
  if (go == nullptr) return Error("no object named " + name);
  auto* slider = go->GetComponent<platform::Slider>();
  if (slider == nullptr) return Error(name + " is not a slider");
  const std::optional<double> value = platform::ParseNumber(valueText);
  if (!value) return Error("slide needs a number, not '" + valueText + "'");
  if (auto why = Reachable(scene, *go); !why.empty()) return Error(why);
  if (!slider->interactable()) return Error(name + " is not interactable");
  slider->SetValue(static_cast<float>(std::clamp(*value, -1e30, 1e30)));
  RunFrame(engine_.clock().timeMicros());
  return Ok();
}

std::string Headless::Dump(const std::string& name) const {
  const platform::Scene& scene = engine_.scene();
  if (name == kLobbyView && scene.Find(name) == nullptr) {
    const Lobby& lobby = platform::Deref(scene.FindComponent<Lobby>("gameManager"), "the lobby");
    return Ok(Compact(LobbyView(lobby)));
  }
  if (auto view = CallerViews(scene, name)) return Ok(Compact(*view));
  if (!name.empty()) {
    const GameObject* go = scene.Find(name);
    if (go == nullptr) return Error("no object named " + name);
    return Ok(Compact(Describe(*go)));
  }
  json all;
  GameManager* gm = GameManager::instance;
  all["state"] = gm ? std::string(GameStateName(gm->currentState)) : "";
  all["language"] = platform::LanguageCode(engine_.language());
  all["time"] = engine_.clock().time();
  // The pattern of the game in play, or before a game the one the next game plays.
  if (gm != nullptr) {
    const GameController& game = gm->InPlay();
    const bool inGame = gm->gameplayUI && gm->gameplayUI->activeSelf();
    const rules::Pattern pattern = inGame || !gm->playOptions
                                       ? game.options.pattern
                                       : gm->playOptions->NextPattern();
    all["pattern"] = rules::PatternName(pattern);
  }
  json objects = json::array();
  for (const auto& go : scene.objects()) objects.push_back(Describe(*go));
  all["objects"] = std::move(objects);
  return Ok(Compact(all));
}

std::string Headless::DropWebSockets() {
  Lobby* lobby = engine_.scene().FindComponent<Lobby>("gameManager");
  if (lobby == nullptr) return Error("no lobby in the scene");
  return lobby->DropWebSockets() ? Ok() : Error("no web table: this phone hosts no room");
}

std::string Headless::Execute(const std::string& rawLine) {
  std::string line = rawLine;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Plain variables, not a structured binding: the lambda below captures them.
  std::string command, rest;
  std::tie(command, rest) = SplitWord(line);
  if (command.empty()) return Error("empty command");

  std::string answer;
  const bool ok = platform::Guard("headless command", [&] {
    if (command == "press") {
      auto [name, extra] = SplitWord(rest);
      answer = name.empty() || !extra.empty() ? Error("usage: press NAME") : Press(name);
    } else if (command == "type") {
      auto [name, text] = SplitWord(rest);
      // The text is everything after the one space that ends the name, spaces included.
      if (rest.size() > name.size()) text = rest.substr(name.size() + 1);
      answer = name.empty() ? Error("usage: type NAME TEXT") : Type(name, text);
    } else if (command == "slide") {
      auto [name, value] = SplitWord(rest);
      answer = name.empty() || value.empty() ? Error("usage: slide NAME VALUE")
                                             : Slide(name, value);
    } else if (command == "wait") {
      double s = 0;
      answer = ParseSeconds(rest, s) ? RunFor(s) : Error("usage: wait SECONDS (0 to 86400)");
    } else if (command == "until") {
      auto [state, secondsText] = SplitWord(rest);
      double s = 0;
      answer = !state.empty() && ParseSeconds(secondsText, s)
                   ? Until(state, s)
                   : Error("usage: until STATE SECONDS (0 to 86400)");
    } else if (command == "state") {
      GameManager* gm = GameManager::instance;
      answer = !rest.empty() ? Error("usage: state")
               : gm ? Ok(std::string(GameStateName(gm->currentState)))
                    : Error("no game manager in the scene");
    } else if (command == "dump") {
      auto [name, extra] = SplitWord(rest);
      answer = extra.empty() ? Dump(name) : Error("usage: dump [NAME]");
    } else if (command == "web") {
      answer = rest == "drop" ? DropWebSockets() : Error("usage: web drop");
    } else if (command == "quit") {
      quit_ = true;
      answer = Ok();
    } else if (auto extra = extra_.find(command); extra != extra_.end()) {
      answer = extra->second(rest);
    } else {
      std::string known = "press, type, slide, wait, until, state, dump, web, quit";
      for (const auto& [name, run] : extra_) known += ", " + name;
      answer = Error("unknown command '" + command + "' (commands: " + known + ")");
    }
  });
  if (!ok) return Error("the command failed; see the log");
  return answer;
}

int Headless::Run(std::istream& in, std::ostream& out) {
  auto inbox = std::make_shared<Inbox>();

  // The reader only reads; frames and commands run on this thread. A tied stream (std::cin is
  // tied to std::cout) would flush the output from the reader's thread while this one writes.
  in.tie(nullptr);
  // Each line (and the end of input) wakes a loop sleeping between frames.
  std::thread reader([inbox, &in, wake = engine_.wakeUp()] {
    Line l;
    while (ReadLine(in, l)) {
      // What has been sent already counts as sent at once: the stream's buffer, and for a file
      // or pipe what its descriptor holds, is in_avail.
      const bool more = in.rdbuf()->in_avail() > 0;
      {
        std::lock_guard<std::mutex> lock(inbox->mutex);
        inbox->lines.push_back(std::move(l));
        inbox->more = more;
        inbox->changed.notify_one();
      }
      (*wake)();
    }
    {
      std::lock_guard<std::mutex> lock(inbox->mutex);
      inbox->ended = true;
      inbox->failed = in.bad();
      inbox->changed.notify_one();
    }
    (*wake)();
  });

  nextFrame_ = std::chrono::steady_clock::now();
  bool ended = false, failed = false;
  while (!quit_) {
    Line next;
    bool have = false;
    {
      std::unique_lock<std::mutex> lock(inbox->mutex);
      // The next command is already on its way: it runs straight after this one, with no game
      // time between them that would depend on how soon the reader gets to it.
      inbox->changed.wait(lock, [&] { return !inbox->more || !inbox->lines.empty() || inbox->ended; });
      if (!inbox->lines.empty()) {
        next = std::move(inbox->lines.front());
        inbox->lines.pop_front();
        have = true;
      } else {
        ended = inbox->ended;
        failed = inbox->failed;
      }
    }
    if (have) {
      out << (next.tooLong ? Error("line too long (the limit is " +
                                   std::to_string(kMaxLineBytes) + " bytes)")
                           : Execute(next.text))
          << '\n' << std::flush;
    } else if (ended) {
      break;
    } else {
      RunFrame(platform::Clock::kNever);
    }
  }

  if (ended) {
    reader.join();
  } else {
    reader.detach();  // quit while input is still open: the process ends without waiting for it
  }
  if (failed) {
    platform::log::Line("headless: reading the commands failed; stopping");
    return 1;
  }
  return 0;
}

}  // namespace driver
