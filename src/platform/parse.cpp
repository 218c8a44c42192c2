/*
 * Wraps the library parsers std::stod and inet_pton, refusing text they would accept only in part.
 */
#include "platform/parse.h"

#include <arpa/inet.h>

#include <cmath>
#include <string>

namespace platform {

std::optional<double> ParseNumber(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string whole(text);
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(whole, &used);
  } catch (...) {
    return std::nullopt;
  }
  // std::stod stops at the first character it cannot use: "1e3x" leaves used at 3 of 4.
  if (used != whole.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::uint32_t> ParseIpv4(std::string_view dotted) {
  // inet_pton would stop at the NUL and accept what precedes it.
  if (dotted.find('\0') != std::string_view::npos) return std::nullopt;
  in_addr address{};
  if (inet_pton(AF_INET, std::string(dotted).c_str(), &address) != 1) return std::nullopt;
  return address.s_addr;
}

std::optional<std::uint32_t> Ipv4Number(std::string_view dotted) {
  const std::optional<std::uint32_t> address = ParseIpv4(dotted);
  if (!address) return std::nullopt;
  return ntohl(*address);
}

}  // namespace platform
