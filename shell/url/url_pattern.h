#pragma once
// WHATWG URL Pattern Standard: https://urlpattern.spec.whatwg.org/

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url.h"

namespace tallowick::url {

enum class IgnoreCase : bool { no, yes };

// https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit
struct UrlPatternInit {
    std::optional<std::string> protocol, username, password, hostname, port, pathname,
        search, hash, base_url;
};

class UrlPattern {
public:
    // new URLPattern(input, baseURL?, options?) with a constructor string.
    [[nodiscard]] static std::expected<UrlPattern, ParseError> create(
        std::string_view input, std::optional<std::string_view> base_url = std::nullopt,
        IgnoreCase ignore_case = IgnoreCase::no);
    // new URLPattern(init, options?)
    [[nodiscard]] static std::expected<UrlPattern, ParseError> create(
        const UrlPatternInit& init, IgnoreCase ignore_case = IgnoreCase::no);

    // test() against a parsed URL.
    [[nodiscard]] bool test(const Url& url) const;

    // The component patterns, as the getters of the standard's API give them.
    [[nodiscard]] std::string_view protocol() const;
    [[nodiscard]] std::string_view username() const;
    [[nodiscard]] std::string_view password() const;
    [[nodiscard]] std::string_view hostname() const;
    [[nodiscard]] std::string_view port() const;
    [[nodiscard]] std::string_view pathname() const;
    [[nodiscard]] std::string_view search() const;
    [[nodiscard]] std::string_view hash() const;
    [[nodiscard]] bool has_regexp_groups() const;

private:
    // Implementation detail, chosen by the implementation.
};

}  // namespace tallowick::url
