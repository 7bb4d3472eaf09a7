#include "open_main_window.h"

#include "embedded/link_retarget_script.h"
#include "fatal.h"
#include "navigation_policy.h"
#include "trading_origin.h"
#include "window_builder.h"

namespace tallowick {

std::expected<void, shell::SetupError> open_main_window(shell::App& app) {
    // 1. The first address; the parser adds the path "/".
    auto address = url::parse(TradingOrigin);
    if (!address) {
        shell::fatal("failed to parse the trading origin \"" + std::string(TradingOrigin) +
                     "\" as a URL: " + address.error().message);
    }

    // 2.-7. The window "main" and its web view "main".
    auto built = shell::WindowBuilder(app, "main", shell::NetworkAddress{std::move(*address)})
                     .title("Tallowick")
                     .inner_size({1200, 800})
                     .transparent_title_bar(true)
                     .hidden_title(true)
                     .full_size_content(false)
                     .initialization_script(LinkRetargetScript)
                     .navigation_hook(NavigationPolicy{})
                     .build();

    // 8. The shell keeps the window and web view; their handles are not needed.
    if (!built) return std::unexpected(shell::SetupError{std::move(built.error().message)});
    return {};
}

}  // namespace tallowick
