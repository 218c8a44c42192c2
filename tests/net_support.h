#pragma once
// Helpers for the network tests: this process's own loopback addresses, and several phones in
// one process over an in-memory network.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "group/GamePlayFriends.h"
#include "group/Lobby.h"
#include "net/Discovery.h"
#include "platform/network.h"
#include "platform/osc.h"
#include "scene/Game.h"
#include "shell/GameManager.h"
#include "test_support.h"

namespace testing_support {

struct Phone {
  std::string ip;
  scene::Game game;

  platform::Engine& engine() { return *game.engine; }
  Discovery& discovery() { return *engine().scene().FindComponent<Discovery>("discovery"); }
  GameManager& gm() { return *engine().scene().FindComponent<GameManager>("gameManager"); }
  GamePlayFriends& friends() {
    return *engine().scene().FindComponent<GamePlayFriends>("gameManager");
  }
  Lobby& lobby() { return *engine().scene().FindComponent<Lobby>("gameManager"); }
};

// A phone's game at `ip`, its preferences in `dir`; phones with different seeds shuffle their
// decks and boards differently. Real UDP unless `options.network` is set.
inline scene::GameOptions PhoneOptions(const TempDir& dir, const std::string& ip,
                                       std::uint64_t seed) {
  scene::GameOptions options;
  options.prefsPath = dir.path() / (ip + ".json");
  options.seed = seed;
  options.ip = ip;
  options.assetsDir = std::filesystem::path(LOTERIA_SOURCE_DIR) / "assets";
  return options;
}

// Phones on one MemoryNetwork. Step runs one frame on every phone, each with the class-wide
// instances switched to it, then lets network time move on.
class Lan {
 public:
  static constexpr double kFrame = 1.0 / 60.0;
  // The length of one frame on every phone (a coarser one for long runs of many games).
  double frame = kFrame;

  Lan() : network(std::make_shared<platform::MemoryNetwork>()) {}

  // A phone at `ip`; phones with different seeds shuffle their decks and boards differently.
  // Its preferences are its address's own file, or `prefs` (a phone started again elsewhere).
  // It starts in `language` when one is given, else in the tests' Spanish.
  Phone& Add(const std::string& ip, std::uint64_t seed = 3, std::filesystem::path prefs = {},
             std::optional<platform::Language> language = std::nullopt) {
    auto phone = std::make_unique<Phone>();
    phone->ip = ip;
    scene::GameOptions options = PhoneOptions(dir_, ip, seed);
    if (!prefs.empty()) options.prefsPath = prefs;
    options.network = network;
    options.language = language;
    phone->game = scene::MakeGame(options);
    phones_.push_back(std::move(phone));
    return *phones_.back();
  }

  std::filesystem::path PrefsOf(const std::string& ip) const { return dir_.path() / (ip + ".json"); }
  // The phone dies at once, as one whose battery ran out: its game is gone, nothing more leaves
  // it, and datagrams to its address go nowhere.
  void Remove(Phone& phone) {
    std::erase_if(phones_, [&](const std::unique_ptr<Phone>& p) { return p.get() == &phone; });
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      for (auto& p : phones_) {
        GameManager::instance = &p->gm();
        Discovery::instance = &p->discovery();
        p->engine().Frame(frame);
      }
      network->Advance(platform::Clock::ToMicros(frame));
    }
  }
  void RunFor(double seconds) { Step(static_cast<int>(seconds / frame + 0.5)); }
  // Runs frames until `done` holds, for at most `seconds`; whether it came to hold.
  template <class F>
  bool StepUntil(F done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / frame + 0.5); ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // The class-wide instances switched to `phone`, as when one of its frames runs.
  static void Use(Phone& phone) {
    GameManager::instance = &phone.gm();
    Discovery::instance = &phone.discovery();
  }

  // The messages sent so far to `address` (every address when empty), decoded, in order.
  struct Sent {
    std::string from;
    std::string to;
    platform::osc::Message message;
  };
  std::vector<Sent> SentTo(const std::string& oscAddress = "") const {
    std::vector<Sent> out;
    for (const auto& d : network->sent) {
      std::vector<platform::osc::Message> m;
      if (!platform::osc::Decode(d.bytes.data(), d.bytes.size(), m)) continue;
      for (auto& one : m) {
        if (oscAddress.empty() || one.address == oscAddress) out.push_back({d.from, d.to, one});
      }
    }
    return out;
  }

  // A datagram as if `from` had sent it: one message with one text argument.
  void Inject(const std::string& from, const std::string& to, const std::string& oscAddress,
              const std::string& text) {
    network->Inject(from, to, Discovery::SERVER_PORT,
                    platform::osc::Encode({oscAddress, {{'s', text}}, {}}));
  }

  std::shared_ptr<platform::MemoryNetwork> network;

 private:
  TempDir dir_;
  std::vector<std::unique_ptr<Phone>> phones_;
};

}  // namespace testing_support
