#include "navigation_decision.h"

#include "request_origin.h"

namespace tallowick::shell {

NavigationDecision decide_navigation_action(const NavigationHook& hook,
                                            const NavigationAction& action) {
    // 1. Downloads never reach the hook.
    if (action.perform_as == PerformAs::download) return NavigationDecision::cancel;

    // 2. What the parser rejects is the engine's business.
    auto address = url::parse(action.target);
    if (!address) return NavigationDecision::follow;

    // 3. The shell's own schemes never become a document.
    if (is_private_scheme_address(*address)) return NavigationDecision::cancel;

    // 4. The hook's answer is final.
    if (!hook) return NavigationDecision::follow;
    return hook(*address) ? NavigationDecision::follow : NavigationDecision::cancel;
}

bool is_private_scheme_address(const url::Url& address) {
    const std::string_view scheme = address.scheme();
    return scheme == kBuiltInContentScheme || scheme == kCallScheme;
}

NavigationDecision decide_navigation(const NavigationHook& hook, std::string_view target) {
    return decide_navigation_action(hook, NavigationAction{target, PerformAs::load});
}

}  // namespace tallowick::shell
