#pragma once
// The trading web application's origin, fixed when the program is built.

#include <string_view>

#include "build_settings.h"

namespace tallowick {

// "https://<trading host>" with no trailing slash: the address the main window opens.
inline constexpr const std::string_view& TradingOrigin = kTradingOriginText;

// The same origin with a trailing "/": the text of `front_end_address`. Both forms parse
// to the same URL.
inline constexpr const std::string_view& TradingOriginWithSlash = kTradingOriginWithSlashText;

// The host of TradingOrigin in the URL parser's normal form (lower-case ASCII).
inline constexpr const std::string_view& TradingHost = kTradingHostText;

}  // namespace tallowick
