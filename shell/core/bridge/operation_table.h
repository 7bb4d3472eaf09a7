#pragma once
// Operations as rows of a table: a name, the schema of its named arguments, what it
// answers (for the page API's reference and typings) and its handler. The bridge reads a
// call's arguments by the schema, in the schema's order, before the handler runs, so a
// handler gets checked values and every operation words the same fault the same way.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "operation.h"
#include "platform_host.h"
#include "resource_table.h"

namespace tallowick::shell::bridge {

enum class ArgType : std::uint8_t {
    text,       // a text without NUL bytes
    texts,      // an array of texts
    choice,     // one of a list of texts
    u32,        // an unsigned 32-bit integer
    boolean,    // true or false
    number,     // a finite number
    json,       // any JSON value, null when absent
    bytes,      // an array of byte values (0-255)
    resource,   // a resource id
    resources,  // one resource id or an array of them
    point,      // {x, y} with numbers
};

// Whether a call must give an argument. A defaulted argument reads as its default when
// it is absent or null.
enum class Presence : std::uint8_t { required, optional, defaulted };

struct ArgSpec {
    std::string_view name;
    ArgType type = ArgType::json;
    Presence presence = Presence::required;
    bool nullable = false;             // null is a value of its own, not a fault
    bool fallback = false;             // a defaulted boolean's default
    std::optional<ResourceKind> kind;  // the resource an id must name, when it is one kind
    std::vector<std::string_view> choices;
    // The whole TypeScript type page developers see, when the schema's would be too wide.
    std::string_view type_script;
    // Read only when the handler asks (Args::with_deferred), after checks of its own.
    bool deferred = false;

    [[nodiscard]] ArgSpec optional() const {
        ArgSpec copy = *this;
        copy.presence = Presence::optional;
        return copy;
    }
    [[nodiscard]] ArgSpec read_later() const {
        ArgSpec copy = *this;
        copy.deferred = true;
        return copy;
    }
    [[nodiscard]] ArgSpec typed(std::string_view type) const {
        ArgSpec copy = *this;
        copy.type_script = type;
        return copy;
    }
    [[nodiscard]] bool may_be_left_out() const {
        return presence != Presence::required || type == ArgType::json;
    }
};

namespace arg {
[[nodiscard]] ArgSpec text(std::string_view name);
// A text, or null or absent for none: "a text or null".
[[nodiscard]] ArgSpec optional_text(std::string_view name);
// A text or null, which must be given.
[[nodiscard]] ArgSpec text_or_null(std::string_view name);
[[nodiscard]] ArgSpec texts(std::string_view name);
[[nodiscard]] ArgSpec choice(std::string_view name, std::vector<std::string_view> choices);
[[nodiscard]] ArgSpec u32(std::string_view name);
[[nodiscard]] ArgSpec boolean(std::string_view name);
[[nodiscard]] ArgSpec boolean(std::string_view name, bool fallback);
[[nodiscard]] ArgSpec number(std::string_view name);
[[nodiscard]] ArgSpec json(std::string_view name, std::string_view type_script = "unknown");
[[nodiscard]] ArgSpec bytes(std::string_view name);
// A resource id of any kind; optional ones may be null.
[[nodiscard]] ArgSpec resource(std::string_view name);
[[nodiscard]] ArgSpec optional_resource(std::string_view name);
// The id of a resource of `kind`, or null, which must be given.
[[nodiscard]] ArgSpec resource_or_null(std::string_view name, ResourceKind kind);
[[nodiscard]] ArgSpec resources(std::string_view name);
[[nodiscard]] ArgSpec optional_resources(std::string_view name);
[[nodiscard]] ArgSpec optional_point(std::string_view name);
}  // namespace arg

// Whether an operation takes its input as the raw payload too (bytes, not JSON); then its
// handler reads call.message.payload itself and its schema describes the JSON form.
enum class RawPayload : std::uint8_t { refused, accepted };
// One call's arguments, read by its schema. Accessors name an argument of the schema in
// the type the schema gives it; any other use is a fault of the operation (std::logic_error).
// Texts and JSON values refer into the call's payload: Args lives no longer than its call.
class Args {
public:
    struct Null {};
    // Texts, arrays and JSON values as the payload holds them (checked), the rest as read.
    using Value = std::variant<std::monostate, Null, const std::string*, std::uint32_t, bool,
                               double, const Json*, Point>;
    // Held in place and trivially destroyed, so that reading a call's arguments costs no
    // allocation or copy of its own.
    static constexpr std::size_t kMaxArguments = 12;
    using Values = std::array<Value, kMaxArguments>;

    Args() = default;
    // No argument read yet.
    explicit Args(std::span<const ArgSpec> schema) : schema_(schema) {}

    // Reads the call's arguments by the schema (the deferred ones left out): the first
    // fault, in the schema's order, as the page sees it. Nothing is read for a schema
    // without arguments, nor from raw bytes that the operation takes as they are.
    [[nodiscard]] Result<void> read(const Call& call, RawPayload raw = RawPayload::refused);

    // These arguments with the deferred ones read too.
    [[nodiscard]] Result<Args> with_deferred(const Call& call) const;

    // Whether the schema has an argument called `name`.
    [[nodiscard]] bool knows(std::string_view name) const;
    // Whether the call gave it (null included).
    [[nodiscard]] bool given(std::string_view name) const;
    [[nodiscard]] bool is_null(std::string_view name) const;
    [[nodiscard]] const std::string& text(std::string_view name) const;
    // nullopt when absent or null.
    [[nodiscard]] std::optional<std::string> optional_text(std::string_view name) const;
    [[nodiscard]] std::vector<std::string> texts(std::string_view name) const;
    [[nodiscard]] std::uint32_t u32(std::string_view name) const;
    [[nodiscard]] std::optional<std::uint32_t> optional_u32(std::string_view name) const;
    [[nodiscard]] bool boolean(std::string_view name) const;
    [[nodiscard]] std::optional<bool> optional_boolean(std::string_view name) const;
    [[nodiscard]] double number(std::string_view name) const;
    [[nodiscard]] const Json& json(std::string_view name) const;
    [[nodiscard]] Bytes bytes(std::string_view name) const;
    // One id or an array of them; none when absent or null.
    [[nodiscard]] std::vector<std::uint32_t> ids(std::string_view name) const;
    [[nodiscard]] std::optional<Point> point(std::string_view name) const;

private:
    [[nodiscard]] const Value& value(std::string_view name) const;
    template <class T>
    [[nodiscard]] const T& get(std::string_view name) const;

    std::span<const ArgSpec> schema_;
    Values values_;
};

// Reads the call's arguments by `schema` (the deferred ones left out): the first fault, in
// the schema's order, as the page sees it (`invalid argument "<name>" for
// <group>|<operation>: expected ...`).
[[nodiscard]] Result<Args> read_arguments(const Call& call, std::span<const ArgSpec> schema);

// How the reference lists an operation: a row of its own, or beside the previous one (the
// same arguments, its answer given there).
enum class Listing : std::uint8_t { own_row, with_previous };

// What the page API's reference says about an operation.
struct OperationDoc {
    std::string_view name;
    std::span<const ArgSpec> args;
    std::string_view arguments_note;  // follows the argument list in the reference
    std::string_view result;          // what it answers, for the reference
    std::string_view result_type;     // the answer's TypeScript type
    RawPayload raw = RawPayload::refused;
    Listing listing = Listing::own_row;
};

template <class State>
struct OperationRow {
    using AnswerNow = Answer (*)(State&, const Call&, const Args&);
    using AnswerLater = void (*)(State&, Call&, const Args&);  // answers through call.responder

    std::string_view name;
    std::vector<ArgSpec> args;
    std::string_view arguments_note;
    std::string_view result;
    std::string_view result_type;
    AnswerNow answer = nullptr;
    AnswerLater answer_later = nullptr;
    RawPayload raw = RawPayload::refused;
    Listing listing = Listing::own_row;
};
template <class State>
using OperationTable = std::vector<OperationRow<State>>;

// Args::read, for a schema and a call.
[[nodiscard]] Result<Args> call_arguments(const Call& call, std::span<const ArgSpec> schema,
                                          RawPayload raw);

// The group that runs `table`'s rows on `state`; `owner` keeps the state alive.
// `table` must outlive the group (the groups' tables are static).
template <class State>
[[nodiscard]] OperationGroup make_group(const OperationTable<State>& table, State& state,
                                        std::shared_ptr<void> owner = nullptr) {
    OperationGroup group;
    for (const OperationRow<State>& row : table) {
        group.insert_or_assign(std::string(row.name), [&row, &state, owner](Call& call) {
            Args args(row.args);
            if (auto read = args.read(call, row.raw); !read) {
                call.responder.answer(Reply::failure(std::move(read).error()));
            } else if (row.answer_later != nullptr) {
                row.answer_later(state, call, args);
            } else {
                Answer answer = row.answer(state, call, args);
                call.responder.answer(answer ? Reply::success(std::move(*answer))
                                             : Reply::failure(std::move(answer).error()));
            }
        });
    }
    return group;
}

template <class State>
[[nodiscard]] std::vector<OperationDoc> docs_of(const OperationTable<State>& table) {
    std::vector<OperationDoc> docs;
    docs.reserve(table.size());
    for (const OperationRow<State>& row : table) {
        docs.push_back({row.name, row.args, row.arguments_note, row.result, row.result_type,
                        row.raw, row.listing});
    }
    return docs;
}

}  // namespace tallowick::shell::bridge
