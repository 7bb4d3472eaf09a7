#pragma once
// https://urlpattern.spec.whatwg.org/#parts and #options-header

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "url.h"

namespace tallowick::url::pattern {

// https://urlpattern.spec.whatwg.org/#part-type
enum class PartType : std::uint8_t { fixed_text, regexp, segment_wildcard, full_wildcard };

// https://urlpattern.spec.whatwg.org/#part-modifier
enum class PartModifier : std::uint8_t { none, optional, zero_or_more, one_or_more };

// https://urlpattern.spec.whatwg.org/#part
struct Part {
    PartType type = PartType::fixed_text;
    std::string value;
    PartModifier modifier = PartModifier::none;
    std::string name;
    std::string prefix;
    std::string suffix;
};

using PartList = std::vector<Part>;

// https://urlpattern.spec.whatwg.org/#options
struct Options {
    std::string_view delimiter_code_point;  // "" or one ASCII code point
    std::string_view prefix_code_point;     // "" or one ASCII code point
    bool ignore_case = false;
};

// https://urlpattern.spec.whatwg.org/#default-options and the two that follow.
inline constexpr Options default_options{"", "", false};
inline constexpr Options hostname_options{".", "", false};
inline constexpr Options pathname_options{"/", "/", false};

// https://urlpattern.spec.whatwg.org/#encoding-callback
using EncodingCallback = std::expected<std::string, ParseError> (*)(std::string_view);

}  // namespace tallowick::url::pattern
