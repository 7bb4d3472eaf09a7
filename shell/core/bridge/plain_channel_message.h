#pragma once
// A quick reading of the message channel's JSON text for the usual message, in one pass
// that builds no JSON tree for the message itself (only for its options and payload).
// Anything unusual (a field given twice, a value of another kind, a missing field) gives
// nullopt and is left to decode_channel_message's full reading, which names what is wrong;
// for a message it reads, the answer is the one the full reading gives.

#include <optional>
#include <string_view>

#include "message.h"

namespace tallowick::shell::bridge {

[[nodiscard]] std::optional<BridgeMessage> read_plain_channel_message(std::string_view text);

}  // namespace tallowick::shell::bridge
