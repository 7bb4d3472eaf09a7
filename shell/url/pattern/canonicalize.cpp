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

// https://urlpattern.spec.whatwg.org/#create-a-dummy-url
// A special URL, so fixed text in a pattern is canonicalised the way it is in the
// addresses patterns are mostly matched against (http and https).
Url create_a_dummy_url() {
    auto parsed = parse("https://dummy.invalid/");
    return parsed ? std::move(*parsed) : Url{};
}

}  // namespace

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
std::expected<std::string, ParseError> canonicalize_a_protocol(std::string_view value) {
    // 1. The empty string stays empty.
    if (value.empty()) return std::string();
    // 2-3. Parse value + "://dummy.invalid/".
    std::string address(value);
    address += "://dummy.invalid/";
    auto parsed = parse(address);
    if (!parsed) return invalid("protocol", value);
    // 4. Its scheme.
    return std::string(parsed->scheme());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
std::expected<std::string, ParseError> canonicalize_a_username(std::string_view value) {
    // 1.
    if (value.empty()) return std::string();
    // 2-4.
    Url dummy_url = create_a_dummy_url();
    dummy_url.set_username(value);
    return std::string(dummy_url.username());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password
std::expected<std::string, ParseError> canonicalize_a_password(std::string_view value) {
    // 1.
    if (value.empty()) return std::string();
    // 2-4.
    Url dummy_url = create_a_dummy_url();
    dummy_url.set_password(value);
    return std::string(dummy_url.password());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
// The dummy URL is special, so a domain goes through domain-to-ASCII as it would in a
// page's address (a pattern "café.com" matches "xn--caf-dma.com").
std::expected<std::string, ParseError> canonicalize_a_hostname(std::string_view value) {
    // 1.
    if (value.empty()) return std::string();
    // 2-4.
    Url dummy_url = create_a_dummy_url();
    if (!basic_parse_with_override(value, dummy_url, State::hostname))
        return invalid("hostname", value);
    // 5.
    return std::string(dummy_url.hostname());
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
    // 2-4. The dummy URL with the protocol as its scheme, set directly, so that its
    // default port is recognised (and dropped); without a protocol, the empty scheme.
    // The scheme is the only part of the dummy URL the port state reads, so a new URL
    // record with that scheme stands in for it.
    Url dummy_url = Url::with_scheme(protocol_value.value_or(""));
    // 5-6. The port state override.
    if (!basic_parse_with_override(port_value, dummy_url, State::port))
        return invalid("port", port_value);
    // 7. The port, serialised, or "".
    return std::string(dummy_url.port());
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
    // 5-7. Empty the dummy URL's path and run the path start state over the value:
    // exactly what the URL pathname setter does. The dummy URL is special, so a backslash
    // separates segments as "/" does.
    Url dummy_url = create_a_dummy_url();
    dummy_url.set_pathname(modified_value);
    // 8-10.
    std::string_view result = dummy_url.pathname();
    if (!leading_slash) result = result.size() >= 2 ? result.substr(2) : std::string_view();
    return std::string(result);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
std::expected<std::string, ParseError> canonicalize_an_opaque_pathname(std::string_view value) {
    // 1.
    if (value.empty()) return std::string();
    // 2-5. The opaque path state reads neither the scheme nor the host, so a new URL
    // record whose path is the empty opaque path gives the same path as the dummy URL
    // would (our records cannot hold a host together with an opaque path).
    Url url;
    if (!basic_parse_with_override(value, url, State::opaque_path))
        return invalid("pathname", value);
    // 6.
    return std::string(url.pathname());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
std::expected<std::string, ParseError> canonicalize_a_search(std::string_view value) {
    // 1.
    if (value.empty()) return std::string();
    // 2-4. The dummy URL with the empty query (basic_parse_with_override sets it), then
    // the query state override. The dummy URL is special, so "'" is percent-encoded as
    // it is in an http or https address.
    Url dummy_url = create_a_dummy_url();
    if (!basic_parse_with_override(value, dummy_url, State::query)) return invalid("search", value);
    // 5.
    return std::string(dummy_url.query());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
std::expected<std::string, ParseError> canonicalize_a_hash(std::string_view value) {
    // 1.
    if (value.empty()) return std::string();
    // 2-4. The dummy URL with the empty fragment, then the fragment state override.
    Url dummy_url = create_a_dummy_url();
    if (!basic_parse_with_override(value, dummy_url, State::fragment))
        return invalid("hash", value);
    // 5.
    return std::string(dummy_url.fragment());
}

}  // namespace tallowick::url::pattern
