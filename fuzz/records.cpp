// The JSON records every message carries (a ToFrom, or a list of them): any text is refused
// or read, and what is read is written and read back the same, with names that hold no
// control character.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "net/ToFrom.h"
#include "platform/names.h"

namespace {

void NamesAreClean(const ToFrom& r) {
  for (const std::string* name : {&r.clientName, &r.serverName}) {
    if (platform::names::Cleaned(*name) != *name) fuzzing::Broken();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Quiet();
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  if (const std::optional<ToFrom> r = tofrom::ReadToFrom(json)) {
    NamesAreClean(*r);
    const std::optional<ToFrom> back = tofrom::ReadToFrom(tofrom::ToJson(*r));
    if (!back || !(*back == *r)) fuzzing::Broken();
  }
  if (const std::optional<ToFromArrayWrapper> w = tofrom::ReadWrapper(json)) {
    for (const ToFrom& r : w->elements) NamesAreClean(r);
    const std::optional<ToFromArrayWrapper> back = tofrom::ReadWrapper(tofrom::ToJson(*w));
    if (!back || !(*back == *w)) fuzzing::Broken();
  }
  return 0;
}
