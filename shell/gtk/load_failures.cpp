#include "load_failures.h"

#include <gio/gio.h>

#include <string>

#include "fatal.h"
#include "load_recovery.h"
#include "test_certificate_setting.h"
#if TALLOWICK_HAS_TEST_CERTIFICATE
#include <glib-unix.h>
#include <signal.h>
#endif

namespace tallowick::shell::gtk {
namespace {

struct LoadFailures {
    engine::LoadRecovery recovery;
    std::string failed_address;  // what the error page offers to load again
#if TALLOWICK_HAS_TEST_CERTIFICATE
    guint test_signal_source = 0;
#endif
    ~LoadFailures() {
#if TALLOWICK_HAS_TEST_CERTIFICATE
        if (test_signal_source != 0) g_source_remove(test_signal_source);
#endif
    }
};

constexpr char kStateKey[] = "tallowick-load-failures";

LoadFailures& state_of(WebKitWebView* web_view) {
    return *static_cast<LoadFailures*>(g_object_get_data(G_OBJECT(web_view), kStateKey));
}

// The engine's errors, in the core's terms.
engine::LoadFailure classify(const GError* error) {
    if (error == nullptr) return engine::LoadFailure::network;
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        if (error->code == WEBKIT_NETWORK_ERROR_CANCELLED) return engine::LoadFailure::cancelled;
        if (error->code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) {
            return engine::LoadFailure::cannot_show;
        }
        return engine::LoadFailure::network;
    }
    if (error->domain == WEBKIT_POLICY_ERROR) {
        return error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE
                   ? engine::LoadFailure::cancelled
                   : engine::LoadFailure::cannot_show;
    }
    if (error->domain == WEBKIT_DOWNLOAD_ERROR) return engine::LoadFailure::cancelled;
    return engine::LoadFailure::network;  // TLS and everything the network layer reports
}

void show_error_page(WebKitWebView* web_view, LoadFailures& state, const char* address,
                     const GError* error) {
    state.failed_address = address != nullptr ? address : "";
    const std::string page = engine::load_error_page_html(
        state.failed_address, error != nullptr ? error->message : "The page could not be loaded.");
    state.recovery.error_page_requested();
    // No base address: the page is an opaque "about:blank" document, which the bridge does
    // not answer; its "Try again" link is an ordinary navigation to the trading site.
    webkit_web_view_load_html(web_view, page.c_str(), nullptr);
}

// Handled (TRUE) in every case: the engine's own error page never replaces a document.
gboolean load_failed_cb(WebKitWebView* web_view, WebKitLoadEvent, char* failing_uri, GError* error,
                        gpointer) noexcept {
    guard_system_callback("load-failed", [&] {
        LoadFailures& state = state_of(web_view);
        if (state.recovery.main_frame_load_failed(classify(error)) ==
            engine::LoadFailureResponse::show_error_page) {
            show_error_page(web_view, state, failing_uri, error);
        }
    });
    return TRUE;
}

void load_changed_cb(WebKitWebView* web_view, WebKitLoadEvent event, gpointer) noexcept {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    guard_system_callback("load-changed",
                          [&] { state_of(web_view).recovery.document_committed(); });
}

void network_available(WebKitWebView* web_view, bool available) {
    LoadFailures& state = state_of(web_view);
    if (!state.recovery.network_changed(available)) return;
    state.recovery.automatic_load_started();
    webkit_web_view_load_uri(web_view, state.failed_address.c_str());
}

void network_changed_cb(GNetworkMonitor*, gboolean available, gpointer web_view) noexcept {
    guard_system_callback("network-changed", [&] {
        network_available(WEBKIT_WEB_VIEW(web_view), available != FALSE);
    });
}

#if TALLOWICK_HAS_TEST_CERTIFICATE
// Test builds only: SIGUSR2 stands for the system reporting the network back, since a
// test display cannot change the machine's network. Not SIGUSR1: JavaScriptCore suspends
// threads with it to collect garbage, and a handler of ours in its place stops that
// collection for good, with the main thread waiting on it.
gboolean test_network_back_cb(gpointer web_view) noexcept {
    guard_system_callback("SIGUSR2", [&] { network_available(WEBKIT_WEB_VIEW(web_view), true); });
    return G_SOURCE_CONTINUE;
}
#endif

}  // namespace

void local_page_requested(WebKitWebView* web_view) {
    state_of(web_view).recovery.error_page_requested();
}

void connect_load_failures(WebKitWebView* web_view) {
    auto* state = new LoadFailures;
    g_object_set_data_full(G_OBJECT(web_view), kStateKey, state,
                           [](gpointer data) { delete static_cast<LoadFailures*>(data); });
    g_signal_connect(web_view, "load-failed", G_CALLBACK(load_failed_cb), nullptr);
    g_signal_connect(web_view, "load-changed", G_CALLBACK(load_changed_cb), nullptr);
    // Disconnected when the web view goes.
    g_signal_connect_object(g_network_monitor_get_default(), "network-changed",
                            G_CALLBACK(network_changed_cb), web_view, GConnectFlags{});
#if TALLOWICK_HAS_TEST_CERTIFICATE
    state->test_signal_source = g_unix_signal_add(SIGUSR2, &test_network_back_cb, web_view);
#endif
}

}  // namespace tallowick::shell::gtk
