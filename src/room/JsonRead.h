#pragma once
// Reading numbers from a stored text of ours: integers that fit 32 bits, and lists of them.
// Anything else (a fraction, a number too large, a NaN or an infinity another program wrote)
// is no text of ours: NotOurs is thrown, as a missing key throws nlohmann's own exception.
#include <climits>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace room::jsonread {

struct NotOurs {};

inline std::int32_t Int(const nlohmann::json& v) {
  if (!v.is_number_integer()) throw NotOurs{};
  if (v.is_number_unsigned() ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)
                             : (v.get<std::int64_t>() < INT32_MIN || v.get<std::int64_t>() > INT32_MAX)) {
    throw NotOurs{};
  }
  return static_cast<std::int32_t>(v.get<std::int64_t>());
}

inline std::vector<std::int32_t> Ints(const nlohmann::json& v) {
  if (!v.is_array()) throw NotOurs{};
  std::vector<std::int32_t> out;
  out.reserve(v.size());
  for (const nlohmann::json& e : v) out.push_back(Int(e));
  return out;
}

inline bool Bool(const nlohmann::json& v) {
  if (!v.is_boolean()) throw NotOurs{};
  return v.get<bool>();
}

}  // namespace room::jsonread
