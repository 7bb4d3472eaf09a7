#include "command_access.h"

#include <algorithm>

#include "label_glob.h"

namespace tallowick {
namespace {

std::expected<bool, url::MatchError> passes_origin(const CommandGrant& grant,
                                                   const RequestOrigin& origin) {
    if (origin.is_local()) return grant.is_local();
    if (grant.is_local() || !origin.url) return false;
    return grant.remote->pattern.test(*origin.url);
}

AccessRefused pattern_gave_up(const CommandGrant& grant, std::string_view key,
                              const url::MatchError& error) {
    return {AccessRefusal::pattern_gave_up, "the URL pattern \"" + grant.remote->text +
                                                "\" of a remote rule for " + std::string(key) +
                                                " could not decide: " + error.message()};
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
    return std::ranges::any_of(patterns,
                               [&](const std::string& p) { return label_matches(p, label); });
}

bool passes_labels(const CommandGrant& grant, std::string_view window_label,
                   std::string_view webview_label) {
    return any_matches(grant.webview_labels, webview_label) ||
           any_matches(grant.window_labels, window_label);
}

}  // namespace

AccessDecision check_command_access(const AccessTables& tables, std::string_view key,
                                    std::string_view window_label, std::string_view webview_label,
                                    const RequestOrigin& origin) {
    // 1. Denials.
    if (const auto denial = tables.denials.find(key); denial != tables.denials.end()) {
        for (const GrantRef& grant : denial->second) {
            const auto passes = passes_origin(*grant, origin);
            if (!passes) return std::unexpected(pattern_gave_up(*grant, key, passes.error()));
            if (*passes) {
                return std::unexpected(
                    AccessRefused{AccessRefusal::denied, "a denial matches the request's origin"});
            }
        }
    }
    // 2. Grants for the key.
    const auto entry = tables.grants.find(key);
    if (entry == tables.grants.end()) {
        return std::unexpected(
            AccessRefused{AccessRefusal::no_grant_for_key, "no rule grants " + std::string(key)});
    }
    // 3. Keep the grants that pass the label and origin tests.
    std::vector<GrantRef> kept;
    for (const GrantRef& grant : entry->second) {
        if (!passes_labels(*grant, window_label, webview_label)) continue;
        const auto passes = passes_origin(*grant, origin);
        if (!passes) return std::unexpected(pattern_gave_up(*grant, key, passes.error()));
        if (*passes) kept.push_back(grant);
    }
    // 4. The answer.
    if (kept.empty()) {
        return std::unexpected(AccessRefused{
            AccessRefusal::no_matching_grant,
            "no rule for " + std::string(key) + " matches the request's origin and labels"});
    }
    return kept;
}

}  // namespace tallowick
