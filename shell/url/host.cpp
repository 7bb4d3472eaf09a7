// The host parser: https://url.spec.whatwg.org/#host-parsing

#include "host.h"

#include "code_points.h"
#include "percent_encoding.h"
#include "utf8.h"

namespace tallowick::url::detail {

namespace {

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::expected<HostKind, Failure> parse_opaque_host(std::string_view input, std::string& out) {
    // 1. No forbidden host code point.
    for (char c : input)
        if (is_forbidden_host_code_point(c))
            return std::unexpected("host contains a forbidden host code point");
    // 2-4. Percent-encode with the C0 control percent-encode set.
    append_percent_encoded(out, input, c0_control_set);
    return HostKind::opaque;
}

}  // namespace

std::expected<HostKind, Failure> parse_host_into(std::string_view input, bool is_opaque,
                                                 std::string& out) {
    // 1. "[" starts an IPv6 address, which must end with "]".
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']' || input.size() < 2)
            return std::unexpected("IPv6 address is missing its closing \"]\"");
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return std::unexpected(address.error());
        out.push_back('[');
        serialize_ipv6(*address, out);
        out.push_back(']');
        return HostKind::ipv6;
    }
    // 2. Non-special URLs have opaque hosts.
    if (is_opaque) return parse_opaque_host(input, out);
    // 3. Special URLs never get here with an empty host.
    if (input.empty()) return std::unexpected("empty host");
    // 4. domain: the percent-decoded input, decoded as UTF-8 (ill-formed bytes become
    // U+FFFD, which UTS #46 then rejects).
    thread_local std::string decoded, repaired;
    std::string_view domain = input;
    if (input.find('%') != std::string_view::npos) {
        decoded.clear();
        append_percent_decoded(decoded, input);
        domain = decoded;
    }
    if (utf8::repair(domain, repaired)) domain = repaired;
    // 5-6. asciiDomain.
    const std::size_t start = out.size();
    if (auto ascii = domain_to_ascii(domain, out); !ascii) return std::unexpected(ascii.error());
    const std::string_view ascii_domain = std::string_view(out).substr(start);
    // 7. A domain that ends in a number is an IPv4 address.
    if (ends_in_a_number(ascii_domain)) {
        const auto ipv4 = parse_ipv4(ascii_domain);
        if (!ipv4) return std::unexpected(ipv4.error());
        out.resize(start);
        serialize_ipv4(*ipv4, out);
        return HostKind::ipv4;
    }
    // 8. Otherwise a domain.
    return HostKind::domain;
}

}  // namespace tallowick::url::detail
