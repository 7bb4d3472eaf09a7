#pragma once
// https://urlpattern.spec.whatwg.org/#component

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "part.h"
#include "regexp.h"

namespace tallowick::url::pattern {

// One group of a component match: its name and value (nullopt: did not participate).
using ComponentGroups = std::vector<std::pair<std::string, std::optional<std::string>>>;

class Component {
public:
    // https://urlpattern.spec.whatwg.org/#compile-a-component
    [[nodiscard]] static std::expected<Component, ParseError> compile(
        std::string_view input, EncodingCallback encoding_callback, const Options& options);

    [[nodiscard]] const std::string& pattern_string() const noexcept { return pattern_string_; }
    [[nodiscard]] bool has_regexp_groups() const noexcept { return has_regexp_groups_; }
    [[nodiscard]] const std::vector<std::string>& group_name_list() const noexcept {
        return group_name_list_;
    }

    // RegExpBuiltinExec(regular expression, input) is not null. Allocation-free for the
    // common shapes (fixed text, "*"). The error: the regular expression gave up.
    [[nodiscard]] std::expected<bool, RegexpGaveUp> matches(std::string_view input) const noexcept;

    // https://urlpattern.spec.whatwg.org/#create-a-component-match-result (groups only);
    // nullopt when the component does not match. The error: the regular expression
    // gave up.
    [[nodiscard]] std::expected<std::optional<ComponentGroups>, RegexpGaveUp> exec(
        std::string_view input) const;

private:
    // Shapes that are matched without running the regular expression.
    // Each has one way to split a matching input, so its group is exact too.
    enum class Shape : std::uint8_t {
        exact,                 // no groups: equal to `text_`
        prefix_then_anything,  // `text_` then a full wildcard ("*", "/*", "/api/*")
        anything_then_suffix,  // a full wildcard then `text_` ("*.example.com")
        general,
    };

    [[nodiscard]] std::optional<std::string_view> wildcard_share(
        std::string_view input) const noexcept;

    std::string pattern_string_;
    Regexp regular_expression_;
    std::vector<std::string> group_name_list_;
    bool has_regexp_groups_ = false;
    Shape shape_ = Shape::general;
    std::string text_;
};

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
[[nodiscard]] std::expected<bool, RegexpGaveUp> protocol_component_matches_a_special_scheme(
    const Component& protocol_component);

}  // namespace tallowick::url::pattern
