#pragma once
// The access decision: may this request, from this window and web view, call this key?

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "grant_table.h"
#include "request_origin.h"

namespace tallowick {

enum class AccessRefusal : std::uint8_t {
    denied,             // a denial table entry matches the origin
    no_grant_for_key,   // the key is not in the grant table
    no_matching_grant,  // no grant passes both the origin and the label test
    // A remote grant's or denial's URL pattern gave up before it could decide whether
    // the request's URL matches: refused rather than guessed.
    pattern_gave_up,
};

struct AccessRefused {
    AccessRefusal reason = AccessRefusal::no_matching_grant;
    std::string detail;  // for people and logs; never shown to the page
};

// Allowed: the grants that matched, handed on with the request for their scopes.
using AccessDecision = std::expected<std::vector<GrantRef>, AccessRefused>;

// 1. A denial entry whose grant matches the origin kind refuses the request.
// 2. A key absent from the grant table is refused.
// 3. A grant is kept when it passes
//    a. the label test: a web view label pattern matches the web view's label, or a
//       window label pattern matches the window's label;
//    b. the origin test: a local request passes a local grant, a remote request a
//       remote grant whose URL pattern matches the request's URL.
// 4. Allowed with the kept grants if there are any; refused otherwise.
// A URL pattern that gives up in 1 or 3b refuses the request (pattern_gave_up).
[[nodiscard]] AccessDecision check_command_access(const AccessTables& tables, std::string_view key,
                                                  std::string_view window_label,
                                                  std::string_view webview_label,
                                                  const RequestOrigin& origin);

}  // namespace tallowick
