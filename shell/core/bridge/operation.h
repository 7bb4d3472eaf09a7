#pragma once
// Operations that pages call through the bridge, grouped as the command keys name them
// ("plugin:<group>|<operation>"), and the helpers that read their arguments.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "message.h"
#include "reply.h"

namespace tallowick::shell::bridge {

// Where a call came from.
struct Caller {
    std::string window_label;
    std::string webview_label;
};

// One call on its way to its operation, which answers through `responder` (now or later).
struct Call {
    std::string_view group;
    std::string_view operation;
    const BridgeMessage& message;
    const Caller& caller;
    Responder responder;
};

using Operation = std::function<void(Call&)>;
using OperationGroup = std::map<std::string, Operation, std::less<>>;

// An operation that answers at once: a body, or an error text.
using Answer = std::expected<Body, std::string>;
[[nodiscard]] Operation answer_now(std::function<Answer(const Call&)> operation);

// --- Arguments: the call's JSON payload, an object (a missing payload reads as {}) -----

[[nodiscard]] std::expected<const Json*, std::string> arguments(const Call& call);
[[nodiscard]] std::expected<std::string, std::string> text_argument(const Call& call,
                                                                    std::string_view name);
// nullopt when the argument is absent or null.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> optional_text_argument(
    const Call& call, std::string_view name);
[[nodiscard]] std::expected<std::vector<std::string>, std::string> texts_argument(
    const Call& call, std::string_view name);
[[nodiscard]] std::expected<std::uint32_t, std::string> u32_argument(const Call& call,
                                                                     std::string_view name);
[[nodiscard]] std::expected<Json, std::string> any_argument(const Call& call,
                                                            std::string_view name);

}  // namespace tallowick::shell::bridge
