#pragma once
// Reading numbers from a stored text of ours: integers that fit 32 bits, and lists of them.
// Anything else (a fraction, a number too large, a NaN or an infinity another program wrote)
// is no text of ours: NotOurs is thrown, as a missing key throws nlohmann's own exception.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/json_int.h"

namespace room::jsonread {

struct NotOurs {};

inline std::int32_t Int(const nlohmann::json& v) {
  std::int32_t out = 0;
  if (!platform::ReadInt32(v, out)) throw NotOurs{};
  return out;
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
