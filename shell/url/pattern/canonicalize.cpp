#include "canonicalize.h"

namespace tallowick::url::pattern {
namespace {

std::unexpected<ParseError> invalid(std::string_view component, std::string_view value) {
    std::string message = "invalid ";
    message += component;
    message += " in pattern: \"";
    message += value;
    message += "\"";
    return std::unexpected(ParseError{std::move(message)});
}

// A "new URL record" for the callbacks that need one. The URL library only makes URL
// records by parsing, so each starts from a fixed dummy address.
Url dummy_url(std::string_view address) {
    auto parsed = parse(address);
    return parsed ? std::move(*parsed) : Url{};
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
std::expected<std::string, ParseError> canonicalize_a_protocol(std::string_view value) {
    // 1. The empty string stays empty.
    if (value.empty()) return std::string();
    // 2-3. Parse value + "://dummy.test".
    std::string address(value);
    address += "://dummy.test";
    auto parsed = parse(address);
    if (!parsed) return invalid("protocol", value);
    // 4. Its scheme.
    return std::string(parsed->scheme());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
std::expected<std::string, ParseError> canonicalize_a_username(std::string_view value) {
    if (value.empty()) return std::string();
    Url url = dummy_url("fake://dummy.test");
    url.set_username(value);
    return std::string(url.username());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password
std::expected<std::string, ParseError> canonicalize_a_password(std::string_view value) {
    if (value.empty()) return std::string();
    Url url = dummy_url("fake://dummy.test");
    url.set_password(value);
    return std::string(url.password());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
// The dummy URL has a special scheme, so a domain goes through domain-to-ASCII as it
// would in a page's address (a pattern "café.com" matches "xn--caf-dma.com").
std::expected<std::string, ParseError> canonicalize_a_hostname(std::string_view value) {
    if (value.empty()) return std::string();
    Url url = dummy_url("https://dummy.test");
    if (!basic_parse_with_override(value, url, State::hostname)) return invalid("hostname", value);
    return std::string(url.hostname());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
std::expected<std::string, ParseError> canonicalize_an_ipv6_hostname(std::string_view value) {
    std::string result;
    result.reserve(value.size());
    for (char c : value) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != '[' && c != ']' && c != ':') return invalid("IPv6 hostname", value);
        result.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port
std::expected<std::string, ParseError> canonicalize_a_port(std::string_view value) {
    return canonicalize_a_port_for_protocol(value, std::nullopt);
}

std::expected<std::string, ParseError> canonicalize_a_port_for_protocol(
    std::string_view port_value, std::optional<std::string_view> protocol_value) {
    // 1. The empty string stays empty.
    if (port_value.empty()) return std::string();
    // 2-3. A dummy URL whose scheme is the protocol, so that its default port is
    // recognised (and dropped).
    Url url = dummy_url("fake://dummy.test");
    if (protocol_value && !protocol_value->empty()) {
        std::string address(*protocol_value);
        address += "://dummy.test";
        if (auto parsed = parse(address)) url = std::move(*parsed);
    }
    // 4-5. The port state override.
    if (!basic_parse_with_override(port_value, url, State::port))
        return invalid("port", port_value);
    // 6. The port, serialised, or "".
    return std::string(url.port());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
std::expected<std::string, ParseError> canonicalize_a_pathname(std::string_view value) {
    // 1.
    if (value.empty()) return std::string();
    // 2-4. Without a leading "/", prepend "/-" so that the parser neither adds a slash
    // nor collapses a leading dot segment; both are cut off again below.
    const bool leading_slash = value.front() == '/';
    std::string modified_value = leading_slash ? "" : "/-";
    modified_value += value;
    // 5-7. The path start state override on a URL with an empty path.
    Url url = dummy_url("fake://dummy.test");
    if (!basic_parse_with_override(modified_value, url, State::path_start))
        return invalid("pathname", value);
    // 8-10.
    std::string_view result = url.pathname();
    if (!leading_slash) result = result.size() >= 2 ? result.substr(2) : std::string_view();
    return std::string(result);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
std::expected<std::string, ParseError> canonicalize_an_opaque_pathname(std::string_view value) {
    if (value.empty()) return std::string();
    // A URL whose path is the empty opaque path.
    Url url = dummy_url("fake:");
    if (!basic_parse_with_override(value, url, State::opaque_path))
        return invalid("pathname", value);
    return std::string(url.pathname());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
std::expected<std::string, ParseError> canonicalize_a_search(std::string_view value) {
    if (value.empty()) return std::string();
    // A URL whose query is the empty string.
    Url url = dummy_url("fake://dummy.test?");
    if (!basic_parse_with_override(value, url, State::query)) return invalid("search", value);
    return std::string(url.query());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
std::expected<std::string, ParseError> canonicalize_a_hash(std::string_view value) {
    if (value.empty()) return std::string();
    // A URL whose fragment is the empty string.
    Url url = dummy_url("fake://dummy.test#");
    if (!basic_parse_with_override(value, url, State::fragment)) return invalid("hash", value);
    return std::string(url.fragment());
}

}  // namespace tallowick::url::pattern
