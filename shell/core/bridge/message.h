#pragma once
// A bridge message: one call from a page to the shell, as it arrives over either
// channel, and the decoders that take it apart.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "launch_key.h"
#include "request_origin.h"

namespace tallowick::shell::bridge {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// What a call carries: JSON, or raw bytes (sent by the page as an ArrayBuffer, a typed
// array or an Array).
using Payload = std::variant<Json, Bytes>;

using Headers = std::vector<std::pair<std::string, std::string>>;

struct BridgeMessage {
    std::string command;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    Payload payload = Json::object();
    Headers extra_headers;  // the page's own request headers (the call's options)
    std::string launch_key;
    // The calling document's origin: the request's Origin header on the call scheme, the
    // shell's own script world's record on the message channel.
    std::string origin;

    bool operator==(const BridgeMessage&) const = default;
};

struct DecodeError {
    std::string message;
    // Set for a call whose arguments nest too deep: `message` is the refusal for the caller
    // as it stands, to go to its error callback (`error_callback` on the message channel,
    // where the callback is only known from the text).
    bool refusal = false;
    std::optional<std::uint32_t> error_callback;
};

// The longest message either channel reads: a call's body on the call scheme, a message's
// text on the message channel.
inline constexpr std::size_t kMaximumMessageSize = 64 * 1024 * 1024;

// --- The call scheme ---------------------------------------------------------------------

// Calls go to "<kCallScheme>://localhost/<percent-encoded command>".
inline constexpr std::string_view kCallHost = "localhost";

// Request headers of the call scheme (compared without regard to case).
inline constexpr std::string_view kCallbackHeader = "Tallowick-Callback";
inline constexpr std::string_view kErrorHeader = "Tallowick-Error";
inline constexpr std::string_view kLaunchKeyHeader = "Tallowick-Launch-Key";
// Response header: "ok" selects the success callback, anything else the error callback.
inline constexpr std::string_view kStatusHeader = "Tallowick-Status";

struct SchemeRequest {
    std::string_view method;
    std::string_view uri;
    Headers headers;
    std::string_view body;
    bool body_too_large = false;  // the body was not read: it is over the port's limit
};

// The launch key the request carries ("" when it has none). Read before anything else,
// so that a request without the key is dropped before it is looked at further.
[[nodiscard]] std::string_view scheme_request_launch_key(const SchemeRequest& request);

// A POST to "tallowick-bridge://localhost/<percent-encoded command>": the command is the
// percent-decoded path; the payload is JSON for "application/json" and raw bytes
// otherwise. Other methods, hosts or a missing identifier are errors.
[[nodiscard]] std::expected<BridgeMessage, DecodeError> decode_scheme_request(
    const SchemeRequest& request);

// --- The message channel -----------------------------------------------------------------

// What arrives on the message channel: the launch key and the sending document's origin,
// put in front by the shell's own script world (which page scripts cannot reach), a line
// break, then the page's message. Read before the message itself, so that a text without
// the key costs no more than its length.
struct ChannelEnvelope {
    std::string_view launch_key;  // kLaunchKeyLength characters
    std::string_view origin;
    std::string_view message;
};
inline constexpr std::size_t kMaximumOriginLength = 2048;
// The longest text the channel reads at all.
inline constexpr std::size_t kMaximumChannelText =
    kMaximumMessageSize + kLaunchKeyLength + kMaximumOriginLength + 1;

// nullopt for a text shorter than a key or without a line break after an origin of at most
// kMaximumOriginLength bytes.
[[nodiscard]] std::optional<ChannelEnvelope> open_channel_envelope(std::string_view text);

// Raw bytes as the message channel carries them beside a message: base64 (the standard
// alphabet, padded, nothing else). nullopt for any other text.
[[nodiscard]] std::optional<Bytes> bytes_from_base64(std::string_view text);
// The other way: bytes as padded base64 of the standard alphabet.
[[nodiscard]] std::string base64_of(const Bytes& bytes);

// The JSON text the transport posts when the call scheme is not available:
// {"cmd", "callback", "error", "options", "payload", "raw"}; with "raw": true the payload
// is an array of byte values. The launch key and the origin come from the envelope, not
// from here (members of those names are ignored).
[[nodiscard]] std::expected<BridgeMessage, DecodeError> decode_channel_message(
    std::string_view text);

// Case-insensitive lookup; nullptr when absent.
[[nodiscard]] const std::string* find_header(const Headers& headers, std::string_view name);

}  // namespace tallowick::shell::bridge
