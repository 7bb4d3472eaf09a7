// Navigation decisions: the web view's "decide-policy" signal, answered by the core.
// The engine's "LinkPreconnect" stays on: it honours pages' rel="preconnect" hints, and it
// opens a connection to a clicked http(s) link's host while the navigation awaits its
// decision. A cancelled navigation to an outside http(s) site goes to the system browser,
// which contacts that host at once anyway; other schemes are never preconnected.
#include "navigation.h"

#include <memory>

#include "fatal.h"
#include "gobject_ptr.h"
#include "navigation_decision.h"

namespace tallowick::shell::gtk {
namespace {

// Navigation actions of every frame and actions aimed at a new window alike. WebKitGTK 6.0
// does not tell whether it will perform an action as a download: an anchor with a download
// attribute arrives as a plain link click. Such an action is decided by its address like
// any other; if followed, the download it starts is cancelled before anything is saved
// (downloads.cpp).
void decide_action(const NavigationHook& hook, WebKitPolicyDecision* decision) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const NavigationAction submitted{target != nullptr ? target : "", PerformAs::load};
    if (decide_navigation_action(hook, submitted) == NavigationDecision::cancel) {
        webkit_policy_decision_ignore(decision);
    } else {
        webkit_policy_decision_use(decision);
    }
}

// No response becomes a download (the engine's default downloads attachments). A
// main-frame document the engine cannot show (application/octet-stream, for one) is
// ignored: the page shown stays as it was, with nothing saved and nothing shown as text
// (load_failures.cpp keeps the engine's error page away). Every other response is used
// as it is, whatever its type.
void decide_response(WebKitResponsePolicyDecision* decision) {
    if (webkit_response_policy_decision_is_main_frame_main_resource(decision) &&
        !webkit_response_policy_decision_is_mime_type_supported(decision)) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    } else {
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
    }
}

gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) noexcept {
    const auto& hook = *static_cast<const NavigationHook*>(data);
    gboolean handled = FALSE;
    guard_system_callback("decide-policy", [&] {
        switch (type) {
            case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
                decide_action(hook, decision);
                handled = TRUE;
                break;
            case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
                decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
                handled = TRUE;
                break;
            default:
                break;  // a kind this port does not know: the engine's default
        }
    });
    return handled;
}

}  // namespace

void connect_navigation_hook(WebKitWebView* web_view, NavigationHook hook) {
    connect_with_owned_data(web_view, "decide-policy", &decide_policy_cb,
                            std::make_unique<NavigationHook>(std::move(hook)));
}

}  // namespace tallowick::shell::gtk
