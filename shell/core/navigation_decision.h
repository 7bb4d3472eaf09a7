#pragma once
// Whether a web view follows a navigation.

#include <string_view>

#include "window_builder.h"

namespace tallowick::shell {

enum class NavigationDecision { follow, cancel };

// Parses `target` (as the web engine gives it) with the WHATWG URL parser and asks the
// hook. An address the parser rejects is followed: the engine will show its own error
// for it, and a hook can only judge what it can read. No hook: follow everything.
[[nodiscard]] NavigationDecision decide_navigation(const NavigationHook& hook,
                                                   std::string_view target);

}  // namespace tallowick::shell
