/*
 * Lists the machine's network addresses and keeps those a LAN peer could reach.
 * LookUpHostAddresses copies each IPv4 and IPv6 entry of the system's list into an
 * InterfaceAddress, then hands them to LanAddresses, which filters by flag, address and interface
 * name without touching the system.
 */
#include "platform/host_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <array>
#include <string_view>

namespace platform {

namespace {

bool IsVirtual(std::string_view name) {
  // Matched at the start of the name: "docker0" and "br-1a2b" are dropped, while "br0" stays
  // because its prefix here includes the hyphen.
  constexpr std::array<std::string_view, 8> kPrefixes = {"docker", "br-", "veth", "virbr",
                                                         "vmnet",  "tun", "tap",  "wg"};
  for (std::string_view p : kPrefixes) {
    if (name.starts_with(p)) return true;
  }
  return false;
}

}  // namespace

std::vector<InterfaceAddress> LanAddresses(const std::vector<InterfaceAddress>& all) {
  std::vector<InterfaceAddress> kept;
  for (const InterfaceAddress& a : all) {
    // Checked besides the flag, so a loopback address is dropped even where the entry's flag is
    // unset.
    const bool loopbackAddress = a.ipv4 ? a.address.starts_with("127.") : a.address == "::1";
    if (a.loopback || loopbackAddress || IsVirtual(a.interfaceName)) continue;
    kept.push_back(a);
  }
  return kept;
}

std::optional<std::vector<InterfaceAddress>> LookUpHostAddresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::vector<InterfaceAddress> all;
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    // An interface without an address has a null ifa_addr, and the family is read through it
    // below.
    if (i->ifa_addr == nullptr) continue;
    InterfaceAddress a;
    a.interfaceName = i->ifa_name != nullptr ? i->ifa_name : "";
    a.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    a.ipv4 = i->ifa_addr->sa_family == AF_INET;
    if (a.ipv4) {
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text,
                sizeof text);
      a.address = text;
    } else if (i->ifa_addr->sa_family == AF_INET6) {
      char text[INET6_ADDRSTRLEN] = {};
      inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr, text,
                sizeof text);
      a.address = text;
    } else {
      continue;  // link-layer entries carry no address the game could use
    }
    all.push_back(std::move(a));
  }
  // The entries hold their own copies of names and addresses, so the system's list can go before
  // filtering.
  freeifaddrs(list);
  return LanAddresses(all);
}

}  // namespace platform
