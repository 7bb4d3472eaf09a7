#include "access_decision_cache.h"

#include <cstdint>
#include <initializer_list>

namespace tallowick::shell::bridge {
namespace {

// Decisions for longer parts (a page can name any command) are made but not kept, so
// that the cache stays small.
constexpr std::size_t kLongestKept = 512;

}  // namespace

BridgeAccess AccessDecisionCache::decide(std::string_view key, std::string_view window_label,
                                         std::string_view webview_label, std::string_view origin) {
    // Each part goes after its length, so no two different lists of parts share a lookup
    // text, whatever characters the parts hold.
    lookup_.clear();
    for (const std::string_view part : {key, window_label, webview_label, origin}) {
        const auto size = static_cast<std::uint64_t>(part.size());
        lookup_.append(reinterpret_cast<const char*>(&size), sizeof size);
        lookup_.append(part);
    }
    if (const auto found = decisions_.find(lookup_); found != decisions_.end()) {
        return found->second;
    }
    BridgeAccess access = authorize_bridge_call(rules_, key, window_label, webview_label, origin);
    if (lookup_.size() > kLongestKept) return access;
    if (decisions_.size() >= capacity_) decisions_.clear();
    decisions_.emplace(lookup_, access);
    return access;
}

}  // namespace tallowick::shell::bridge
