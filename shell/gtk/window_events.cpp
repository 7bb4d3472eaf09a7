#include "window_events.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fatal.h"
#include "gobject_ptr.h"

namespace tallowick::shell::gtk {
namespace {

struct WindowEvents {
    PortState* native;
    GtkWindow* window;
    std::string label;
    int width = -1;  // the last size reported, in physical pixels
    int height = -1;
    bool dark = false;
};

void raise(WindowEvents& events, std::string_view event, const bridge::Json& payload = {}) {
    if (events.native->page_environment) {
        events.native->page_environment->window_event(events.label, event, payload);
    }
}

// The window's size without the shadow drawn around client-side decorations, in
// physical pixels.
bridge::Json physical_size(GtkWindow* window) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
    return {{"width", gtk_widget_get_width(GTK_WIDGET(window)) * scale},
            {"height", gtk_widget_get_height(GTK_WIDGET(window)) * scale}};
}

bool prefers_dark() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr) return false;
    gboolean dark = FALSE;
    char* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
                 nullptr);
    GCharPtr owned(theme);
    const std::string_view name = theme != nullptr ? theme : "";
    return dark || name.ends_with("-dark") || name.ends_with(":dark");
}

gboolean close_request_cb(GtkWindow*, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    gboolean held = FALSE;
    guard_system_callback("close-request", [&] {
        if (events.native->page_environment &&
            events.native->page_environment->hold_close_request(events.label)) {
            held = TRUE;
        }
    });
    return held;
}

void destroy_cb(GtkWidget*, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    guard_system_callback("destroy", [&] {
        raise(events, bridge::kWindowDestroyed);
        events.native->windows.erase(events.label);
    });
}

void active_cb(GObject*, GParamSpec*, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    guard_system_callback("notify::is-active", [&] {
        raise(events, gtk_window_is_active(events.window) ? bridge::kWindowFocused
                                                          : bridge::kWindowBlurred);
    });
}

void scale_factor_cb(GObject*, GParamSpec*, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    guard_system_callback("notify::scale-factor", [&] {
        raise(events, bridge::kWindowScaleFactorChanged,
              {{"scaleFactor",
                static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(events.window)))},
               {"size", physical_size(events.window)}});
    });
}

// The surface is laid out after every size change; only real changes are reported.
void layout_cb(GdkSurface*, int, int, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    guard_system_callback("layout", [&] {
        bridge::Json size = physical_size(events.window);
        const int width = size["width"].get<int>();
        const int height = size["height"].get<int>();
        if (width == events.width && height == events.height) return;
        const bool first = events.width < 0;
        events.width = width;
        events.height = height;
        if (!first) raise(events, bridge::kWindowResized, size);
    });
}

void realize_cb(GtkWidget* widget, gpointer data) noexcept {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (surface != nullptr) g_signal_connect(surface, "layout", G_CALLBACK(layout_cb), data);
}

constexpr char kEventsKey[] = "tallowick-window-events";

// Connected with the window as its data, so that it goes with the window.
void theme_cb(GObject*, GParamSpec*, gpointer window) noexcept {
    auto& events = *static_cast<WindowEvents*>(g_object_get_data(G_OBJECT(window), kEventsKey));
    guard_system_callback("theme", [&] {
        const bool dark = prefers_dark();
        if (dark == events.dark) return;
        events.dark = dark;
        raise(events, bridge::kWindowThemeChanged, dark ? "dark" : "light");
    });
}

}  // namespace

void connect_window_events(PortState& native, GtkWindow* window, std::string label) {
    native.windows.insert_or_assign(label, window);
    auto* events = new WindowEvents{&native, window, std::move(label)};
    events->dark = prefers_dark();
    // Freed with the window; the settings' handlers are removed with it too.
    g_object_set_data_full(G_OBJECT(window), kEventsKey, events,
                           [](gpointer data) { delete static_cast<WindowEvents*>(data); });
    g_signal_connect(window, "close-request", G_CALLBACK(close_request_cb), events);
    g_signal_connect(window, "destroy", G_CALLBACK(destroy_cb), events);
    g_signal_connect(window, "notify::is-active", G_CALLBACK(active_cb), events);
    g_signal_connect(window, "notify::scale-factor", G_CALLBACK(scale_factor_cb), events);
    g_signal_connect(window, "realize", G_CALLBACK(realize_cb), events);
    if (GtkSettings* settings = gtk_settings_get_default()) {
        g_signal_connect_object(settings, "notify::gtk-application-prefer-dark-theme",
                                G_CALLBACK(theme_cb), window, GConnectFlags{});
        g_signal_connect_object(settings, "notify::gtk-theme-name", G_CALLBACK(theme_cb), window,
                                GConnectFlags{});
    }
}

}  // namespace tallowick::shell::gtk
