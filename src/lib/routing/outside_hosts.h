#pragma once
// The sites whose pages open in the system browser instead of the main window.

#include <algorithm>
#include <array>
#include <string_view>

namespace tallowick {

// Each entry is written as the URL parser serialises a domain (lower-case ASCII,
// Punycode for internationalised names), without port, leading or trailing dot. An
// entry covers the host itself and every sub-domain of it.
inline constexpr std::array<std::string_view, 10> OutsideHosts{
    "tallowick.com",             // our own apex domain; the trading host lies under it
    "brindlexdex.gitbook.io",    // exchange documentation
    "docs.spanlinks.xyz",        // bridge documentation
    "docs.pursa.io",             // wallet documentation
    "x.com",                     // social network
    "twitter.com",               // the same network's former domain
    "apps.apple.com",            // mobile app store
    "play.google.com",           // mobile app store
    "arbiscan.io",               // layer-2 block explorer
    "explorer.brindlexdex.com",  // the exchange's block explorer
};

namespace detail {

// True when `host` is a plausible entry in normal form: ASCII letters in lower case,
// digits, "-" and inner dots only.
constexpr bool is_normal_outside_host(std::string_view host) {
    if (host.empty() || host.front() == '.' || host.back() == '.') return false;
    return std::ranges::all_of(host, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

}  // namespace detail

static_assert(std::ranges::all_of(OutsideHosts, detail::is_normal_outside_host),
              "OutsideHosts entries must be in the URL parser's normal form");

}  // namespace tallowick
