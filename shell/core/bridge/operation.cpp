/*
 * Builds the error texts that name a call as "<group>|<operation>", and checks a call's payload
 * before an operation uses it. The checks cover its shape, NUL bytes in texts and the nesting of
 * each argument. Failures are returned as texts, not thrown.
 */
#include "operation.h"

#include "json_depth.h"

namespace tallowick::shell::bridge {
std::string command_text(const Call& call) {
    return std::string(call.group) + "|" + std::string(call.operation);
}

std::string invalid_argument_text(const Call& call, std::string_view name,
                                  std::string_view expected) {
    return "invalid argument \"" + std::string(name) + "\" for " + command_text(call) +
           ": expected " + std::string(expected);
}

// The pointer leads into the call's own message, or to a shared empty object for a null payload.
// It is not the caller's to free and holds only while the message keeps its payload.
Result<const Json*> arguments(const Call& call) {
    static const Json kEmpty = Json::object();
    const Json* payload = std::get_if<Json>(&call.message.payload);
    if (payload == nullptr) {
        return std::unexpected(command_text(call) + " takes JSON arguments, not raw bytes");
    }
    if (payload->is_null()) return &kEmpty;
    if (!payload->is_object()) {
        return std::unexpected(command_text(call) + " takes an object of named arguments");
    }
    return payload;
}

std::expected<void, std::string> check_text_argument(std::string_view group,
                                                     std::string_view operation,
                                                     std::string_view name, std::string_view text) {
    if (text.find('\0') == std::string_view::npos) return {};
    return std::unexpected("invalid argument \"" + std::string(name) + "\" for " +
                           std::string(group) + "|" + std::string(operation) +
                           ": expected a text without NUL bytes");
}

std::string too_deep_text(std::string_view group, std::string_view operation,
                          std::string_view argument) {
    const std::string command = std::string(group) + "|" + std::string(operation);
    if (argument.empty()) return command + ": the payload is " + nested_too_deep_text();
    return "invalid argument \"" + std::string(argument) + "\" for " + command + ": " +
           nested_too_deep_text();
}

std::expected<void, std::string> check_payload_depth(const Payload& payload, std::string_view group,
                                                     std::string_view operation) {
    const Json* json = std::get_if<Json>(&payload);
    if (json == nullptr) return {};
    // An object is measured argument by argument, so the payload as a whole may reach
    // kMaxJsonDepth + 1 levels, the same bound the call scheme's decoder parses with. Anything
    // else has no arguments to name and is measured whole.
    if (!json->is_object()) {
        if (json_depth_within(*json)) return {};
        return std::unexpected(too_deep_text(group, operation, ""));
    }
    for (const auto& [name, value] : json->items()) {
        if (!json_depth_within(value))
            return std::unexpected(too_deep_text(group, operation, name));
    }
    return {};
}

}  // namespace tallowick::shell::bridge
