#pragma once
// The room's typed messages (room/Messages.h) as the wire has them: one OSC message to an address
// of its own, whose one text argument is a JSON ToFrom record or a list of them. Decoding takes
// only what the bytes say; whether a message counts is the room's judgement.
#include <optional>
#include <string>

#include "net/ToFrom.h"
#include "platform/osc.h"
#include "room/Messages.h"

namespace roomwire {

// The record of a list line, and back: the nine keys every phone knows, our own keys left out.
room::Listing ListingOf(const ToFrom& record);
ToFrom RecordOf(const room::Listing& listed);

// The OSC address a message of this kind goes to.
const char* AddressOf(const room::Message& message);
// `message` as it goes from `from` to `to`.
platform::osc::Message Encode(const room::Message& message, const std::string& from,
                              const std::string& to);
// What a datagram to one of the room's addresses says, as `self` (this phone's address) reads
// it; nothing, with a log line where the bytes are no message of its kind, or where a record
// that must name its sender names another.
std::optional<room::Message> Decode(const platform::osc::Message& message, const std::string& self);

// How a room plays, in a record's three keys of our own (each written only when set), and back.
void WithWays(ToFrom& record, const room::Ways& ways);
room::Ways WaysOf(const ToFrom& record);

// What the scene is told of a message a player took: its records as they came.
ToFrom RecordOf(const room::Start& start);
ToFrom RecordOf(const room::Calls& calls);
ToFrom RecordOf(const room::ClaimMissing& told, const std::string& from, const std::string& to);
ToFrom RecordOf(const room::Ready& ready);
std::vector<ToFrom> ElementsOf(const std::vector<room::Listing>& seats,
                               const std::optional<std::string>& token, const std::string& to);

}  // namespace roomwire
