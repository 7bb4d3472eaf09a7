/*
 * Builds one web view and starts its first load. The objects the view must be constructed with are
 * gathered first; schemes, scripts, hooks and settings are attached next, and the load comes last,
 * so that the first page already meets them. The web context is the process's default one and the
 * session is the caller's, but the content manager is made here for each view, so one window's
 * scripts do not run in another.
 */
#include "web_view.h"

#include <webkit/webkit.h>

#include <string>

#include "bridge_channels.h"
#include "downloads.h"
#include "drop_target.h"
#include "engine_requests.h"
#include "gobject_ptr.h"
#include "load_failures.h"
#include "navigation.h"
#include "new_web_view.h"
#include "page_stops.h"
#include "preferred_languages.h"
#include "side_buttons.h"
#include "start_marks.h"
#include "web_view_settings.h"
#include "webkit_ptr.h"

namespace tallowick::shell::gtk {
namespace {

// Main frame only, before the page's own first script, in the order given.
void add_initialization_scripts(WebKitUserContentManager* content,
                                const std::vector<std::string>& scripts) {
    for (const std::string& source : scripts) {
        // The two null lists allow and block no particular addresses, so the script runs on
        // whatever page the top frame loads.
        const UserScriptPtr script(
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
        // The manager takes its own reference; the handle drops ours after each pass.
        webkit_user_content_manager_add_script(content, script.get());
    }
}

}  // namespace

GtkWidget* create_web_view(PortState& native, const ProductConfig& config,
                           WebKitNetworkSession* session, WindowOptions& options) {
    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());

    refuse_downloads(session);
    // Pages always see valid language tags, also under the C locale.
    WebKitWebContext* context = webkit_web_context_get_default();
    apply_preferred_languages(context);
    GObjectPtr<WebKitWebsitePolicies> policies(new_website_policies());
    // The view keeps its own references to the content manager and policies, so the local handles
    // may release theirs on return.
    auto* web_view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session,
        "user-content-manager", content.get(), "website-policies", policies.get(), nullptr));
    gtk_widget_set_name(GTK_WIDGET(web_view), options.label.c_str());
    gtk_widget_set_hexpand(GTK_WIDGET(web_view), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(web_view), TRUE);
    register_shell_schemes(native, config, webkit_web_view_get_context(web_view));
    // The shell's scripts first: the program's own run after them.
    connect_page_environment(native, config, web_view, content.get(), options.label, options.label);
    add_initialization_scripts(content.get(), options.initialization_scripts);
    // The hook is moved out of the caller's options, which no longer hold a usable one afterwards.
    connect_navigation_hook(web_view, std::move(options.navigation_hook));
    refuse_new_web_views(web_view);
    apply_web_view_settings(web_view);
    connect_engine_requests(web_view);
    connect_load_failures(web_view);
    connect_page_stops(web_view, std::string(config.front_end_address.href()));
    connect_side_buttons(web_view);
    connect_drop_target(native.bridge, web_view, options.label);

    mark_start_in_test_builds(StartMark::first_load);
    // Returns before anything has loaded; a failure arrives later as a signal, so its handlers are
    // connected above.
    webkit_web_view_load_uri(web_view, std::string(options.start_address.url.href()).c_str());
    return GTK_WIDGET(web_view);
}

}  // namespace tallowick::shell::gtk
