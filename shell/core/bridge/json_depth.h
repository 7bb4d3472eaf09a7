#pragma once
// The nesting bound on every JSON payload the bridge reads or writes: arrays and objects
// inside one another at most kMaxJsonDepth levels. The JSON library copies, compares and
// writes trees recursively, so a value past the bound is refused before any of that, and
// text past it is refused while it is parsed, before the parser builds the deep part.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "message.h"

namespace tallowick::shell::bridge {

inline constexpr std::size_t kMaxJsonDepth = 256;

// The value types that the JSON library's SAX parser asks of a handler class.
struct JsonSaxTypes {
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;
};

// How deep `value` nests: 0 for a number, text, true, false or null; 1 for [] and {} and
// for arrays and objects of those; one more for each level inside. Walks the tree without
// recursion and stops once it has seen more than `limit` levels (it then answers limit + 1).
[[nodiscard]] std::size_t json_depth(const Json& value, std::size_t limit = kMaxJsonDepth);

// Whether `value` nests no deeper than `limit`.
[[nodiscard]] inline bool json_depth_within(const Json& value, std::size_t limit = kMaxJsonDepth) {
    return json_depth(value, limit) <= limit;
}

// "nested deeper than 256 levels": how the bridge's errors say it.
[[nodiscard]] std::string nested_too_deep_text(std::size_t limit = kMaxJsonDepth);

struct JsonTextError {
    enum class Kind : std::uint8_t { not_json, too_deep };
    Kind kind = Kind::not_json;
    // too_deep: the object keys on the way from the top to the first array or object past
    // the limit, for the first `named_levels` levels (a level inside an array has the key
    // ""). For {"payload": {"data": [[...]]}} with named_levels 2: {"payload", "data"}.
    std::vector<std::string> keys;
};

// Parses JSON text as Json::parse does, but stops at the first array or object that would
// nest deeper than `limit`, before anything inside it is built: time and memory stay
// bounded by the text read up to there. No recursion, whatever the text.
[[nodiscard]] std::expected<Json, JsonTextError> parse_json_within_depth(
    std::string_view text, std::size_t limit = kMaxJsonDepth, std::size_t named_levels = 1);

}  // namespace tallowick::shell::bridge
