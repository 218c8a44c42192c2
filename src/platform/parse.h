#pragma once
// Reading numbers and addresses from text: the command line, the headless driver's commands
// and the addresses named in messages all read them here, so they read them alike.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// A finite number that is the whole of `text` (as std::stod reads it: "0.25", "1e3", " 7");
// nothing for anything else, NaN and infinities included.
std::optional<double> ParseNumber(std::string_view text);

// A dotted IPv4 address ("127.0.0.2", four decimal parts of 0 to 255), in network byte order as
// in_addr holds it; nothing for anything else (a name, IPv6, a part too large, a NUL inside).
std::optional<std::uint32_t> ParseIpv4(std::string_view dotted);

// A dotted IPv4 address as one number (its bytes in order, so addresses sort as numbers do:
// .9 before .10); nothing for a text that is not one.
std::optional<std::uint32_t> Ipv4Number(std::string_view dotted);

}  // namespace platform
