// The datagram decoder on any bytes: it refuses or reads them without reading past them, and
// what it reads comes back the same through the encoder and the decoder again. A text the
// fuzzer makes up goes through the encoder and back the same way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/osc.h"

namespace {

using platform::osc::Message;

void RoundTrip(const Message& m) {
  // The encoder sends every argument as a text.
  Message plain{m.address, {}, {}};
  for (const auto& a : m.arguments) plain.arguments.push_back({'s', a.text});
  const std::vector<char> bytes = platform::osc::Encode(plain);
  std::vector<Message> back;
  if (!platform::osc::Decode(bytes.data(), bytes.size(), back) || back.size() != 1) {
    fuzzing::Broken();
  }
  if (back[0].address != plain.address || back[0].arguments.size() != plain.arguments.size() ||
      back[0].wireSize != bytes.size()) {
    fuzzing::Broken();
  }
  for (std::size_t i = 0; i < plain.arguments.size(); ++i) {
    if (back[0].arguments[i].type != 's' || back[0].arguments[i].text != plain.arguments[i].text) {
      fuzzing::Broken();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  const char* bytes = reinterpret_cast<const char*>(data);
  std::vector<Message> read;
  std::string why;
  if (platform::osc::Decode(bytes, size, read, &why)) {
    if (read.size() > 64) fuzzing::Broken();
    for (const Message& m : read) {
      if (m.address.empty() || m.address[0] != '/' || m.wireSize == 0 || m.wireSize > size) {
        fuzzing::Broken();
      }
      RoundTrip(m);
    }
  } else if (!read.empty() || why.empty()) {
    fuzzing::Broken();  // a refusal appends nothing and says why
  }

  // The bytes as a text argument: they arrive as their 7-bit form, up to a zero byte (an OSC
  // string ends at its first).
  const std::string text(bytes, size);
  const std::string ascii = platform::osc::ToAscii(text);
  const std::vector<char> sent = platform::osc::Encode({"/server/query", {{'s', text}}, {}});
  read.clear();
  if (!platform::osc::Decode(sent.data(), sent.size(), read) || read.size() != 1 ||
      read[0].FirstText() == nullptr || *read[0].FirstText() != ascii.substr(0, ascii.find('\0'))) {
    fuzzing::Broken();
  }
  return 0;
}
