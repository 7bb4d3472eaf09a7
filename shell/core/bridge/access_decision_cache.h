#pragma once
// The bridge's access decisions, kept by command, window and web view labels and origin.
// The access rules never change after start-up, so a decision once made holds for the
// process; a page that calls the same command again is answered from here instead of
// parsing its origin and matching the grants' patterns again.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "access_rules.h"
#include "bridge_access.h"

namespace tallowick::shell::bridge {

class AccessDecisionCache {
public:
    // Holds at most `capacity` decisions; when full, it starts again empty.
    explicit AccessDecisionCache(const AccessRules& rules, std::size_t capacity = 256)
        : rules_(rules), capacity_(capacity) {}

    // What authorize_bridge_call() decides for these, made once and then kept.
    [[nodiscard]] BridgeAccess decide(std::string_view key, std::string_view window_label,
                                      std::string_view webview_label, std::string_view origin);

    [[nodiscard]] std::size_t size() const { return decisions_.size(); }

private:
    const AccessRules& rules_;
    std::size_t capacity_;
    std::string lookup_;  // reused: the looked-up parts, each after its length
    std::unordered_map<std::string, BridgeAccess> decisions_;
};

}  // namespace tallowick::shell::bridge
