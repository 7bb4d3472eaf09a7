#pragma once
// https://urlpattern.spec.whatwg.org/#parsing and the conversions of a part list to a
// regular expression and back to a pattern string.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "part.h"

namespace tallowick::url::pattern {

// https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
[[nodiscard]] std::expected<PartList, ParseError> parse_a_pattern_string(
    std::string_view input, const Options& options, EncodingCallback encoding_callback);

struct RegularExpressionAndNameList {
    std::string regular_expression;
    std::vector<std::string> name_list;
};

// https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
[[nodiscard]] RegularExpressionAndNameList generate_a_regular_expression_and_name_list(
    const PartList& part_list, const Options& options);

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
[[nodiscard]] std::string generate_a_pattern_string(const PartList& part_list,
                                                    const Options& options);

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
[[nodiscard]] std::string generate_a_segment_wildcard_regexp(const Options& options);

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
[[nodiscard]] std::string escape_a_regexp_string(std::string_view input);

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
[[nodiscard]] std::string escape_a_pattern_string(std::string_view input);

}  // namespace tallowick::url::pattern
