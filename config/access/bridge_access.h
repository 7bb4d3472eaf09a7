#pragma once
// The access step the bridge runs for every request that passed its own checks: which
// keys are checked, the decision, and the text a refused page receives.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access_rules.h"
#include "url.h"

namespace tallowick {

struct BridgeCallAllowed {
    std::string group;
    std::string operation;
    // The grants that matched, for their scopes; empty for the unchecked channel fetch.
    std::vector<GrantRef> matched_grants;
};

enum class BridgeRefusalKind : std::uint8_t {
    not_allowed_by_acl,  // a checked "plugin:" key that the rules refuse
    command_not_found,   // a key without the prefix: the program has no such command
};

struct BridgeCallRefused {
    BridgeRefusalKind kind;
    std::string message;  // the error value the page's call is rejected with
    // Why, for people and logs (never sent to the page): which rule refused, or that
    // a URL pattern gave up before it could decide.
    std::string diagnostic;
    // Set when the access decision refused; its reason.
    std::optional<AccessRefusal> access_refusal;
};

using BridgeAccess = std::expected<BridgeCallAllowed, BridgeCallRefused>;

// 1. A key without the "plugin:" prefix names an application command. The program
//    supplies no access manifest of its own, so such keys go unchecked to the command
//    handler, which knows none: "Command <key> not found".
// 2. kChannelFetchKey passes without a check.
// 3. Any other "plugin:" key is split into group and operation, its origin classified
//    and its access checked, under one hold of the rules' lock. Refused:
//    "Command <key> not allowed by ACL".
// Whether the allowed group knows the operation is the dispatcher's question (see
// operation_not_found_text()).
[[nodiscard]] BridgeAccess authorize_bridge_call(const AccessRules& rules, std::string_view key,
                                                 std::string_view window_label,
                                                 std::string_view webview_label,
                                                 const url::Url& origin_url);

// The same with the origin as the request carries it, as text. An origin that does not
// parse as a URL (such as "null", the serialisation of an opaque origin) cannot be
// classified, so every checked key is refused.
[[nodiscard]] BridgeAccess authorize_bridge_call(const AccessRules& rules, std::string_view key,
                                                 std::string_view window_label,
                                                 std::string_view webview_label,
                                                 std::string_view origin_text);

}  // namespace tallowick
