#pragma once
// Command keys: the names by which a page asks the shell for an operation, and the
// texts a page receives when a call is refused.

#include <optional>
#include <string>
#include <string_view>

namespace tallowick {

// Keys of the shell's operation groups start with this prefix: "plugin:<group>|<op>".
inline constexpr std::string_view kPluginKeyPrefix = "plugin:";

// The shell's internal request that fetches data queued on a data channel; the bridge
// lets it pass without an access check.
inline constexpr std::string_view kChannelFetchKey = "plugin:data_channel|fetch";

// A "plugin:" key split after the prefix at the first "|". Views into the key.
struct PluginCommand {
    std::string_view group;
    std::string_view operation;  // empty when the key has no "|"
};

// "plugin:" + group + "|" + operation.
[[nodiscard]] std::string plugin_command_key(std::string_view group, std::string_view operation);

// Splits a "plugin:" key; nullopt for a key without the prefix (an application command).
[[nodiscard]] std::optional<PluginCommand> split_plugin_key(std::string_view key);

// "Command <key> not allowed by ACL": a checked key that the access rules refuse.
[[nodiscard]] std::string not_allowed_by_acl_text(std::string_view key);

// "Command <key> not found": a key without the prefix, for which the program has no
// command handler.
[[nodiscard]] std::string application_command_not_found_text(std::string_view key);

// "Command <operation> not found": an allowed "plugin:" key whose group does not know
// the operation. Only the part after "|" is quoted.
[[nodiscard]] std::string operation_not_found_text(std::string_view operation);

}  // namespace tallowick
