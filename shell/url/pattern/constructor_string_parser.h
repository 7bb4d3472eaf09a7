#pragma once
// https://urlpattern.spec.whatwg.org/#constructor-string-parsing

#include <expected>
#include <string_view>

#include "url_pattern.h"

namespace tallowick::url::pattern {

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
[[nodiscard]] std::expected<UrlPatternInit, ParseError> parse_a_constructor_string(
    std::string_view input);

}  // namespace tallowick::url::pattern
