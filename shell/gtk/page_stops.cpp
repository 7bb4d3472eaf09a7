/*
 * Watches a web view for the end of its content process and puts a local notice in place of the
 * dead page. connect_page_stops attaches a PageStops to the view, and the callbacks share it: the
 * end of a process asks the recovery for a response and loads the notice, the load events tell the
 * recovery how far a load has come, and a finished load or a reload key can send the view back to
 * the trading address. When the view or the application closes, the recovery is told so.
 */
#include "page_stops.h"

#include <gtk/gtk.h>

#include <utility>

#include "fatal.h"
#include "load_failures.h"
#include "page_stop_recovery.h"

namespace tallowick::shell::gtk {
namespace {

struct PageStops {
    engine::PageStopRecovery recovery;
    std::string trading_address;
};

constexpr char kStateKey[] = "tallowick-page-stops";

// Precondition: connect_page_stops has run for this view, since the pointer is dereferenced as it
// comes.
PageStops& state_of(WebKitWebView* web_view) {
    return *static_cast<PageStops*>(g_object_get_data(G_OBJECT(web_view), kStateKey));
}

// A reason the switch does not name leaves it the same way as TERMINATED_BY_API and counts as
// ended_by_call.
engine::ProcessEnd classify(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return engine::ProcessEnd::crashed;
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return engine::ProcessEnd::memory_limit;
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            break;
    }
    return engine::ProcessEnd::ended_by_call;
}

void load_trading_site(WebKitWebView* web_view, const PageStops& state) {
    webkit_web_view_load_uri(web_view, state.trading_address.c_str());
}

// Loading the notice starts a new content process; until it commits, the view still
// shows the last picture of the old one.
void web_process_terminated_cb(WebKitWebView* web_view, WebKitWebProcessTerminationReason reason,
                               gpointer) noexcept {
    guard_system_callback("web-process-terminated", [&] {
        PageStops& state = state_of(web_view);
        const engine::ProcessEnd end = classify(reason);
        const engine::PageStopResponse response =
            state.recovery.process_ended(end, engine::PageStopRecovery::Clock::now());
        if (response == engine::PageStopResponse::nothing) return;
        g_warning("the web content process ended (%s); the page stopped notice is shown%s",
                  end == engine::ProcessEnd::crashed        ? "crashed"
                  : end == engine::ProcessEnd::memory_limit ? "memory limit exceeded"
                                                            : "ended by a call",
                  response == engine::PageStopResponse::notice_and_reload
                      ? " and the site loads again"
                      : "; it stopped within the last minute, so it waits for Reload");
        const std::string page = engine::page_stopped_html(state.trading_address, end, response);
        // No base address, as the load error page: an opaque "about:blank" document that
        // the bridge does not answer and whose Reload link is an ordinary navigation.
        local_page_requested(web_view);
        webkit_web_view_load_html(web_view, page.c_str(), nullptr);
    });
}

void load_changed_cb(WebKitWebView* web_view, WebKitLoadEvent event, gpointer) noexcept {
    guard_system_callback("load-changed", [&] {
        PageStops& state = state_of(web_view);
        // WebKit reports COMMITTED before FINISHED within a load. The recovery hears of the
        // notice's loads and the site's alike, and load_finished() alone decides whether the site
        // is loaded next.
        if (event == WEBKIT_LOAD_COMMITTED) state.recovery.document_committed();
        if (event == WEBKIT_LOAD_FINISHED && state.recovery.load_finished()) {
            load_trading_site(web_view, state);
        }
    });
}

// Capture phase: before the engine and the window's menu shortcuts see the keys.
gboolean key_pressed_cb(GtkEventControllerKey* controller, guint keyval, guint,
                        GdkModifierType modifiers, gpointer) noexcept {
    gboolean handled = FALSE;
    guard_system_callback("key-pressed", [&] {
        auto* web_view =
            WEBKIT_WEB_VIEW(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller)));
        PageStops& state = state_of(web_view);
        // While no notice is shown, `handled` stays FALSE and the key goes on to the page and the
        // window's shortcuts.
        if (!state.recovery.showing_notice()) return;
        // Shift and the lock keys are left out on purpose of this test, so they do not matter:
        // Ctrl+Shift+R arrives as the keyval R, is lowered to r and reloads. Ctrl+F5 and Alt+F5 do
        // not.
        const auto others = static_cast<GdkModifierType>(
            modifiers & (GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK | GDK_HYPER_MASK));
        const bool control = (modifiers & GDK_CONTROL_MASK) != 0;
        const bool reload_key =
            others == 0 && ((keyval == GDK_KEY_F5 && !control) ||
                            (control && gdk_keyval_to_lower(keyval) == GDK_KEY_r));
        if (!reload_key) return;
        load_trading_site(web_view, state);
        // TRUE stops the propagation, so nothing further along acts on the same key press.
        handled = TRUE;
    });
    return handled;
}

void closing_cb(gpointer web_view) noexcept {
    guard_system_callback("closing",
                          [&] { state_of(WEBKIT_WEB_VIEW(web_view)).recovery.closing(); });
}

// GTK emits "destroy" while the widget is being disposed of, and object data lasts until it is
// finalised, so state_of still finds the state.
void web_view_destroyed_cb(GtkWidget* web_view, gpointer) noexcept { closing_cb(web_view); }

void application_shutdown_cb(GApplication*, gpointer web_view) noexcept { closing_cb(web_view); }

}  // namespace

void connect_page_stops(WebKitWebView* web_view, std::string trading_address) {
    auto* state = new PageStops{.recovery = {}, .trading_address = std::move(trading_address)};
    // Attached before the signals are connected, because the callbacks reach their state through
    // it. The view owns it from here on.
    g_object_set_data_full(G_OBJECT(web_view), kStateKey, state,
                           [](gpointer data) { delete static_cast<PageStops*>(data); });
    g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(web_process_terminated_cb),
                     nullptr);
    g_signal_connect(web_view, "load-changed", G_CALLBACK(load_changed_cb), nullptr);

    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(key_pressed_cb), nullptr);
    gtk_widget_add_controller(GTK_WIDGET(web_view), keys);

    // The content process ends with the window or the program: that end is no stop.
    g_signal_connect(web_view, "destroy", G_CALLBACK(web_view_destroyed_cb), nullptr);
    // g_signal_connect_object ends the connection when the web view is finalised, so a later
    // shutdown does not call back with a dangling pointer. Without a default application there is
    // no shutdown to hear of.
    if (GApplication* application = g_application_get_default(); application != nullptr) {
        g_signal_connect_object(application, "shutdown", G_CALLBACK(application_shutdown_cb),
                                web_view, GConnectFlags{});
    }
}

}  // namespace tallowick::shell::gtk
