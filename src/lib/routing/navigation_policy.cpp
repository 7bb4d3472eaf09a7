#include "navigation_policy.h"

#include "build_settings.h"
#include "navigation_route.h"
#include "trading_origin.h"

namespace tallowick {

NavigationPolicy::NavigationPolicy() : NavigationPolicy(TradingHost, kUrlOpener) {}

bool NavigationPolicy::operator()(const url::Url& target) const {
    // 1. The decision.
    const NavigationRoute route = route_navigation(target, trading_host_);

    // 2. Its side effect: start the opener; it is reaped in the background. Whether it
    //    starts or not, and however it ends, the window keeps the page it shows: nothing
    //    is retried, and the address is never loaded here instead.
    if (route.action == RouteAction::cancel_and_open) {
        static_cast<void>(opener_.open(route.address));
    }
    return route.action == RouteAction::follow;
}

}  // namespace tallowick
