#include "platform/osc.h"

#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

#include "platform/utf8.h"

namespace platform::osc {

namespace {

// A bundle inside a bundle inside a bundle is as deep as anything sends; deeper is refused.
constexpr int kMaxBundleDepth = 4;

// Bytes above 127 read as "?".
std::string FromWire(const char* text) {
  std::string s(text);
  for (char& c : s) {
    if (static_cast<unsigned char>(c) > 127) c = '?';
  }
  return s;
}

void ReadMessage(const ::osc::ReceivedMessage& m, std::vector<Message>& out) {
  Message message;
  message.address = FromWire(m.AddressPattern());
  for (auto it = m.ArgumentsBegin(); it != m.ArgumentsEnd(); ++it) {
    Argument a;
    a.type = it->TypeTag();
    if (it->IsString()) a.text = FromWire(it->AsString());
    message.arguments.push_back(std::move(a));
  }
  out.push_back(std::move(message));
}

void ReadElement(const ::osc::ReceivedPacket& packet, int depth, std::vector<Message>& out) {
  if (packet.IsMessage()) {
    ReadMessage(::osc::ReceivedMessage(packet), out);
    return;
  }
  if (depth >= kMaxBundleDepth) throw ::osc::MalformedBundleException("bundles nested too deep");
  const ::osc::ReceivedBundle bundle(packet);
  for (auto it = bundle.ElementsBegin(); it != bundle.ElementsEnd(); ++it) {
    ReadElement(::osc::ReceivedPacket(it->Contents(), it->Size()), depth + 1, out);
  }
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

bool Decode(const char* data, std::size_t size, std::vector<Message>& out) {
  // Sizes that oscpack cannot hold, or that no message has, are not packets.
  if (data == nullptr || size == 0 || size % 4 != 0 || size > 0x7fffffffu) return false;
  std::vector<Message> read;
  try {
    ReadElement(::osc::ReceivedPacket(data, static_cast<::osc::osc_bundle_element_size_t>(size)),
                0, read);
  } catch (const ::osc::Exception&) {
    return false;
  }
  for (Message& m : read) out.push_back(std::move(m));
  return true;
}

}  // namespace platform::osc
