#include "navigation_policy.h"

#include "build_settings.h"
#include "is_external.h"
#include "open_externally.h"
#include "trading_origin.h"

namespace tallowick {

NavigationPolicy::NavigationPolicy() : NavigationPolicy(TradingHost, kUrlOpener) {}

bool NavigationPolicy::operator()(const url::Url& target) const {
    // 1. Anything not outside loads here; the opener is not run.
    if (!is_external(target, trading_host_)) return true;

    // 2. Hand the serialised address to the opener and wait for it. Whether it worked
    //    or not, the window keeps the page it shows: nothing is retried, and the
    //    address is never loaded here instead.
    static_cast<void>(open_externally(target.href(), opener_));
    return false;
}

}  // namespace tallowick
