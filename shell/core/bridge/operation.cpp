#include "operation.h"

#include <optional>
#include <vector>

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
    return (*found)->get<std::string>();
}

std::expected<std::optional<std::string>, std::string> optional_text_argument(
    const Call& call, std::string_view name) {
    auto found = find_argument(call, name);
    if (!found) return std::unexpected(found.error());
    if (*found == nullptr || (*found)->is_null()) return std::optional<std::string>();
    if (!(*found)->is_string()) return std::unexpected(invalid(call, name, "a text or null"));
    return std::optional<std::string>((*found)->get<std::string>());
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
        texts.push_back(item.get<std::string>());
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

}  // namespace tallowick::shell::bridge
