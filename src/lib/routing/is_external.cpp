#include "is_external.h"

#include "outside_hosts.h"
#include "trading_origin.h"

namespace tallowick {

bool is_external(const url::Url& address, std::string_view trading_host) noexcept {
    // 1. No host, or the empty host of a "file" URL: not outside.
    const std::string_view host = address.hostname();
    if (host.empty()) return false;

    // 2. The trading host stays in the window although it lies under the first entry.
    //    Only the host itself: its sub-domains fall through to the list.
    if (host == trading_host) return false;

    // 3. The entry itself, or a name that ends in "." + entry (a label boundary, so
    //    "abcx.com" is not under "x.com"). The dot is checked in place of building the
    //    suffix, which keeps the call free of allocation.
    for (const std::string_view entry : OutsideHosts) {
        if (host == entry) return true;
        if (host.size() > entry.size() && host.ends_with(entry) &&
            host[host.size() - entry.size() - 1] == '.') {
            return true;
        }
    }

    // 4. Any other host loads in the window.
    return false;
}

bool is_external(const url::Url& address) noexcept { return is_external(address, TradingHost); }

}  // namespace tallowick
