#pragma once
// Operations that pages call through the bridge, grouped as the command keys name them
// ("plugin:<group>|<operation>"), and what they answer and fail with. Their arguments are
// read by the schemas of operation_table.h.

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

// What operations fail with: a text for the page, which rejects the call's promise with it.
using Error = std::string;
template <class T>
using Result = std::expected<T, Error>;

// An operation that answers at once: a body, or an error text.
using Answer = Result<Body>;

// Early returns for chains of Results, in any function that itself returns a Result:
// TRY(step) returns step's error, if any; TRY_ASSIGN(name, step) also declares `name` as
// step's value when there is no error.
#define TRY(step)                                                            \
    do {                                                                     \
        if (auto tallowick_try_result = (step); !tallowick_try_result)       \
            return std::unexpected(std::move(tallowick_try_result).error()); \
    } while (false)
#define TRY_ASSIGN(name, step)                                                    \
    auto name##_result = (step);                                                  \
    if (!name##_result) return std::unexpected(std::move(name##_result).error()); \
    auto name = std::move(*name##_result)

// "<group>|<operation>", as errors name a call.
[[nodiscard]] std::string command_text(const Call& call);
// `invalid argument "<name>" for <group>|<operation>: expected <expected>`.
[[nodiscard]] std::string invalid_argument_text(const Call& call, std::string_view name,
                                                std::string_view expected);

// The call's JSON payload, an object of named arguments (a missing payload reads as {}).
[[nodiscard]] Result<const Json*> arguments(const Call& call);

// Texts (and so paths) never hold a NUL byte: the argument readers refuse one with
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
