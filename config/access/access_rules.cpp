#include "access_rules.h"

namespace tallowick {

AccessRules::AccessRules() : lock_(std::make_unique<std::mutex>()) {}

AccessRules::AccessRules(PermissionCatalogue catalogue, AccessTables tables, AccessContext context)
    : lock_(std::make_unique<std::mutex>()),
      catalogue_(std::move(catalogue)),
      tables_(std::move(tables)),
      context_(std::move(context)) {}

std::expected<AccessRules, AccessError> build_access_rules(const url::Url& front_end_address,
                                                           std::span<const Capability> capabilities,
                                                           ShellSchemes schemes) {
    PermissionCatalogue catalogue = make_permission_catalogue();
    auto tables = resolve_capabilities(catalogue, capabilities);
    if (!tables) return std::unexpected(std::move(tables.error()));
    return AccessRules(std::move(catalogue), std::move(*tables),
                       AccessContext{front_end_address, std::move(schemes)});
}

std::expected<AccessRules, AccessError> make_access_rules(const url::Url& front_end_address,
                                                          ShellSchemes schemes) {
    const Capability shipped[] = {main_window_capability()};
    return build_access_rules(front_end_address, shipped, std::move(schemes));
}

RequestOrigin classify_request_origin(const AccessRules& rules, const url::Url& request_url) {
    return rules.with_lock([&](const AccessTables&, const AccessContext& context) {
        return classify_request_origin(request_url, context);
    });
}

AccessDecision check_command_access(const AccessRules& rules, std::string_view key,
                                    std::string_view window_label, std::string_view webview_label,
                                    const RequestOrigin& origin) {
    return rules.with_lock([&](const AccessTables& tables, const AccessContext&) {
        return check_command_access(tables, key, window_label, webview_label, origin);
    });
}

}  // namespace tallowick
