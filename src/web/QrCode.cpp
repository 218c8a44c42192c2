/*
 * Encodes text as a QR code with libqrencode, copies its modules into a bordered grid, and maps
 * texts to prefixed keys and back.
 */
#include "web/QrCode.h"

#include <qrencode.h>

namespace web {

namespace {
constexpr const char* kPrefix = "qr:";
constexpr std::size_t kLongestText = 512;
}  // namespace

std::optional<QrModules> QrFor(const std::string& text) {
  if (text.empty() || text.size() > kLongestText) return std::nullopt;
  QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (code == nullptr) return std::nullopt;
  const std::size_t width = static_cast<std::size_t>(code->width);
  QrModules out;
  out.size = width + 2 * kQrQuietZone;
  out.dark.assign(out.size * out.size, false);
  for (std::size_t y = 0; y < width; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      // The lowest bit of a libqrencode byte marks a dark module. The offset skips the border:
      // module (0, 0) lands at (4, 4).
      out.dark[(y + kQrQuietZone) * out.size + x + kQrQuietZone] = (code->data[y * width + x] & 1) != 0;
    }
  }
  QRcode_free(code);
  return out;
}

std::string QrKey(const std::string& text) { return kPrefix + text; }

std::optional<std::string> QrText(const std::string& key) {
  // The 3 is the prefix's length, so a bare "qr:" gives nothing.
  if (key.rfind(kPrefix, 0) != 0 || key.size() == 3) return std::nullopt;
  return key.substr(3);
}

}  // namespace web
