/*
 * Decodes a page's call into a BridgeMessage from either of two forms: an HTTP-like request on the
 * call scheme, or a JSON text on the message channel. Both decoders settle the command, then the
 * callback and error identifiers, and both read JSON through parse_json_within_depth, so a tree
 * that is too deep is refused before it is built. Failures travel as DecodeError, where a plain
 * malformed message is kept apart from a refusal worded for the caller. The channel's envelope is
 * opened separately, before its message is decoded, and base64 helpers convert raw bytes both
 * ways.
 */
#include "message.h"

#include <strings.h>

#include <array>
#include <charconv>
#include <optional>

#include "json_depth.h"
#include "operation.h"
#include "percent_encoding.h"
#include "url.h"

namespace tallowick::shell::bridge {
namespace {

// Builds the plain kind of DecodeError: refusal stays false and there is no error callback. Only
// too_deep makes the kind that is worded for the caller.
std::unexpected<DecodeError> malformed(std::string message) {
    return std::unexpected(DecodeError{std::move(message), false, std::nullopt});
}

// JSON has no place for a raw NUL, and the parser would take it for the end of the text.
std::unexpected<DecodeError> holds_nul() {
    return malformed("the bridge message holds a NUL byte");
}

// Folds only A-Z, byte by byte, so the result does not depend on the locale and bytes outside
// ASCII must match exactly.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A callback identifier: an unsigned 32-bit integer in decimal.
std::expected<std::uint32_t, DecodeError> parse_identifier(std::string_view text,
                                                           std::string_view what) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading space or sign and reports overflow through error, so
    // "4294967296" fails there. It stops quietly at the first character that is no digit, so the
    // check on end is what refuses "12x".
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return malformed(std::string(what) + " is not an unsigned 32-bit integer");
    }
    return value;
}

std::expected<std::uint32_t, DecodeError> identifier_field(const Json& message, const char* field) {
    const auto found = message.find(field);
    // The parser stores only integers without a minus sign as unsigned, so -1 and 7.0 both fail
    // the type test. The range test must precede the narrowing cast below, which would otherwise
    // turn 4294967296 into 0.
    if (found == message.end() || !found->is_number_unsigned() ||
        found->get<std::uint64_t>() > 0xFFFFFFFFu) {
        return malformed(std::string("the message's \"") + field +
                         "\" is not an unsigned 32-bit integer");
    }
    return static_cast<std::uint32_t>(found->get<std::uint64_t>());
}

std::expected<std::string, DecodeError> string_field(const Json& message, const char* field) {
    const auto found = message.find(field);
    if (found == message.end() || !found->is_string()) {
        return malformed(std::string("the message has no text \"") + field + "\"");
    }
    return found->get<std::string>();
}

// Takes the payload of a "raw" message, one JSON number per byte. Null is not an array, so a raw
// message without a payload is refused, while an empty array gives empty bytes.
std::expected<Bytes, DecodeError> byte_array(const Json& values) {
    if (!values.is_array()) return malformed("a raw payload must be an array of byte values");
    Bytes bytes;
    bytes.reserve(values.size());
    for (const Json& value : values) {
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 255) {
            return malformed("a raw payload holds a value that is not a byte (0-255)");
        }
        bytes.push_back(static_cast<std::uint8_t>(value.get<std::uint64_t>()));
    }
    return bytes;
}

// Reads options.headers from a channel message. At either level a missing or null member means no
// headers, but any other wrong type is an error, as is a header whose value is not text.
std::expected<Headers, DecodeError> option_headers(const Json& message) {
    Headers headers;
    const auto options = message.find("options");
    if (options == message.end() || options->is_null()) return headers;
    if (!options->is_object()) return malformed("the message's \"options\" is not an object");
    const auto found = options->find("headers");
    if (found == options->end() || found->is_null()) return headers;
    if (!found->is_object()) return malformed("the call's \"headers\" option is not an object");
    for (const auto& [name, value] : found->items()) {
        if (!value.is_string()) {
            return malformed("the call's header \"" + name + "\" does not have a text value");
        }
        headers.emplace_back(name, value.get<std::string>());
    }
    return headers;
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The path of a call's address as the transport writes it ("<scheme>://localhost/" and
// one segment of letters, digits, "-", "_" and percent-escapes other than a dot's), which
// URL parsing would leave as it is; nullopt for any other address, which is parsed.
std::optional<std::string_view> plain_call_path(std::string_view uri) {
    const std::string_view scheme = kCallScheme;
    if (!uri.starts_with(scheme) || !uri.substr(scheme.size()).starts_with("://")) {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(scheme.size() + 3);
    if (!rest.starts_with(kCallHost) || !rest.substr(kCallHost.size()).starts_with('/')) {
        return std::nullopt;
    }
    rest.remove_prefix(kCallHost.size() + 1);
    // An empty rest passes and yields an empty path, which decode_scheme_request then refuses as
    // naming no command. A second "/" or a "?" is outside the accepted set and sends the address
    // to the URL parser.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_') {
            continue;
        }
        // Both hex digits must lie inside the text. "%2E" and "%2e" are left to the URL parser,
        // since it treats an escaped dot as a dot when it resolves "." and ".." segments; OR with
        // 0x20 folds "E" to "e". So "a%7Cb" is accepted here, while "%2e%2e" is not.
        if (c != '%' || i + 2 >= rest.size() || !is_hex_digit(rest[i + 1]) ||
            !is_hex_digit(rest[i + 2]) || (rest[i + 1] == '2' && (rest[i + 2] | 0x20) == 'e')) {
            return std::nullopt;
        }
        i += 2;
    }
    return rest;
}

// The refusal of a call whose arguments (the members of its payload) nest deeper than
// kMaxJsonDepth; `argument` is the member that does, "" when the payload is no object.
DecodeError too_deep(std::string_view command, std::string_view argument) {
    // Splits "plugin:<group>|<operation>" so that the refusal reads like those of operation.cpp:
    // "plugin:a|b" gives group "a" and operation "b". A command without that prefix or without a
    // bar gets the general text, which names no argument.
    std::string_view name = command;
    if (name.starts_with("plugin:")) name.remove_prefix(7);
    const std::size_t bar = name.find('|');
    if (!command.starts_with("plugin:") || bar == std::string_view::npos) {
        return DecodeError{"the call's payload is " + nested_too_deep_text(), true, std::nullopt};
    }
    return DecodeError{too_deep_text(name.substr(0, bar), name.substr(bar + 1), argument), true,
                       std::nullopt};
}

// Reads only a channel message's own members that are not arrays or objects (its command
// and callback identifiers), skipping the rest without building it, at any depth.
class TopLevelSkimmer : public JsonSaxTypes {
public:
    // Each value handler returns true because false would stop the parse; values that are not
    // wanted are simply dropped.
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(number_integer_t) { return true; }
    bool number_unsigned(number_unsigned_t n) {
        // Depth 1 is directly inside the outermost object, so an "error" nested in the payload is
        // not mistaken for the message's own. A negative, fractional or oversized number leaves
        // the field unset.
        if (depth_ == 1 && n <= 0xFFFFFFFFu) {
            if (member_ == "error") error = static_cast<std::uint32_t>(n);
        }
        return true;
    }
    bool number_float(number_float_t, const string_t&) { return true; }
    bool string(string_t& text) {
        // If "cmd" is repeated at the top level, the last text value wins.
        if (depth_ == 1 && member_ == "cmd") command = std::move(text);
        return true;
    }
    bool binary(binary_t&) { return true; }
    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return open(); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(string_t& name) {
        if (depth_ == 1) member_ = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        // False makes sax_parse fail, and decode_channel_message then reports a malformed message
        // instead of trusting a half-read command.
        return false;
    }

    std::string command;
    std::optional<std::uint32_t> error;

private:
    bool open() {
        if (depth_ == 1) member_.clear();
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        return true;
    }
    std::size_t depth_ = 0;
    std::string member_;
};

}  // namespace

// The first match wins when a name is repeated. The pointer leads into `headers`, so it holds only
// while that list is alive and unchanged.
const std::string* find_header(const Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (equal_ignoring_case(key, name)) return &value;
    }
    return nullptr;
}

// Looks at the headers alone, not at method, address or body. The view points into the request's
// own header text and must not outlive it.
std::string_view scheme_request_launch_key(const SchemeRequest& request) {
    const std::string* key = find_header(request.headers, kLaunchKeyHeader);
    return key != nullptr ? std::string_view(*key) : std::string_view();
}

std::expected<BridgeMessage, DecodeError> decode_scheme_request(const SchemeRequest& request) {
    if (request.method != "POST") {
        return malformed("the call scheme takes POST requests, not " + std::string(request.method));
    }
    BridgeMessage message;
    // Addresses in the transport's usual form skip the URL parser. Both branches end in the same
    // percent-decoding, so the command does not depend on which one ran.
    if (const auto plain = plain_call_path(request.uri)) {
        url::detail::append_percent_decoded(message.command, *plain);
    } else {
        auto address = url::parse(request.uri);
        if (!address || address->scheme() != kCallScheme || address->hostname() != kCallHost) {
            return malformed("a call must be addressed to " + std::string(kCallScheme) + "://" +
                             std::string(kCallHost) + "/<command>");
        }
        std::string_view path = address->pathname();
        if (path.starts_with('/')) path.remove_prefix(1);
        url::detail::append_percent_decoded(message.command, path);
    }
    if (message.command.empty()) return malformed("the call names no command");

    const std::string* callback = find_header(request.headers, kCallbackHeader);
    const std::string* error = find_header(request.headers, kErrorHeader);
    // Both identifiers are required, even though a call ends in only one of the two callbacks.
    if (callback == nullptr || error == nullptr) {
        return malformed("the call has no callback or error identifier");
    }
    auto callback_id = parse_identifier(*callback, kCallbackHeader);
    if (!callback_id) return std::unexpected(callback_id.error());
    auto error_id = parse_identifier(*error, kErrorHeader);
    if (!error_id) return std::unexpected(error_id.error());
    message.callback = *callback_id;
    message.error = *error_id;

    const std::string* content_type = find_header(request.headers, "Content-Type");
    const std::string_view type =
        content_type != nullptr ? std::string_view(*content_type) : std::string_view();
    // Only the part before the first ";" counts, so "application/json; charset=utf-8" is JSON. The
    // comparison is exact, including case; any other type, or none, makes the body raw bytes.
    if (type.substr(0, type.find(';')) == "application/json") {
        // JSON has no place for a raw NUL, and the parser would end the text there.
        if (request.body.find('\0') != std::string_view::npos) {
            return malformed("the call's JSON payload holds a NUL byte");
        }
        // The payload is one level; its arguments may nest kMaxJsonDepth more.
        auto parsed = parse_json_within_depth(request.body, kMaxJsonDepth + 1);
        if (!parsed) {
            if (parsed.error().kind == JsonTextError::Kind::too_deep) {
                const auto& keys = parsed.error().keys;
                // The parser names one level by default, so keys[0] is the argument that nests too
                // deep. It is "" when the payload is an array, and the refusal then speaks of the
                // payload as a whole.
                return std::unexpected(too_deep(message.command, keys.empty() ? "" : keys[0]));
            }
            return malformed("the call's JSON payload does not parse");
        }
        message.payload = std::move(*parsed);
    } else {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(request.body.data());
        message.payload = Bytes(bytes, bytes + request.body.size());
    }

    for (const auto& [name, value] : request.headers) {
        static constexpr std::string_view kOwn[] = {kCallbackHeader, kErrorHeader, kLaunchKeyHeader,
                                                    "Content-Type", "Origin"};
        bool own = false;
        // Headers that serve the bridge or describe the request itself are left out, whatever
        // their case, so extra_headers does not hand the launch key or the identifiers on to the
        // operation. The others keep their order and any repeats.
        for (std::string_view known : kOwn) own = own || equal_ignoring_case(name, known);
        if (!own) message.extra_headers.emplace_back(name, value);
    }
    if (const std::string* origin = find_header(request.headers, "Origin")) {
        message.origin = *origin;
    }
    message.launch_key = std::string(scheme_request_launch_key(request));
    return message;
}

namespace {
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

std::string base64_of(const Bytes& bytes) {
    // Every started group of three bytes takes four characters. Filling the text with "=" first
    // means the tail below writes only its digits and the padding is already in place.
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char* out = text.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, out += 4) {
        const unsigned group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out[0] = kBase64Alphabet[group >> 18];
        out[1] = kBase64Alphabet[group >> 12 & 0x3F];
        out[2] = kBase64Alphabet[group >> 6 & 0x3F];
        out[3] = kBase64Alphabet[group & 0x3F];
    }
    // One or two bytes remain. The single byte 0x4D becomes group 0x4D0000, whose top digits are
    // 19 and 16, giving "TQ==".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned group = bytes[i] << 16 | (two ? bytes[i + 1] << 8 : 0u);
        out[0] = kBase64Alphabet[group >> 18];
        out[1] = kBase64Alphabet[group >> 12 & 0x3F];
        if (two) out[2] = kBase64Alphabet[group >> 6 & 0x3F];
    }
    return text;
}

std::optional<Bytes> bytes_from_base64(std::string_view text) {
    // The value of each base64 digit, 0xFF for any other byte.
    static constexpr auto kDigits = [] {
        std::array<std::uint8_t, 256> digits{};
        digits.fill(0xFF);
        for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i) {
            digits[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::uint8_t>(i);
        }
        return digits;
    }();
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // The length is a multiple of four here, so a text that is not empty has at least four
    // characters and looking at the second last is in range. "TQ==" has padding 2 and yields 4 / 4
    // * 3 - 2 = 1 byte.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    Bytes bytes(text.size() / 4 * 3 - padding);
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* out = bytes.data();
    // A padded last group is kept out of the main loop, where "=" counts as an invalid digit. That
    // also refuses padding in the middle of the text.
    const std::size_t whole = padding == 0 ? text.size() : text.size() - 4;
    for (std::size_t i = 0; i < whole; i += 4, out += 3) {
        const unsigned a = kDigits[in[i]], b = kDigits[in[i + 1]], c = kDigits[in[i + 2]],
                       d = kDigits[in[i + 3]];
        // Valid digits are at most 0x3F, so their OR can reach 0xFF only if one of them is the
        // invalid mark.
        if ((a | b | c | d) == 0xFF) return std::nullopt;
        const unsigned group = a << 18 | b << 12 | c << 6 | d;
        out[0] = static_cast<std::uint8_t>(group >> 16);
        out[1] = static_cast<std::uint8_t>(group >> 8);
        out[2] = static_cast<std::uint8_t>(group);
    }
    if (padding != 0) {
        const unsigned a = kDigits[in[whole]], b = kDigits[in[whole + 1]];
        const unsigned c = padding == 1 ? kDigits[in[whole + 2]] : 0;
        // The bits after the last byte are zero in a canonical encoding.
        const unsigned rest = padding == 1 ? (c & 0x03) : (b & 0x0F);
        // "TR==" would give the same byte as "TQ==", but R is 17 and 17 & 0x0F is 1, so it is
        // refused. Each byte sequence thus has exactly one accepted text.
        if ((a | b | c) == 0xFF || rest != 0) return std::nullopt;
        const unsigned group = a << 18 | b << 12 | c << 6;
        out[0] = static_cast<std::uint8_t>(group >> 16);
        if (padding == 1) out[1] = static_cast<std::uint8_t>(group >> 8);
    }
    return bytes;
}

// Splits by position, without checking the key or parsing the message. The three views point into
// `text`, which must outlive the envelope.
std::optional<ChannelEnvelope> open_channel_envelope(std::string_view text) {
    if (text.size() < kLaunchKeyLength) return std::nullopt;
    // The search starts after the key, so a line break among its characters does not end the
    // origin. With a 10-byte origin the break is at 30 and the message starts at 31; a break at 20
    // means an empty origin.
    const std::size_t end_of_origin = text.find('\n', kLaunchKeyLength);
    if (end_of_origin == std::string_view::npos ||
        end_of_origin - kLaunchKeyLength > kMaximumOriginLength) {
        return std::nullopt;
    }
    return ChannelEnvelope{
        text.substr(0, kLaunchKeyLength),
        text.substr(kLaunchKeyLength, end_of_origin - kLaunchKeyLength),
        text.substr(end_of_origin + 1),
    };
}

std::expected<BridgeMessage, DecodeError> decode_channel_message(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return holds_nul();
    // The message and its payload are two levels; the arguments may nest kMaxJsonDepth more.
    auto within = parse_json_within_depth(text, kMaxJsonDepth + 2, 2);
    // The bounded parse stopped midway and left no tree to read the command or error callback
    // from. The whole text is therefore read a second time by the skimmer, which keeps only those
    // two. That happens only when the deep part lies in "payload"; otherwise, or if the rest is
    // not valid JSON or has no command, the message counts as malformed.
    if (!within && within.error().kind == JsonTextError::Kind::too_deep) {
        const auto& keys = within.error().keys;
        const bool in_payload = !keys.empty() && keys[0] == "payload";
        TopLevelSkimmer skimmer;
        if (!in_payload || !Json::sax_parse(text, &skimmer) || skimmer.command.empty()) {
            return malformed("the bridge message is " + nested_too_deep_text());
        }
        // Two levels were named, so keys[0] is "payload" and keys[1] is the argument inside it.
        DecodeError refusal = too_deep(skimmer.command, keys.size() > 1 ? keys[1] : "");
        refusal.error_callback = skimmer.error;
        return std::unexpected(std::move(refusal));
    }
    if (!within) return malformed("the bridge message is not JSON");
    Json parsed = std::move(*within);
    if (!parsed.is_object()) return malformed("the bridge message is not a JSON object");

    BridgeMessage message;
    auto command = string_field(parsed, "cmd");
    if (!command) return std::unexpected(command.error());
    if (command->empty()) return malformed("the message names no command");
    message.command = std::move(*command);
    auto callback = identifier_field(parsed, "callback");
    if (!callback) return std::unexpected(callback.error());
    auto error = identifier_field(parsed, "error");
    if (!error) return std::unexpected(error.error());
    message.callback = *callback;
    message.error = *error;
    auto headers = option_headers(parsed);
    if (!headers) return std::unexpected(headers.error());
    message.extra_headers = std::move(*headers);

    const auto raw = parsed.find("raw");
    // Absent, null and false all mean a JSON payload; only true selects bytes.
    if (raw != parsed.end() && !raw->is_boolean() && !raw->is_null()) {
        return malformed("the message's \"raw\" is not true or false");
    }
    const auto payload = parsed.find("payload");
    // The test for a boolean must come first, because get<bool> throws on the null let through
    // above.
    const bool is_raw = raw != parsed.end() && raw->is_boolean() && raw->get<bool>();
    if (is_raw) {
        auto bytes = byte_array(payload != parsed.end() ? *payload : Json());
        if (!bytes) return std::unexpected(bytes.error());
        message.payload = std::move(*bytes);
    } else {
        // A missing payload becomes an empty object, while an explicit null stays null;
        // arguments() in operation.cpp reads both as no arguments.
        message.payload = payload != parsed.end() ? std::move(*payload) : Json::object();
    }
    return message;
}

}  // namespace tallowick::shell::bridge
