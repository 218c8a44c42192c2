#include "net/Discovery.h"

#include "platform/log.h"

void Discovery::DiscoverServers() { platform::log::Line("group play is not available in this build"); }

void Discovery::RegisterServerAsClient() {
  platform::log::Line("group play is not available in this build");
}
