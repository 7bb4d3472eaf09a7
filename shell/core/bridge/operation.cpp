#include "operation.h"

#include <optional>
#include <vector>

#include "json_depth.h"

namespace tallowick::shell::bridge {
namespace {

std::string invalid(const Call& call, std::string_view name, std::string_view expected) {
    return "invalid argument \"" + std::string(name) + "\" for " + std::string(call.group) + "|" +
           std::string(call.operation) + ": expected " + std::string(expected);
}

// The named argument, or nullptr when absent.
std::expected<const Json*, std::string> find_argument(const Call& call, std::string_view name) {
    auto args = arguments(call);
    if (!args) return std::unexpected(args.error());
    const auto found = (*args)->find(name);
    return found == (*args)->end() ? nullptr : &*found;
}

}  // namespace

Operation answer_now(std::function<Answer(const Call&)> operation) {
    return [operation = std::move(operation)](Call& call) {
        Answer answer = operation(call);
        call.responder.answer(answer ? Reply::success(std::move(*answer))
                                     : Reply::failure(std::move(answer.error())));
    };
}

std::expected<const Json*, std::string> arguments(const Call& call) {
    static const Json kEmpty = Json::object();
    const Json* payload = std::get_if<Json>(&call.message.payload);
    if (payload == nullptr) {
        return std::unexpected(std::string(call.group) + "|" + std::string(call.operation) +
                               " takes JSON arguments, not raw bytes");
    }
    if (payload->is_null()) return &kEmpty;
    if (!payload->is_object()) {
        return std::unexpected(std::string(call.group) + "|" + std::string(call.operation) +
                               " takes an object of named arguments");
    }
    return payload;
}

std::expected<std::string, std::string> text_argument(const Call& call, std::string_view name) {
    auto found = find_argument(call, name);
    if (!found) return std::unexpected(found.error());
    if (*found == nullptr || !(*found)->is_string()) {
        return std::unexpected(invalid(call, name, "a text"));
    }
    const auto& text = (*found)->get_ref<const std::string&>();
    if (auto checked = check_text_argument(call.group, call.operation, name, text); !checked) {
        return std::unexpected(checked.error());
    }
    return text;
}

std::expected<std::optional<std::string>, std::string> optional_text_argument(
    const Call& call, std::string_view name) {
    auto found = find_argument(call, name);
    if (!found) return std::unexpected(found.error());
    if (*found == nullptr || (*found)->is_null()) return std::optional<std::string>();
    if (!(*found)->is_string()) return std::unexpected(invalid(call, name, "a text or null"));
    const auto& text = (*found)->get_ref<const std::string&>();
    if (auto checked = check_text_argument(call.group, call.operation, name, text); !checked) {
        return std::unexpected(checked.error());
    }
    return std::optional<std::string>(text);
}

std::expected<std::vector<std::string>, std::string> texts_argument(const Call& call,
                                                                    std::string_view name) {
    auto found = find_argument(call, name);
    if (!found) return std::unexpected(found.error());
    if (*found == nullptr || !(*found)->is_array()) {
        return std::unexpected(invalid(call, name, "an array of texts"));
    }
    std::vector<std::string> texts;
    for (const Json& item : **found) {
        if (!item.is_string()) return std::unexpected(invalid(call, name, "an array of texts"));
        const auto& text = item.get_ref<const std::string&>();
        if (auto checked = check_text_argument(call.group, call.operation, name, text); !checked) {
            return std::unexpected(checked.error());
        }
        texts.push_back(text);
    }
    return texts;
}

std::expected<std::uint32_t, std::string> u32_argument(const Call& call, std::string_view name) {
    auto found = find_argument(call, name);
    if (!found) return std::unexpected(found.error());
    if (*found == nullptr || !(*found)->is_number_unsigned() ||
        (*found)->get<std::uint64_t>() > 0xFFFFFFFFu) {
        return std::unexpected(invalid(call, name, "an unsigned 32-bit integer"));
    }
    return static_cast<std::uint32_t>((*found)->get<std::uint64_t>());
}

std::expected<Json, std::string> any_argument(const Call& call, std::string_view name) {
    auto found = find_argument(call, name);
    if (!found) return std::unexpected(found.error());
    return *found == nullptr ? Json() : **found;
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
