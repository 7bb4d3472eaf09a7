#pragma once
// https://urlpattern.spec.whatwg.org/#canon-encoding-callbacks
// Each runs the URL parser on a dummy URL, so fixed text in a pattern is written the
// way the URL parser writes the matching component.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url.h"

namespace tallowick::url::pattern {

[[nodiscard]] std::expected<std::string, ParseError> canonicalize_a_protocol(
    std::string_view value);
[[nodiscard]] std::expected<std::string, ParseError> canonicalize_a_username(
    std::string_view value);
[[nodiscard]] std::expected<std::string, ParseError> canonicalize_a_password(
    std::string_view value);
[[nodiscard]] std::expected<std::string, ParseError> canonicalize_a_hostname(
    std::string_view value);
[[nodiscard]] std::expected<std::string, ParseError> canonicalize_an_ipv6_hostname(
    std::string_view value);
[[nodiscard]] std::expected<std::string, ParseError> canonicalize_a_port(std::string_view value);
[[nodiscard]] std::expected<std::string, ParseError> canonicalize_a_port_for_protocol(
    std::string_view port_value, std::optional<std::string_view> protocol_value);
[[nodiscard]] std::expected<std::string, ParseError> canonicalize_a_pathname(
    std::string_view value);
[[nodiscard]] std::expected<std::string, ParseError> canonicalize_an_opaque_pathname(
    std::string_view value);
[[nodiscard]] std::expected<std::string, ParseError> canonicalize_a_search(std::string_view value);
[[nodiscard]] std::expected<std::string, ParseError> canonicalize_a_hash(std::string_view value);

}  // namespace tallowick::url::pattern
