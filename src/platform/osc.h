#pragma once
// The OSC 1.0 codec, kept apart from the sockets: messages to bytes (by liboscpack) and bytes
// to messages (each message by liblo, which checks every size against the bytes there are;
// bundles walked here, each element's size checked against what is left). Texts travel as 7-bit ASCII: a character outside ASCII is written as "?", and a
// received byte above 127 reads as "?".
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::osc {

// One argument: its type tag and, for a text ('s'), its value.
struct Argument {
  char type = 's';
  std::string text;
};

struct Message {
  std::string address;
  std::vector<Argument> arguments;
  // Filled on receipt: the dotted IPv4 address the datagram came from.
  std::string source;
  // Filled on decoding: the bytes the message took in its datagram.
  std::size_t wireSize = 0;

  // The text value of the first argument, or null when there is none or it is not a text.
  const std::string* FirstText() const {
    return !arguments.empty() && arguments.front().type == 's' ? &arguments.front().text
                                                               : nullptr;
  }
};

// The bytes an OSC string takes: the text and 1 to 4 zero bytes, a multiple of 4 in all.
std::size_t PaddedSize(std::size_t textLength);

// One OSC message as one datagram's bytes. Every argument is sent as a text.
std::vector<char> Encode(const Message& message);

// Reads one datagram: a message, or a bundle whose messages (nested bundles included, up to 4
// levels, at most 64 messages in all) are appended in order as if each had arrived alone.
// Returns false, appending nothing, when the bytes are not a valid OSC packet, and says why in
// `why` when given.
bool Decode(const char* data, std::size_t size, std::vector<Message>& out,
            std::string* why = nullptr);

// Each character outside ASCII (a whole UTF-8 sequence, or a stray byte) as one "?".
std::string ToAscii(std::string_view text);

}  // namespace platform::osc
