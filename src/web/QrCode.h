#pragma once
// A QR code of a text (the web table's address), as the modules a picture draws: dark or light,
// row by row, with the 4-module quiet zone around it included.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace web {

struct QrModules {
  std::size_t size = 0;     // modules a side, quiet zone included
  std::vector<bool> dark;   // size * size, row by row
  bool Dark(std::size_t x, std::size_t y) const { return dark[y * size + x]; }
};

inline constexpr std::size_t kQrQuietZone = 4;

// Error correction M, 8-bit mode; nothing for a text it cannot encode (too long).
std::optional<QrModules> QrFor(const std::string& text);

// The sprite key of a QR picture of `text` ("qr:" and the text), and back.
std::string QrKey(const std::string& text);
std::optional<std::string> QrText(const std::string& key);

}  // namespace web
