#include "component.h"

#include <array>

#include "pattern_parser.h"

namespace tallowick::url::pattern {
namespace {

// "\n", "\r", U+2028 or U+2029 (E2 80 A8 / E2 80 A9), in one pass.
bool has_line_terminator(std::string_view input) {
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        if (c == '\n' || c == '\r') return true;
        if (c == 0xE2 && i + 2 < input.size() && static_cast<unsigned char>(input[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(input[i + 2]) & 0xFE) == 0xA8)
            return true;
    }
    return false;
}

}  // namespace

std::expected<Component, ParseError> Component::compile(std::string_view input,
                                                        EncodingCallback encoding_callback,
                                                        const Options& options) {
    // 1. The part list.
    auto part_list = parse_a_pattern_string(input, options, encoding_callback);
    if (!part_list) return std::unexpected(std::move(part_list.error()));
    // 2. The regular expression string and name list.
    auto [regular_expression_string, name_list] =
        generate_a_regular_expression_and_name_list(*part_list, options);
    // 3-6. Compile it now ("v", plus "i" to ignore case), so that an invalid custom
    // regular expression fails the pattern's construction.
    auto regular_expression = Regexp::compile(regular_expression_string, options.ignore_case);
    if (!regular_expression) return std::unexpected(std::move(regular_expression.error()));
    Component component;
    component.regular_expression_ = std::move(*regular_expression);
    // 7. The pattern string.
    component.pattern_string_ = generate_a_pattern_string(*part_list, options);
    // 8-9. Whether any part is a custom regular expression.
    for (const Part& part : *part_list) {
        if (part.type == PartType::regexp) component.has_regexp_groups_ = true;
    }
    component.group_name_list_ = std::move(name_list);
    // Fast paths, chosen from the part list as the standard allows. Case-insensitive
    // components always take the general matcher.
    const PartList& parts = *part_list;
    auto is_plain_text = [](const Part& part) {
        return part.type == PartType::fixed_text && part.modifier == PartModifier::none;
    };
    auto is_plain_wildcard = [](const Part& part) {
        return part.type == PartType::full_wildcard && part.modifier == PartModifier::none &&
               part.suffix.empty();
    };
    if (!options.ignore_case) {
        if (parts.empty() || (parts.size() == 1 && is_plain_text(parts[0]))) {
            component.shape_ = Shape::exact;
            component.text_ = parts.empty() ? std::string() : parts[0].value;
        } else if (parts.size() == 1 && is_plain_wildcard(parts[0])) {
            component.shape_ = Shape::prefix_then_anything;
            component.text_ = parts[0].prefix;
        } else if (parts.size() == 2 && is_plain_text(parts[0]) && is_plain_wildcard(parts[1])) {
            component.shape_ = Shape::prefix_then_anything;
            component.text_ = parts[0].value + parts[1].prefix;
        } else if (parts.size() == 2 && is_plain_wildcard(parts[0]) && parts[0].prefix.empty() &&
                   is_plain_text(parts[1])) {
            component.shape_ = Shape::anything_then_suffix;
            component.text_ = parts[1].value;
        }
    }
    // 10.
    return component;
}

// The wildcard's share of `input` for the two wildcard shapes, or nullopt when `input`
// does not fit the shape. ".*" stops at line terminators, which canonical components
// never hold; an input that does hold one is left to the regular expression.
std::optional<std::string_view> Component::wildcard_share(std::string_view input) const noexcept {
    std::string_view share;
    if (shape_ == Shape::prefix_then_anything) {
        if (!input.starts_with(text_)) return std::nullopt;
        share = input.substr(text_.size());
    } else {
        if (!input.ends_with(text_)) return std::nullopt;
        share = input.substr(0, input.size() - text_.size());
    }
    if (has_line_terminator(share)) return std::nullopt;
    return share;
}

std::expected<bool, RegexpGaveUp> Component::matches(std::string_view input) const noexcept {
    switch (shape_) {
        case Shape::exact:
            return input == text_;
        case Shape::prefix_then_anything:
        case Shape::anything_then_suffix:
            if (wildcard_share(input)) return true;
            if (!has_line_terminator(input)) return false;
            break;
        case Shape::general:
            break;
    }
    const RegexpResult result = regular_expression_.exec(input);
    if (!result) return std::unexpected(result.error());
    return *result == RegexpMatch::match;
}

std::expected<std::optional<ComponentGroups>, RegexpGaveUp> Component::exec(
    std::string_view input) const {
    ComponentGroups groups;
    if (shape_ == Shape::exact) {
        if (input != text_) return std::nullopt;
        return groups;
    }
    if (shape_ != Shape::general) {
        if (const auto share = wildcard_share(input)) {
            groups.emplace_back(group_name_list_.front(), std::string(*share));
            return groups;
        }
        if (!has_line_terminator(input)) return std::nullopt;
    }
    std::vector<std::int32_t> captures(2 * (regular_expression_.capture_count() + 1), -1);
    const RegexpResult result = regular_expression_.exec(input, captures);
    if (!result) return std::unexpected(result.error());
    if (*result != RegexpMatch::match) return std::nullopt;
    // Capture groups pair with the name list by position, as the standard does; a named
    // group inside a custom regular expression takes a position but gets no name.
    for (std::size_t index = 0; index < group_name_list_.size(); ++index) {
        const std::int32_t start = captures[2 * (index + 1)];
        const std::int32_t end = captures[2 * (index + 1) + 1];
        if (start < 0 || end < 0) {
            groups.emplace_back(group_name_list_[index], std::nullopt);
        } else {
            groups.emplace_back(group_name_list_[index],
                                std::string(input.substr(static_cast<std::size_t>(start),
                                                         static_cast<std::size_t>(end - start))));
        }
    }
    return groups;
}

std::expected<bool, RegexpGaveUp> protocol_component_matches_a_special_scheme(
    const Component& protocol_component) {
    // https://url.spec.whatwg.org/#special-scheme
    static constexpr std::array<std::string_view, 6> special_scheme_list = {"ftp",   "file", "http",
                                                                            "https", "ws",   "wss"};
    for (std::string_view scheme : special_scheme_list) {
        const auto matched = protocol_component.matches(scheme);
        if (!matched) return std::unexpected(matched.error());
        if (*matched) return true;
    }
    return false;
}

}  // namespace tallowick::url::pattern
