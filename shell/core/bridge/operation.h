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

// Texts (and so paths) never hold a NUL byte: the text readers above refuse one with
// `invalid argument "<name>" for <group>|<operation>: expected a text without NUL bytes`,
// as no file-system or toolkit call could take the text after it.
[[nodiscard]] std::expected<void, std::string> check_text_argument(std::string_view group,
                                                                   std::string_view operation,
                                                                   std::string_view name,
                                                                   std::string_view text);

// --- Nesting: no argument nests deeper than kMaxJsonDepth (json_depth.h) -----------------

// `invalid argument "<argument>" for <group>|<operation>: nested deeper than 256 levels`;
// with no argument (a payload that is not an object of arguments):
// `<group>|<operation>: the payload is nested deeper than 256 levels`.
[[nodiscard]] std::string too_deep_text(std::string_view group, std::string_view operation,
                                        std::string_view argument);

// Checks that every argument of a JSON payload (or the payload itself, when it is not an
// object) nests no deeper than kMaxJsonDepth; raw bytes always pass. The bridge checks
// every call with it before the operation runs, so that no operation copies, compares or
// writes a tree deeper than that.
[[nodiscard]] std::expected<void, std::string> check_payload_depth(const Payload& payload,
                                                                   std::string_view group,
                                                                   std::string_view operation);

}  // namespace tallowick::shell::bridge
