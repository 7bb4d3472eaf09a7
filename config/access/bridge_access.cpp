#include "bridge_access.h"

#include <optional>

#include "command_key.h"

namespace tallowick {
namespace {

BridgeCallRefused not_allowed(std::string_view key, std::string diagnostic,
                              std::optional<AccessRefusal> refusal = std::nullopt) {
    return {BridgeRefusalKind::not_allowed_by_acl, not_allowed_by_acl_text(key),
            std::move(diagnostic), refusal};
}

// `origin_url` is null when the request's origin could not be parsed.
BridgeAccess authorize(const AccessRules& rules, std::string_view key,
                       std::string_view window_label, std::string_view webview_label,
                       const url::Url* origin_url) {
    const std::optional<PluginCommand> command = split_plugin_key(key);
    if (!command) {
        return std::unexpected(BridgeCallRefused{
            BridgeRefusalKind::command_not_found, application_command_not_found_text(key),
            "no application command has this key", std::nullopt});
    }
    BridgeCallAllowed allowed{std::string(command->group), std::string(command->operation), {}};
    if (key == kChannelFetchKey) return allowed;
    if (origin_url == nullptr)
        return std::unexpected(not_allowed(key, "the request's origin is not a URL"));

    auto decision = rules.with_lock([&](const AccessTables& tables, const AccessContext& context) {
        return check_command_access(tables, key, window_label, webview_label,
                                    classify_request_origin(*origin_url, context));
    });
    if (!decision) {
        return std::unexpected(
            not_allowed(key, std::move(decision.error().detail), decision.error().reason));
    }
    allowed.matched_grants = std::move(*decision);
    return allowed;
}

}  // namespace

BridgeAccess authorize_bridge_call(const AccessRules& rules, std::string_view key,
                                   std::string_view window_label, std::string_view webview_label,
                                   const url::Url& origin_url) {
    return authorize(rules, key, window_label, webview_label, &origin_url);
}

BridgeAccess authorize_bridge_call(const AccessRules& rules, std::string_view key,
                                   std::string_view window_label, std::string_view webview_label,
                                   std::string_view origin_text) {
    const auto origin_url = url::parse(origin_text);
    return authorize(rules, key, window_label, webview_label, origin_url ? &*origin_url : nullptr);
}

}  // namespace tallowick
