/*
 * Builds argument specs and uses them to turn a call's JSON into typed values that handlers fetch
 * by name. The read functions walk the schema, judge one argument at a time and put the result in
 * the slot with the same index as its spec; the accessors find that index again by name. A slot
 * holds std::monostate until it is read, so reading must come before access, and deferred slots
 * need a second pass through with_deferred. A page's mistake comes back as a failed Result, while
 * a handler's mismatch with its own schema throws.
 */
#include "operation_table.h"

#include <cmath>
#include <stdexcept>

namespace tallowick::shell::bridge {

namespace arg {

ArgSpec text(std::string_view name) { return {.name = name, .type = ArgType::text}; }
ArgSpec optional_text(std::string_view name) {
    return {.name = name, .type = ArgType::text, .presence = Presence::optional, .nullable = true};
}
ArgSpec text_or_null(std::string_view name) {
    return {.name = name, .type = ArgType::text, .nullable = true};
}
ArgSpec texts(std::string_view name) { return {.name = name, .type = ArgType::texts}; }
ArgSpec choice(std::string_view name, std::vector<std::string_view> choices) {
    return {.name = name, .type = ArgType::choice, .choices = std::move(choices)};
}
ArgSpec u32(std::string_view name) { return {.name = name, .type = ArgType::u32}; }
ArgSpec boolean(std::string_view name) { return {.name = name, .type = ArgType::boolean}; }
ArgSpec boolean(std::string_view name, bool fallback) {
    return {.name = name,
            .type = ArgType::boolean,
            .presence = Presence::defaulted,
            .fallback = fallback};
}
ArgSpec number(std::string_view name) { return {.name = name, .type = ArgType::number}; }
ArgSpec json(std::string_view name, std::string_view type_script) {
    return {.name = name,
            .type = ArgType::json,
            .presence = Presence::optional,
            .type_script = type_script};
}
ArgSpec bytes(std::string_view name) { return {.name = name, .type = ArgType::bytes}; }
ArgSpec resource(std::string_view name) { return {.name = name, .type = ArgType::resource}; }
ArgSpec optional_resource(std::string_view name) {
    return {
        .name = name, .type = ArgType::resource, .presence = Presence::optional, .nullable = true};
}
// Presence stays required, so null passes but leaving the argument out is a fault.
ArgSpec resource_or_null(std::string_view name, ResourceKind kind) {
    return {.name = name, .type = ArgType::resource, .nullable = true, .kind = kind};
}
ArgSpec resources(std::string_view name) { return {.name = name, .type = ArgType::resources}; }
ArgSpec optional_resources(std::string_view name) {
    return {
        .name = name, .type = ArgType::resources, .presence = Presence::optional, .nullable = true};
}
ArgSpec optional_point(std::string_view name) {
    return {.name = name, .type = ArgType::point, .presence = Presence::optional, .nullable = true};
}

}  // namespace arg

namespace {

using Value = Args::Value;

// JSON integers without a minus sign parse as unsigned, so 4294967295 passes while 4294967296, -1
// and 1.0 do not.
bool is_u32(const Json& value) {
    return value.is_number_unsigned() && value.get<std::uint64_t>() <= 0xFFFFFFFFu;
}

std::uint32_t as_u32(const Json& value) {
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

// `"a", "b" or "c"`.
std::string choice_list(const std::vector<std::string_view>& choices) {
    std::string list;
    for (std::size_t index = 0; index < choices.size(); ++index) {
        // Three choices get a comma before index 1 and "or" before index 2; two choices get only
        // the "or".
        if (index > 0) list += index + 1 == choices.size() ? " or " : ", ";
        list += "\"" + std::string(choices[index]) + "\"";
    }
    return list;
}

std::string resource_expected(const ArgSpec& spec) {
    if (!spec.kind) return "a resource id (an unsigned 32-bit integer)";
    return "the id of " + a_resource_kind(*spec.kind) + ", or null";
}

// The value must already be known to be a string, since get_ref throws on any other type. The
// pointer returned refers to the string inside the JSON value, so nothing is copied and the value
// must outlive it.
Result<const std::string*> checked_text(const Call& call, const ArgSpec& spec, const Json& value) {
    const auto& text = value.get_ref<const std::string&>();
    TRY(check_text_argument(call.group, call.operation, spec.name, text));
    return &text;
}

// One argument: `found` is nullptr when the call leaves it out.
Result<Value> read_argument(const Call& call, const ArgSpec& spec, const Json* found) {
    const auto invalid = [&](std::string_view expected) {
        return std::unexpected(invalid_argument_text(call, spec.name, expected));
    };
    const bool absent = found == nullptr;
    const bool null = !absent && found->is_null();
    // An absent JSON argument points at kNull, which is static because Args keeps the pointer
    // after this function returns. This type is settled ahead of the rules below, so neither null
    // nor absence is a fault for it.
    static const Json kNull;
    if (spec.type == ArgType::json) return Value(absent ? &kNull : found);
    // Absence and null are settled here, before the switch. An optional argument that is not
    // nullable still refuses null: it gets past these lines and fails the type check of its case.
    // Whatever is still absent after them is a required argument, hence the absent test ahead of
    // each use of found.
    if (absent && spec.presence == Presence::optional) return Value();
    if (null && spec.nullable) return Value(Args::Null{});
    if ((absent || null) && spec.presence == Presence::defaulted) return Value(spec.fallback);

    switch (spec.type) {
        case ArgType::text:
            if (absent || !found->is_string())
                return invalid(spec.nullable ? "a text or null" : "a text");
            {
                TRY_ASSIGN(text, checked_text(call, spec, *found));
                return Value(text);
            }
        case ArgType::choice: {
            if (absent || !found->is_string()) return invalid("a text");
            TRY_ASSIGN(text, checked_text(call, spec, *found));
            for (std::string_view choice : spec.choices) {
                if (choice == *text) return Value(text);
            }
            return invalid(choice_list(spec.choices));
        }
        case ArgType::texts: {
            if (absent || !found->is_array()) return invalid("an array of texts");
            // One bad item refuses the whole argument; an empty array passes. The array itself is
            // stored, and texts() copies the items out later.
            for (const Json& item : *found) {
                if (!item.is_string()) return invalid("an array of texts");
                TRY(checked_text(call, spec, item));
            }
            return Value(found);
        }
        case ArgType::u32:
            if (absent || !is_u32(*found)) return invalid("an unsigned 32-bit integer");
            return Value(as_u32(*found));
        case ArgType::boolean:
            if (absent || !found->is_boolean()) return invalid("true or false");
            return Value(found->get<bool>());
        case ArgType::number:
            if (absent || !found->is_number() || !std::isfinite(found->get<double>())) {
                return invalid("a number");
            }
            return Value(found->get<double>());
        case ArgType::json:
            break;  // read above
        case ArgType::bytes: {
            if (absent || !found->is_array()) return invalid("an array of bytes");
            for (const Json& item : *found) {
                // Unsigned values above the int64_t range turn negative in the conversion, so the
                // lower bound refuses them. 255 passes, 256 does not, and 1.0 fails as a
                // non-integer.
                if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
                    item.get<std::int64_t>() > 255) {
                    return invalid("an array of bytes (0-255)");
                }
            }
            return Value(found);
        }
        case ArgType::resource:
            if (absent || !is_u32(*found)) return invalid(resource_expected(spec));
            return Value(as_u32(*found));
        case ArgType::resources: {
            if (absent || !found->is_array()) {
                // A lone id is kept as JSON rather than as a number, so that ids() finds the same
                // alternative for both forms.
                if (absent || !is_u32(*found)) return invalid(resource_expected(spec));
                return Value(found);
            }
            for (const Json& item : *found) {
                if (!is_u32(item)) return invalid(resource_expected(spec));
            }
            return Value(found);
        }
        case ArgType::point: {
            const auto x =
                !absent && found->is_object() ? found->find("x") : Json::const_iterator();
            const auto y =
                !absent && found->is_object() ? found->find("y") : Json::const_iterator();
            // The bounds keep the conversion to int64_t below well defined, and NaN fails both
            // comparisons.
            const auto within = [](const Json& number) {
                return number.is_number() && number.get<double>() >= -1e9 &&
                       number.get<double>() <= 1e9;
            };
            // The object test has to come before the iterator comparisons: for anything else x and
            // y are default iterators that belong to no container.
            if (absent || !found->is_object() || x == found->end() || y == found->end() ||
                !within(*x) || !within(*y)) {
                return invalid("{x, y} with numbers (physical pixels)");
            }
            // The cast drops the fraction toward zero: {x: 10.7, y: -10.7} becomes 10 and -10.
            return Value(Point{static_cast<std::int64_t>(x->get<double>()),
                               static_cast<std::int64_t>(y->get<double>())});
        }
    }
    return invalid("a known kind of value");
}

[[noreturn]] void misused(std::string_view name) {
    throw std::logic_error("the operation reads its argument \"" + std::string(name) +
                           "\" as its schema does not give it");
}

}  // namespace

namespace {

// Reads the arguments of `schema` that `read` selects into `values`.
Result<void> read_into(const Call& call, std::span<const ArgSpec> schema, Args::Values& values,
                       bool deferred) {
    TRY_ASSIGN(given, arguments(call));
    for (std::size_t index = 0; index < schema.size(); ++index) {
        const ArgSpec& spec = schema[index];
        // Skipped specs still use up their index, which keeps values parallel to the schema for
        // the lookup by name.
        if (spec.deferred != deferred) continue;
        const auto found = given->find(spec.name);
        TRY_ASSIGN(value, read_argument(call, spec, found == given->end() ? nullptr : &*found));
        values[index] = std::move(value);
    }
    return {};
}

}  // namespace

Result<void> Args::read(const Call& call, RawPayload raw) {
    if (schema_.empty()) return {};
    if (raw == RawPayload::accepted && std::holds_alternative<Bytes>(call.message.payload)) {
        return {};
    }
    // Has to precede read_into, which indexes values by schema position without a bound of its
    // own. Twelve arguments fit; a thirteenth is a fault of the table, so it throws.
    if (schema_.size() > kMaxArguments) {
        throw std::logic_error(command_text(call) + " has more arguments than Args holds");
    }
    return read_into(call, schema_, values_, false);
}

Result<Args> Args::with_deferred(const Call& call) const {
    // Works on a copy, so this object stays as it was even when a deferred argument is faulty. The
    // second pass touches deferred slots only, so values read before carry over.
    Args all = *this;
    TRY(read_into(call, schema_, all.values_, true));
    return all;
}

// Args keeps a span of the schema, not a copy, so the specs must outlive the result.
Result<Args> read_arguments(const Call& call, std::span<const ArgSpec> schema) {
    Args args(schema);
    TRY(args.read(call));
    return args;
}

Result<Args> call_arguments(const Call& call, std::span<const ArgSpec> schema, RawPayload raw) {
    Args args(schema);
    TRY(args.read(call, raw));
    return args;
}

const Args::Value& Args::value(std::string_view name) const {
    for (std::size_t index = 0; index < schema_.size(); ++index) {
        if (schema_[index].name == name) return values_[index];
    }
    misused(name);
}

template <class T>
const T& Args::get(std::string_view name) const {
    // The alternative must match exactly, so an optional text that is null or absent throws in
    // text(); optional_text() is the accessor for it.
    const T* found = std::get_if<T>(&value(name));
    if (found == nullptr) misused(name);
    return *found;
}

bool Args::knows(std::string_view name) const {
    for (const ArgSpec& spec : schema_) {
        if (spec.name == name) return true;
    }
    return false;
}

bool Args::given(std::string_view name) const {
    // Null is an alternative of its own, so it counts as given; an optional text left out, or a
    // deferred argument not yet read, does not.
    return !std::holds_alternative<std::monostate>(value(name));
}

bool Args::is_null(std::string_view name) const {
    return std::holds_alternative<Null>(value(name));
}

const std::string& Args::text(std::string_view name) const {
    return *get<const std::string*>(name);
}

std::optional<std::string> Args::optional_text(std::string_view name) const {
    const Value& found = value(name);
    // Monostate and Null both miss this alternative and give nullopt, but an unknown name has
    // already thrown in value().
    if (const auto* text = std::get_if<const std::string*>(&found)) return **text;
    return std::nullopt;
}

std::vector<std::string> Args::texts(std::string_view name) const {
    const Json& array = *get<const Json*>(name);
    std::vector<std::string> texts;
    texts.reserve(array.size());
    for (const Json& item : array) texts.push_back(item.get_ref<const std::string&>());
    return texts;
}

std::uint32_t Args::u32(std::string_view name) const { return get<std::uint32_t>(name); }

std::optional<std::uint32_t> Args::optional_u32(std::string_view name) const {
    const Value& found = value(name);
    if (const auto* number = std::get_if<std::uint32_t>(&found)) return *number;
    return std::nullopt;
}

bool Args::boolean(std::string_view name) const { return get<bool>(name); }

std::optional<bool> Args::optional_boolean(std::string_view name) const {
    const Value& found = value(name);
    if (const auto* flag = std::get_if<bool>(&found)) return *flag;
    return std::nullopt;
}

double Args::number(std::string_view name) const { return get<double>(name); }

const Json& Args::json(std::string_view name) const { return *get<const Json*>(name); }

Bytes Args::bytes(std::string_view name) const {
    const Json& array = *get<const Json*>(name);
    Bytes bytes;
    bytes.reserve(array.size());
    for (const Json& item : array) bytes.push_back(static_cast<std::uint8_t>(item.get<int>()));
    return bytes;
}

std::vector<std::uint32_t> Args::ids(std::string_view name) const {
    const Value& found = value(name);
    const auto* given = std::get_if<const Json*>(&found);
    if (given == nullptr) return {};
    // A single id 7 gives {7} and the array [7, 8] gives {7, 8}. The braces make a list of one id,
    // not a vector of that length.
    if (!(*given)->is_array()) return {as_u32(**given)};
    std::vector<std::uint32_t> ids;
    ids.reserve((*given)->size());
    for (const Json& item : **given) ids.push_back(as_u32(item));
    return ids;
}

std::optional<Point> Args::point(std::string_view name) const {
    const Value& found = value(name);
    if (const auto* point = std::get_if<Point>(&found)) return *point;
    return std::nullopt;
}

}  // namespace tallowick::shell::bridge
