#include "navigation_route.h"

#include "is_external.h"
#include "open_externally.h"

namespace tallowick {

NavigationRoute route_navigation(const url::Url& target, std::string_view trading_host) {
    // 1. Not outside: the window loads it.
    if (!is_external(target, trading_host)) return {RouteAction::follow, {}};

    // 2. A web address of an outside site: the system browser shows it.
    if (is_web_scheme(target.scheme())) {
        return {RouteAction::cancel_and_open, std::string(target.href())};
    }

    // 3. Anything else on an outside host: neither here nor there.
    return {RouteAction::cancel, {}};
}

}  // namespace tallowick
