#pragma once
// The host parser and its parts: https://url.spec.whatwg.org/#hosts-(domains-and-ip-addresses)

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "url.h"

namespace tallowick::url::detail {

// A failure reason: a fixed text, so that failing costs no allocation.
using Failure = std::string_view;

// https://url.spec.whatwg.org/#concept-host-parser: appends the serialised host to out.
// On failure out may hold a partial result; the caller discards it.
[[nodiscard]] std::expected<HostKind, Failure> parse_host_into(std::string_view input,
                                                               bool is_opaque, std::string& out);

// https://url.spec.whatwg.org/#concept-ipv4-parser
[[nodiscard]] std::expected<std::uint32_t, Failure> parse_ipv4(std::string_view input);
// https://url.spec.whatwg.org/#ends-in-a-number-checker
[[nodiscard]] bool ends_in_a_number(std::string_view input);
// https://url.spec.whatwg.org/#concept-ipv4-serializer
void serialize_ipv4(std::uint32_t address, std::string& out);

using Ipv6Address = std::array<std::uint16_t, 8>;
// https://url.spec.whatwg.org/#concept-ipv6-parser (input without the brackets)
[[nodiscard]] std::expected<Ipv6Address, Failure> parse_ipv6(std::string_view input);
// https://url.spec.whatwg.org/#concept-ipv6-serializer (without the brackets)
void serialize_ipv6(const Ipv6Address& address, std::string& out);

// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false: appends the
// ASCII form of a UTF-8 domain to out.
[[nodiscard]] std::expected<void, Failure> domain_to_ascii(std::string_view domain,
                                                           std::string& out);

}  // namespace tallowick::url::detail
