#pragma once
// The device's own addresses, as group play needs them: the addresses of its interfaces in the
// order the system lists them, without loopback and without the interfaces of containers, VM
// bridges and tunnels (docker*, br-*, veth*, virbr*, vmnet*, tun*, tap*, wg*), so that the rule
// "the last IPv4 address wins" finds a desktop's LAN address.
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct InterfaceAddress {
  std::string interfaceName;
  bool ipv4 = true;  // false: IPv6 or another family
  std::string address;
  bool loopback = false;
};

// `all` without loopback and virtual interfaces, order kept.
std::vector<InterfaceAddress> LanAddresses(const std::vector<InterfaceAddress>& all);

// The interfaces' addresses (getifaddrs) through LanAddresses; nothing when the system call
// fails.
std::optional<std::vector<InterfaceAddress>> LookUpHostAddresses();

}  // namespace platform
