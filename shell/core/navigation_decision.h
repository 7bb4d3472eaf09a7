#pragma once
// Whether a web view follows a navigation action that the web engine submits.

#include <cstdint>
#include <string_view>

#include "window_builder.h"

namespace tallowick::shell {

enum class NavigationDecision : std::uint8_t { follow, cancel };

// How the engine means to perform an action: load the address, or save what it fetches
// as a download (an anchor with a download attribute, for one).
enum class PerformAs : std::uint8_t { load, download };

// One navigation action, of any frame, or aimed at a new window.
struct NavigationAction {
    std::string_view target;  // the request's address, as the engine gives it
    PerformAs perform_as = PerformAs::load;
};

// 1. An action to be performed as a download is cancelled without asking the hook: the
//    shell saves no downloads.
// 2. `target` is parsed with the WHATWG URL parser, without a base. An address the parser
//    rejects is followed without asking the hook: the engine shows its own error for it,
//    and a hook can only judge what it can read.
// 3. An address on one of the shell's private schemes (the built-in content scheme and the
//    call scheme, request_origin.h) is cancelled without asking the hook, and the page
//    shown stays: those schemes answer the shell's own calls and serve its assets, and a
//    document of theirs would count as the shell's own origin. This holds for every frame:
//    the engine does not always say which frame an action is for, and no frame has a use
//    for such a document.
// 4. Otherwise the hook decides (no hook: follow everything).
[[nodiscard]] NavigationDecision decide_navigation_action(const NavigationHook& hook,
                                                          const NavigationAction& action);

// Whether `address` is on one of the shell's private schemes (rule 3 above).
[[nodiscard]] bool is_private_scheme_address(const url::Url& address);

// The same for an action to be loaded.
[[nodiscard]] NavigationDecision decide_navigation(const NavigationHook& hook,
                                                   std::string_view target);

}  // namespace tallowick::shell
