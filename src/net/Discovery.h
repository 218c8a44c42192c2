#pragma once
// The network component. Group play builds on it; in this build it carries the player's name
// for the records it will send, and the two operations the shell calls are not wired to the
// network yet (they log that group play is unavailable, and the menu keeps group play closed).
#include <string>

#include "platform/object.h"

class Discovery : public platform::Component {
 public:
  inline static Discovery* instance = nullptr;

  std::string clientName;

  // Starts one scan of the local subnet for open rooms.
  virtual void DiscoverServers();
  // Enters this phone into its own room as a joined and ready player.
  virtual void RegisterServerAsClient();

  void Awake() override { instance = this; }
  ~Discovery() override {
    if (instance == this) instance = nullptr;
  }
};
