#include "capability.h"

#include <algorithm>
#include <set>
#include <utility>

#include "command_key.h"

namespace tallowick {
namespace {

struct ResolvedPermission {
    std::string group;
    const Permission* permission;
};

// Walks permission references depth-first, collecting each permission once.
class PermissionExpander {
public:
    PermissionExpander(const PermissionCatalogue& catalogue, const Capability& capability)
        : catalogue_(catalogue), capability_(capability) {}

    // `reference` is "<group>:<permission or set>".
    [[nodiscard]] std::expected<void, AccessError> expand(const std::string& reference) {
        const auto colon = reference.find(':');
        if (colon == std::string::npos) {
            return fail("permission \"" + reference + "\" does not name its group");
        }
        const std::string group = reference.substr(0, colon);
        const std::string name = reference.substr(colon + 1);
        const auto entry = catalogue_.find(group);
        if (entry == catalogue_.end()) return fail("unknown group in \"" + reference + "\"");

        if (const Permission* permission = entry->second.find_permission(name)) {
            if (seen_permissions_.insert(reference).second) {
                resolved_.push_back({group, permission});
            }
            return {};
        }
        const PermissionSet* set = entry->second.find_set(name);
        if (set == nullptr) return fail("unknown permission \"" + reference + "\"");
        if (std::ranges::find(open_sets_, reference) != open_sets_.end()) {
            return fail("permission set \"" + reference + "\" refers back to itself");
        }
        if (expanded_sets_.contains(reference)) return {};

        open_sets_.push_back(reference);
        for (const std::string& member : set->members) {
            const bool qualified = member.find(':') != std::string::npos;
            if (auto result = expand(qualified ? member : group + ":" + member); !result) {
                return result;
            }
        }
        open_sets_.pop_back();
        expanded_sets_.insert(reference);
        return {};
    }

    [[nodiscard]] const std::vector<ResolvedPermission>& resolved() const { return resolved_; }

private:
    [[nodiscard]] std::unexpected<AccessError> fail(const std::string& what) const {
        return std::unexpected(
            AccessError{"capability \"" + capability_.identifier + "\": " + what});
    }

    const PermissionCatalogue& catalogue_;
    const Capability& capability_;
    std::vector<ResolvedPermission> resolved_;
    std::set<std::string, std::less<>> seen_permissions_, expanded_sets_;
    std::vector<std::string> open_sets_;
};

[[nodiscard]] std::expected<std::vector<GrantRef>, AccessError> make_grants(
    const Capability& capability) {
    const auto make = [&](std::optional<RemoteUrlPattern> remote) {
        return std::make_shared<const CommandGrant>(CommandGrant{
            std::move(remote), capability.window_labels, capability.webview_labels, {}});
    };
    if (capability.remote_urls.empty()) return std::vector<GrantRef>{make(std::nullopt)};

    std::vector<GrantRef> grants;
    for (const std::string& text : capability.remote_urls) {
        auto pattern = url::UrlPattern::create(text);
        if (!pattern) {
            return std::unexpected(AccessError{"capability \"" + capability.identifier +
                                               "\": invalid URL pattern \"" + text +
                                               "\": " + pattern.error().message});
        }
        grants.push_back(make(RemoteUrlPattern{text, std::move(*pattern)}));
    }
    return grants;
}

}  // namespace

Capability main_window_capability() {
    return Capability{
        .identifier = "main-window",
        .remote_urls = {},
        .window_labels = {"main"},
        .webview_labels = {},
        .permissions = {std::string(kUmbrellaGroup) + ":" + std::string(kDefaultSetName)},
    };
}

std::expected<AccessTables, AccessError> resolve_capabilities(
    const PermissionCatalogue& catalogue, std::span<const Capability> capabilities) {
    AccessTables tables;
    for (const Capability& capability : capabilities) {
        auto grants = make_grants(capability);
        if (!grants) return std::unexpected(std::move(grants.error()));

        PermissionExpander expander(catalogue, capability);
        for (const std::string& reference : capability.permissions) {
            if (auto result = expander.expand(reference); !result) {
                return std::unexpected(std::move(result.error()));
            }
        }
        for (const auto& [group, permission] : expander.resolved()) {
            GrantTable& table =
                permission->effect == PermissionEffect::allow ? tables.grants : tables.denials;
            auto& entry = table[plugin_command_key(group, permission->operation)];
            entry.insert(entry.end(), grants->begin(), grants->end());
        }
    }
    return tables;
}

}  // namespace tallowick
