#include "command_access.h"

#include <algorithm>

#include "label_glob.h"

namespace tallowick {
namespace {

bool passes_origin(const CommandGrant& grant, const RequestOrigin& origin) {
    if (origin.is_local()) return grant.is_local();
    return !grant.is_local() && origin.url && grant.remote->pattern.test(*origin.url);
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
        if (std::ranges::any_of(denial->second,
                                [&](const GrantRef& g) { return passes_origin(*g, origin); })) {
            return std::unexpected(AccessRefusal::denied);
        }
    }
    // 2. Grants for the key.
    const auto entry = tables.grants.find(key);
    if (entry == tables.grants.end()) return std::unexpected(AccessRefusal::no_grant_for_key);
    // 3. Keep the grants that pass the origin and label tests.
    std::vector<GrantRef> kept;
    for (const GrantRef& grant : entry->second) {
        if (passes_origin(*grant, origin) && passes_labels(*grant, window_label, webview_label)) {
            kept.push_back(grant);
        }
    }
    // 4. The answer.
    if (kept.empty()) return std::unexpected(AccessRefusal::no_matching_grant);
    return kept;
}

}  // namespace tallowick
