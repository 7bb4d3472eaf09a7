#include "navigation_decision.h"

namespace tallowick::shell {

NavigationDecision decide_navigation(const NavigationHook& hook, std::string_view target) {
    if (!hook) return NavigationDecision::follow;
    auto address = url::parse(target);
    if (!address) return NavigationDecision::follow;
    return hook(*address) ? NavigationDecision::follow : NavigationDecision::cancel;
}

}  // namespace tallowick::shell
