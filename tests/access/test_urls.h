#pragma once
#include <string_view>

#include "url.h"

namespace tallowick::testing {

// The trading application's front-end address in these tests.
inline constexpr std::string_view kFrontEnd = "https://trade.tallowick.com/";

// Parses a URL the test knows to be valid; a bad one throws, which fails the test.
inline url::Url parse_url(std::string_view text) { return url::parse(text).value(); }

}  // namespace tallowick::testing
