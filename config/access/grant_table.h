#pragma once
// Grants: which pages, in which windows and web views, may call which command key.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url.h"
#include "url_pattern.h"

namespace tallowick {

// A URL pattern (https://urlpattern.spec.whatwg.org/) that remote pages must match.
struct RemoteUrlPattern {
    std::string text;  // as written in the capability
    url::UrlPattern pattern;
};

struct CommandGrant {
    // nullopt: the grant is for the application's own (local) pages; otherwise for
    // remote pages whose URL matches the pattern.
    std::optional<RemoteUrlPattern> remote;
    // Shell-style globs; a request passes when any pattern matches its label.
    std::vector<std::string> window_labels;
    std::vector<std::string> webview_labels;
    // Names extra data (allowed and denied values) the operation receives.
    std::optional<std::string> scope_id;

    [[nodiscard]] bool is_local() const { return !remote.has_value(); }
};

// Grants are immutable once the rules are built and are shared between keys (every
// key of a capability refers to the same grant) and with the decisions that match them.
using GrantRef = std::shared_ptr<const CommandGrant>;

// Command key to its grants, ordered by key byte-wise (std::string compares as
// unsigned bytes). Every list is non-empty.
using GrantTable = std::map<std::string, std::vector<GrantRef>, std::less<>>;
// Same shape; a matching entry refuses the key.
using DenialTable = GrantTable;

struct ScopeValues {
    std::vector<nlohmann::json> allowed;
    std::vector<nlohmann::json> denied;
};
// By scope identifier (command scopes) or by group name (global scopes).
using ScopeTable = std::map<std::string, ScopeValues, std::less<>>;

// Everything a decision reads.
struct AccessTables {
    GrantTable grants;
    DenialTable denials;
    ScopeTable command_scopes;
    ScopeTable global_scopes;
};

}  // namespace tallowick
