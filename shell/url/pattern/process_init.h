#pragma once
// https://urlpattern.spec.whatwg.org/#canon-processing-for-init

#include <cstdint>
#include <expected>

#include "url_pattern.h"

namespace tallowick::url::pattern {

// The "type" argument: whether the init describes a pattern or a URL to match.
enum class InitType : std::uint8_t { pattern, url };

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit; `defaults` carries the
// protocol ... hash arguments.
[[nodiscard]] std::expected<UrlPatternInit, ParseError> process_a_url_pattern_init(
    const UrlPatternInit& init, InitType type, const UrlPatternInit& defaults);

}  // namespace tallowick::url::pattern
