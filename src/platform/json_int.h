#pragma once
// A whole number read from a JSON value of outside text, strictly: a boolean, a fraction, an
// infinity or a number past the 32-bit range is none (a plain conversion would take a boolean
// as 0 or 1, cut a fraction, and an infinity's conversion is undefined).
#include <cstdint>
#include <nlohmann/json.hpp>

namespace platform {

// Whether `v` is a JSON integer that fits in 32 signed bits; if so, `out` is set to it.
bool ReadInt32(const nlohmann::json& v, std::int32_t& out);

}  // namespace platform
