// Datagrams through the receiver into the network component's handlers, on the in-memory
// network, to a phone in each of five states: the main menu, a host's and a player's wait
// room, and a host and a player in a game. The first byte picks the phone, the second who
// the datagram comes from (the phone's room, the phone itself, a stranger, the room's host);
// the rest is the datagram. Whatever arrives, nothing crashes and the phone runs on. Phones
// that a datagram moved to another state (a stop ends a game) are set up afresh for the next.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "net_support.h"
#include "platform/widgets.h"

namespace {

using testing_support::Lan;
using testing_support::Phone;

constexpr const char* kHost = "127.0.0.2";
constexpr const char* kPlayer = "127.0.0.3";
constexpr const char* kIdle = "127.0.0.20";
constexpr const char* kStranger = "127.0.0.66";

void Press(Lan& lan, Phone& p, const std::string& name) {
  Lan::Use(p);
  auto* button = p.engine().scene().FindComponent<platform::Button>(name);
  if (button == nullptr || !button->interactable()) fuzzing::Broken();
  button->Click();
  lan.Step();
}

void Type(Lan& lan, Phone& p, const std::string& name, const std::string& text) {
  Lan::Use(p);
  p.engine().scene().FindComponent<platform::InputField>(name)->SetText(text);
  lan.Step();
}

void ToRoomList(Lan& lan, Phone& p, const std::string& name) {
  Type(lan, p, "nameInputField", name);
  Press(lan, p, "playButton");
  Press(lan, p, "friendsButton");
}

// A host's room and a player in it, on a network of their own; `playing`: their game started.
struct Room {
  Lan lan;
  Phone* host = nullptr;
  Phone* player = nullptr;

  explicit Room(bool playing) {
    host = &lan.Add(kHost, 11);
    player = &lan.Add(kPlayer, 22);
    ToRoomList(lan, *host, "Ana");
    ToRoomList(lan, *player, "Beto");
    Press(lan, *host, "createRoomOpenButton");
    Type(lan, *host, "newRoomName", "Sala");
    Press(lan, *host, "createRoomButton");
    const bool listed = lan.StepUntil(
        [&] {
          const platform::GameObject* join = player->engine().scene().Find("roomJoinButton[0]");
          return join != nullptr && join->activeInHierarchy();
        },
        12);
    if (!listed) fuzzing::Broken();
    Press(lan, *player, "roomJoinButton[0]");
    lan.Step(5);
    if (playing) {
      Press(lan, *player, "waitRoomButton");
      lan.Step(5);
      Press(lan, *host, "waitRoomButton");
      lan.Step(5);
    }
    hostState = host->gm().currentState;
    playerState = player->gm().currentState;
  }
  // Whether both phones are still where they were set up.
  bool AsSetUp() const {
    return host->gm().currentState == hostState && player->gm().currentState == playerState;
  }

  GameState hostState{};
  GameState playerState{};
};

struct Idle {
  Lan lan;
  Phone* phone = &lan.Add(kIdle, 5);
  Idle() { lan.Step(); }
  bool AsSetUp() const { return phone->gm().currentState == GameState::MAIN_MENU; }
};

// The five phones, each set up again once it has left the state it was set up in.
struct World {
  std::unique_ptr<Idle> idle;
  std::unique_ptr<Room> waiting;
  std::unique_ptr<Room> playing;

  struct Target {
    Lan* lan;
    Phone* phone;
    std::string room;  // who the phone's room is: its host, or its player
  };

  Target Pick(int which) {
    if (which == 0 && !idle) idle = std::make_unique<Idle>();
    if ((which == 1 || which == 2) && !waiting) waiting = std::make_unique<Room>(false);
    if ((which == 3 || which == 4) && !playing) playing = std::make_unique<Room>(true);
    switch (which) {
      case 0: return {&idle->lan, idle->phone, kHost};
      case 1: return {&waiting->lan, waiting->host, kPlayer};
      case 2: return {&waiting->lan, waiting->player, kHost};
      case 3: return {&playing->lan, playing->host, kPlayer};
      default: return {&playing->lan, playing->player, kHost};
    }
  }

  // Drops a setting that a phone of it has left.
  void Check() {
    if (idle && !idle->AsSetUp()) idle.reset();
    if (waiting && !waiting->AsSetUp()) waiting.reset();
    if (playing && !playing->AsSetUp()) playing.reset();
  }
};

World& TheWorld() {
  static World* world = new World;  // lives as long as the process
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  if (size < 2) return 0;
  World& world = TheWorld();
  const int which = data[0] % 5;
  World::Target target = world.Pick(which);
  const std::string senders[] = {target.room, target.phone->ip, kStranger, kHost};
  const std::string& from = senders[data[1] % 4];
  target.lan->network->Inject(from, target.phone->ip, Discovery::SERVER_PORT,
                              std::vector<char>(data + 2, data + size));
  target.lan->Step();
  world.Check();
  return 0;
}
