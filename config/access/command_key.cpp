#include "command_key.h"

namespace tallowick {

std::string plugin_command_key(std::string_view group, std::string_view operation) {
    std::string key;
    key.reserve(kPluginKeyPrefix.size() + group.size() + 1 + operation.size());
    key.append(kPluginKeyPrefix).append(group).append("|").append(operation);
    return key;
}

std::optional<PluginCommand> split_plugin_key(std::string_view key) {
    if (!key.starts_with(kPluginKeyPrefix)) return std::nullopt;
    const std::string_view rest = key.substr(kPluginKeyPrefix.size());
    const auto bar = rest.find('|');
    if (bar == std::string_view::npos) return PluginCommand{rest, {}};
    return PluginCommand{rest.substr(0, bar), rest.substr(bar + 1)};
}

std::string not_allowed_by_acl_text(std::string_view key) {
    return "Command " + std::string(key) + " not allowed by ACL";
}

std::string application_command_not_found_text(std::string_view key) {
    return "Command " + std::string(key) + " not found";
}

std::string operation_not_found_text(std::string_view operation) {
    return "Command " + std::string(operation) + " not found";
}

}  // namespace tallowick
