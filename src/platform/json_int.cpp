/*
 * Accepts a JSON integer only if it fits in 32 signed bits; each refusal leaves `out` untouched.
 */
#include "platform/json_int.h"

#include <limits>

namespace platform {

bool ReadInt32(const nlohmann::json& v, std::int32_t& out) {
  // The unsigned case goes first: read as int64, 18446744073709551615 would wrap to -1 and pass
  // the range check below.
  if (v.is_number_unsigned()) {
    const auto value = v.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(value);
    return true;
  }
  if (!v.is_number_integer()) return false;
  const auto wide = v.get<std::int64_t>();
  if (wide < std::numeric_limits<std::int32_t>::min() ||
      wide > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  out = static_cast<std::int32_t>(wide);
  return true;
}

}  // namespace platform
