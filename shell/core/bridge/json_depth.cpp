/*
 * Bounds how deeply JSON arrays and objects may nest, both in text being parsed and in values
 * already built. Parsing sends the library's events through a tree builder that counts open
 * containers and stops at the first one past the limit, before a node is made for it. Measuring
 * walks a finished value with its own stack, so depth costs heap rather than call stack. Both
 * count a scalar as 0 levels and `[]` as 1.
 */
#include "json_depth.h"

#include <utility>

namespace tallowick::shell::bridge {
namespace {

// The library's own tree builder, with a count of the open arrays and objects and the keys
// of the first few levels.
class DepthBoundedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

    // The `false` turns off exceptions in the base, so a syntax error is recorded for is_errored()
    // instead of thrown.
    DepthBoundedBuilder(Json& result, std::size_t limit, std::size_t named_levels)
        : Base(result, false), limit_(limit), keys_(named_levels) {}

    bool start_object(std::size_t length) { return open() && Base::start_object(length); }
    bool start_array(std::size_t length) {
        if (!open()) return false;
        // An array has no keys, so the name an earlier object left at this level must go; array
        // levels show as "" in path().
        if (depth_ <= keys_.size()) keys_[depth_ - 1].clear();
        return Base::start_array(length);
    }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    bool key(string_t& name) {
        if (depth_ <= keys_.size()) keys_[depth_ - 1] = name;
        return Base::key(name);
    }

    [[nodiscard]] bool too_deep() const { return too_deep_; }
    // The keys on the way to the array or object past the limit.
    [[nodiscard]] std::vector<std::string> path() && {
        // Drops names left by deeper levels already closed. With limit 2, `{"a":{"b":[1]}}` is
        // refused at the array while depth_ is 2, giving "a", "b".
        keys_.resize(std::min(keys_.size(), depth_));
        return std::move(keys_);
    }

private:
    bool open() {
        if (depth_ == limit_) {
            too_deep_ = true;
            return false;
        }
        ++depth_;
        return true;
    }

    std::size_t limit_;
    std::size_t depth_ = 0;
    bool too_deep_ = false;
    std::vector<std::string> keys_;
};

}  // namespace

std::size_t json_depth(const Json& value, std::size_t limit) {
    // Each entry: an array or object and the next of its children to look at.
    struct Open {
        const Json* container;
        Json::const_iterator next;
    };
    if (!value.is_structured()) return 0;
    if (limit == 0) return 1;
    std::vector<Open> open;
    open.push_back({&value, value.cbegin()});
    std::size_t deepest = 1;
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.container->cend()) {
            open.pop_back();
            continue;
        }
        const Json& child = *top.next;
        // Advanced before the push below, which may reallocate the stack and leave `top` dangling.
        ++top.next;
        if (!child.is_structured()) continue;
        // The child would be level limit + 1, so the walk ends early: `[[[1]]]` with limit 1 gives
        // 2, not 3.
        if (open.size() == limit) return limit + 1;
        open.push_back({&child, child.cbegin()});
        deepest = std::max(deepest, open.size());
    }
    return deepest;
}

std::string nested_too_deep_text(std::size_t limit) {
    return "nested deeper than " + std::to_string(limit) + " levels";
}

std::expected<Json, JsonTextError> parse_json_within_depth(std::string_view text, std::size_t limit,
                                                           std::size_t named_levels) {
    Json result;
    DepthBoundedBuilder builder(result, limit, named_levels);
    const bool parsed = Json::sax_parse(text, &builder, nlohmann::detail::input_format_t::json,
                                        /*strict=*/true, /*ignore_comments=*/false);
    // Tested first, because a refused container also makes sax_parse return false and would pass
    // for a syntax error.
    if (builder.too_deep()) {
        return std::unexpected(
            JsonTextError{JsonTextError::Kind::too_deep, std::move(builder).path()});
    }
    if (!parsed || builder.is_errored()) return std::unexpected(JsonTextError{});
    return result;
}

}  // namespace tallowick::shell::bridge
