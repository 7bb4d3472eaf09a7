// Navigation decisions: the web view's "decide-policy" signal, answered by the core.
#include "navigation.h"

#include <memory>

#include "fatal.h"
#include "gobject_ptr.h"
#include "navigation_decision.h"

namespace tallowick::shell::gtk {
namespace {

gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) noexcept {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    const auto& hook = *static_cast<const NavigationHook*>(data);
    gboolean handled = FALSE;
    guard_system_callback("decide-policy", [&] {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (decide_navigation(hook, target ? target : "") == NavigationDecision::cancel) {
            webkit_policy_decision_ignore(decision);
        } else {
            webkit_policy_decision_use(decision);
        }
        handled = TRUE;
    });
    return handled;
}

}  // namespace

void connect_navigation_hook(WebKitWebView* web_view, NavigationHook hook) {
    connect_with_owned_data(web_view, "decide-policy", &decide_policy_cb,
                            std::make_unique<NavigationHook>(std::move(hook)));
}

}  // namespace tallowick::shell::gtk
