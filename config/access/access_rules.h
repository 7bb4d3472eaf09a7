#pragma once
// The access rules carried in the configuration: what pages may ask of the shell.
// Built once at start-up and never changed; every decision takes the rules' one lock.

#include <expected>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <utility>

#include "capability.h"
#include "command_access.h"
#include "grant_table.h"
#include "permission_catalogue.h"
#include "request_origin.h"
#include "url.h"

namespace tallowick {

class AccessRules {
public:
    // No grants and no front-end address: every checked request is refused.
    AccessRules();
    AccessRules(PermissionCatalogue catalogue, AccessTables tables, AccessContext context);

    // Movable (the configuration is moved into the shell), not copyable. A moved-from
    // AccessRules may only be assigned to or destroyed.
    AccessRules(AccessRules&&) noexcept = default;
    AccessRules& operator=(AccessRules&&) noexcept = default;

    // Runs `decide(tables, context)` while holding the lock and returns its answer.
    template <class Decide>
    decltype(auto) with_lock(Decide&& decide) const {
        std::lock_guard guard(*lock_);
        return std::forward<Decide>(decide)(tables_, context_);
    }

    // The rules are never written after construction, so reading them for inspection
    // needs no lock; decisions go through with_lock().
    [[nodiscard]] const PermissionCatalogue& catalogue() const { return catalogue_; }
    [[nodiscard]] const AccessTables& tables() const { return tables_; }
    [[nodiscard]] const AccessContext& context() const { return context_; }

private:
    std::unique_ptr<std::mutex> lock_;
    PermissionCatalogue catalogue_;
    AccessTables tables_;
    AccessContext context_;
};

// The shipped rules: the catalogue, and the grants of main_window_capability() for the
// pages of `front_end_address`. An error here is a configuration error: the shipped
// capability names something the catalogue does not have.
[[nodiscard]] std::expected<AccessRules, AccessError> make_access_rules(
    const url::Url& front_end_address, ShellSchemes schemes = {});

// Rules from any list of capabilities.
[[nodiscard]] std::expected<AccessRules, AccessError> build_access_rules(
    const url::Url& front_end_address, std::span<const Capability> capabilities,
    ShellSchemes schemes = {});

// The decisions, each under the rules' lock.
[[nodiscard]] RequestOrigin classify_request_origin(const AccessRules& rules,
                                                    const url::Url& request_url);
[[nodiscard]] AccessDecision check_command_access(const AccessRules& rules, std::string_view key,
                                                  std::string_view window_label,
                                                  std::string_view webview_label,
                                                  const RequestOrigin& origin);

}  // namespace tallowick
