#pragma once
// Where one navigation goes: the decision alone, without starting anything.

#include <cstdint>
#include <string>
#include <string_view>

#include "url.h"

namespace tallowick {

enum class RouteAction : std::uint8_t {
    follow,           // loads in the window
    cancel,           // does not load, and nothing is started
    cancel_and_open,  // does not load; the address goes to the system browser
};

struct NavigationRoute {
    RouteAction action = RouteAction::follow;
    std::string address;  // cancel_and_open only: the serialised address for the URL opener

    friend bool operator==(const NavigationRoute&, const NavigationRoute&) = default;
};

// 1. An address that is not outside (is_external with `trading_host`) is followed,
//    whatever its scheme: what the engine does with it is the engine's business.
// 2. An outside address with the scheme http or https is cancelled and handed, as the
//    URL parser serialised it, to the system browser.
// 3. Any other outside address (file, ftp, smb, a custom scheme...) is cancelled and
//    goes nowhere: the URL opener would hand it to a file manager, a share or whatever
//    program claims the scheme.
// Pure: reads only constants and its arguments.
[[nodiscard]] NavigationRoute route_navigation(const url::Url& target,
                                               std::string_view trading_host);

}  // namespace tallowick
