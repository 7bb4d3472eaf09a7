#pragma once
// The outside-site classifier: does an address belong to a site that opens in the
// system browser?

#include <string_view>

#include "url.h"

namespace tallowick {

// True when the host of `address` is one of OutsideHosts or a sub-domain of one, unless
// it is exactly `trading_host`. Compares bytes of the host as the URL parser serialised
// it: nothing is folded or trimmed here. Reads only constants; never allocates.
[[nodiscard]] bool is_external(const url::Url& address, std::string_view trading_host) noexcept;

// The same, with the trading host of this build (TradingHost).
[[nodiscard]] bool is_external(const url::Url& address) noexcept;

}  // namespace tallowick
