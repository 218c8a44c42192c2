#include "platform/osc.h"

#include <lo/lo_lowlevel.h>
#include <oscpack/osc/OscOutboundPacketStream.h>
#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/utf8.h"

namespace platform::osc {

namespace {

// A bundle inside a bundle inside a bundle is as deep as anything sends; deeper is refused.
constexpr int kMaxBundleDepth = 4;
// No phone sends more than one message a datagram; more than this is a flood, refused whole.
constexpr std::size_t kMaxMessages = 64;

constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};

// Bytes above 127 read as "?".
std::string FromWire(const char* text) {
  std::string s(text);
  for (char& c : s) {
    if (static_cast<unsigned char>(c) > 127) c = '?';
  }
  return s;
}

std::uint32_t BigEndian32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
         static_cast<std::uint32_t>(b[2]) << 8 | static_cast<std::uint32_t>(b[3]);
}

// liblo's words for why it refused a message.
std::string Refusal(int result) {
  switch (result) {
    case LO_ENOPATH: return "no address";
    case LO_EINVALIDPATH: return "an address that is not an OSC string";
    case LO_ENOTYPE: return "no type tags";
    case LO_EINVALIDTYPE: return "type tags that are not an OSC string";
    case LO_EBADTYPE: return "an unknown type tag";
    case LO_ESIZE: return "arguments that do not fill the message";
    case LO_EINVALIDARG: return "an argument that runs past the message";
    case LO_EPAD: return "padding that is not zero";
    case LO_EALLOC: return "no memory to read it";
    default: return "a malformed message (" + std::to_string(result) + ")";
  }
}

// One message, `size` bytes at `data` (a whole datagram or one bundle element). liblo checks
// every string, size and padding against the bytes that are there.
bool ReadMessage(const char* data, std::size_t size, std::vector<Message>& out, std::string& why) {
  if (data[0] != '/') {
    why = "an address that does not start with /";
    return false;
  }
  if (out.size() >= kMaxMessages) {
    why = "more than " + std::to_string(kMaxMessages) + " messages";
    return false;
  }
  // liblo copies the bytes before it reads them; it never writes through this pointer.
  void* bytes = const_cast<char*>(data);
  int result = 0;
  const std::unique_ptr<std::remove_pointer_t<lo_message>, void (*)(lo_message)> read(
      lo_message_deserialise(bytes, size, &result), lo_message_free);
  if (read == nullptr) {
    why = Refusal(result);
    return false;
  }
  const char* path = lo_get_path(bytes, static_cast<ssize_t>(size));
  if (path == nullptr) {
    why = Refusal(LO_EINVALIDPATH);
    return false;
  }
  Message message;
  message.address = FromWire(path);
  message.wireSize = size;
  const char* types = lo_message_get_types(read.get());
  lo_arg** argv = lo_message_get_argv(read.get());
  const int argc = lo_message_get_argc(read.get());
  for (int i = 0; i < argc; ++i) {
    Argument a;
    a.type = types[i];
    // A text starts where liblo's argument does; its pointer is only 4-byte aligned, so it is
    // read as the bytes it is, not through the 8-byte union lo_arg.
    if (a.type == LO_STRING) a.text = FromWire(reinterpret_cast<const char*>(argv[i]));
    message.arguments.push_back(std::move(a));
  }
  out.push_back(std::move(message));
  return true;
}

// A message or a bundle: every element's size is checked against what is left of its bundle.
bool ReadElement(const char* data, std::size_t size, int depth, std::vector<Message>& out,
                 std::string& why) {
  if (size == 0 || size % 4 != 0) {
    why = size == 0 ? "nothing" : "a size that is not a multiple of 4";
    return false;
  }
  if (size < sizeof kBundleTag || std::memcmp(data, kBundleTag, sizeof kBundleTag) != 0) {
    return ReadMessage(data, size, out, why);
  }
  if (depth >= kMaxBundleDepth) {
    why = "bundles nested deeper than " + std::to_string(kMaxBundleDepth);
    return false;
  }
  constexpr std::size_t kHeader = sizeof kBundleTag + 8;  // the tag and the time tag
  if (size < kHeader) {
    why = "a bundle without its time tag";
    return false;
  }
  for (std::size_t at = kHeader; at < size;) {
    if (size - at < 4) {
      why = "a bundle element without its size";
      return false;
    }
    const std::size_t element = BigEndian32(data + at);
    at += 4;
    if (element > size - at) {
      why = "a bundle element larger than what is left of its bundle";
      return false;
    }
    if (!ReadElement(data + at, element, depth + 1, out, why)) return false;
    at += element;
  }
  return true;
}

}  // namespace

std::size_t PaddedSize(std::size_t textLength) { return textLength + 4 - textLength % 4; }

std::string ToAscii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = platform::DecodeUtf8(text, i);
    out.push_back(c.codePoint < 128 ? static_cast<char>(c.codePoint) : '?');
    i += c.size;
  }
  return out;
}

std::vector<char> Encode(const Message& message) {
  const std::string address = ToAscii(message.address);
  std::vector<std::string> texts;
  texts.reserve(message.arguments.size());
  std::size_t size = PaddedSize(address.size()) + PaddedSize(1 + message.arguments.size());
  for (const Argument& a : message.arguments) {
    texts.push_back(ToAscii(a.text));
    size += PaddedSize(texts.back().size());
  }
  std::vector<char> buffer(size);
  ::osc::OutboundPacketStream stream(buffer.data(), buffer.size());
  stream << ::osc::BeginMessage(address.c_str());
  for (const std::string& t : texts) stream << t.c_str();
  stream << ::osc::EndMessage;
  buffer.resize(stream.Size());
  return buffer;
}

bool Decode(const char* data, std::size_t size, std::vector<Message>& out, std::string* why) {
  std::string reason;
  std::vector<Message> read;
  const bool valid = data != nullptr && ReadElement(data, size, 0, read, reason);
  if (!valid) {
    if (data == nullptr) reason = "nothing";
    if (why != nullptr) *why = std::move(reason);
    return false;
  }
  for (Message& m : read) out.push_back(std::move(m));
  return true;
}

}  // namespace platform::osc
