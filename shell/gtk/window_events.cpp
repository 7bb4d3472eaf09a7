#include "window_events.h"

#include <optional>
#include <string_view>
#include <utility>

#include "desktop_theme.h"
#include "fatal.h"
#include "gobject_ptr.h"
#include "window_queries.h"
#include "window_state.h"
#include "x11.h"

namespace tallowick::shell::gtk {
namespace {

// The waits for a window to be still (bridge::kWindowSettleMs) run at low priority, after
// pending X events, layouts and drawing, so that a slow frame does not end a wait early.
constexpr guint kSettleMs = bridge::kWindowSettleMs;
#if TALLOWICK_USE_X11
constexpr guint kMoveSettleMs = bridge::kWindowSettleMs;
#endif

struct WindowEvents {
    WindowEvents(PortState& native, GtkWindow* window, std::string label)
        : native(&native), window(window), label(std::move(label)) {}
    WindowEvents(const WindowEvents&) = delete;
    WindowEvents& operator=(const WindowEvents&) = delete;

    PortState* native;
    GtkWindow* window;
    std::string label;
    bridge::WindowGeometry geometry;
    // The inner size and scale at the last layout, to tell layouts that change them.
    std::optional<std::pair<bridge::Size, double>> laid_out;
    // A ConfigureNotify has come since the surface's last layout: that layout takes the
    // window manager's size as it is, without GTK's computation of the window's own size.
    bool configure_unlaid = false;
    guint settle_timer = 0;
    guint move_timer = 0;

    ~WindowEvents() {
        if (settle_timer != 0) g_source_remove(settle_timer);
        if (move_timer != 0) g_source_remove(move_timer);
    }
};

void raise(WindowEvents& events, std::string_view event, const bridge::Json& payload = {}) {
    if (events.native->bridge.environment) {
        events.native->bridge.environment->window_event(events.label, event, payload);
    }
}

void raise_all(WindowEvents& events, const std::vector<bridge::WindowEvent>& raised) {
    for (const auto& event : raised) raise(events, event.event, event.payload);
}

gboolean close_request_cb(GtkWindow*, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    gboolean held = FALSE;
    guard_system_callback("close-request", [&] {
        if (events.native->bridge.environment &&
            events.native->bridge.environment->hold_close_request(events.label)) {
            held = TRUE;
        }
    });
    return held;
}

void destroy_cb(GtkWidget*, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    guard_system_callback("destroy", [&] {
        raise(events, bridge::kWindowDestroyed);
        events.native->windows.remove(events.label);
    });
}

void active_cb(GObject*, GParamSpec*, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    guard_system_callback("notify::is-active", [&] {
        raise(events, gtk_window_is_active(events.window) ? bridge::kWindowFocused
                                                          : bridge::kWindowBlurred);
    });
}

// The window has been still since its last size or scale change: the core decides what
// that raises, from the same facts the window questions answer with.
gboolean settled_cb(gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    events.settle_timer = 0;
    guard_system_callback("window settled", [&] {
        const auto facts = window_facts(events.native->windows, events.label);
        if (facts)
            raise_all(events, events.geometry.settled(facts->inner_size, facts->scale_factor));
    });
    return G_SOURCE_REMOVE;
}

void restart(guint& timer, guint delay, GSourceFunc callback, WindowEvents& events) {
    if (timer != 0) g_source_remove(timer);
    timer = g_timeout_add_full(G_PRIORITY_LOW, delay, callback, &events, nullptr);
}

// After every layout of the window (connected after GTK's own handlers, so that the
// window's widgets have their new sizes): a changed inner size or scale starts the wait.
void layout_cb(GdkFrameClock*, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    guard_system_callback("layout", [&] {
        const std::pair now{window_inner_size(events.window),
                            window_scale(GTK_WIDGET(events.window))};
        const bool first = !events.laid_out;
        if (!first && events.laid_out->first.width == now.first.width &&
            events.laid_out->first.height == now.first.height &&
            events.laid_out->second == now.second) {
            return;
        }
        events.laid_out = now;
        restart(events.settle_timer, first ? 0 : kSettleMs, &settled_cb, events);
    });
}

// The surface's own layout, which GDK skips while a size it asked for is unanswered: what
// it means for a scale change waiting for the window's size (bridge::WindowGeometry).
void surface_layout_cb(GdkSurface* surface, int, int, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    guard_system_callback("surface layout", [&] {
        const bool own_size = !std::exchange(events.configure_unlaid, false);
        switch (events.geometry.laid_out(own_size)) {
            case bridge::RescaleStep::compute_size:
                // GTK computes the window's size at the new scale at the next layout that
                // takes no configure; nothing else may ask for one soon.
                gdk_surface_request_layout(surface);
                break;
            case bridge::RescaleStep::settle:
                restart(events.settle_timer, kSettleMs, &settled_cb, events);
                break;
            case bridge::RescaleStep::nothing:
                break;
        }
    });
}

// A new scale. On X11 GDK keeps the window's size in application pixels and asks the
// window manager for it in the new physical pixels before it says so.
void scale_cb(GObject*, GParamSpec*, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    guard_system_callback("notify::scale-factor", [&] {
#if TALLOWICK_USE_X11
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(events.window));
        if (surface != nullptr && GDK_IS_X11_DISPLAY(gdk_surface_get_display(surface))) {
            events.geometry.rescaled(gtk_widget_get_scale_factor(GTK_WIDGET(events.window)));
        }
#endif
        restart(events.settle_timer, kSettleMs, &settled_cb, events);
    });
}

// A new state (maximised, full screen...): the window manager's new size follows.
void expect_size_cb(GObject*, GParamSpec*, gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    guard_system_callback("notify",
                          [&] { restart(events.settle_timer, kSettleMs, &settled_cb, events); });
}

constexpr char kEventsKey[] = "tallowick-window-events";

#if TALLOWICK_USE_X11
gboolean moved_cb(gpointer data) noexcept {
    auto& events = *static_cast<WindowEvents*>(data);
    events.move_timer = 0;
    guard_system_callback("window moved", [&] {
        const auto facts = window_facts(events.native->windows, events.label);
        if (!facts || !facts->outer_position) return;
        if (auto moved = events.geometry.moved(*facts->outer_position)) {
            raise(events, moved->event, moved->payload);
        }
    });
    return G_SOURCE_REMOVE;
}

// Every X event GDK receives; connected with the window as its data, so that it goes with
// the window. A ConfigureNotify for the window (the X server's for a move without a window
// manager, the window manager's synthetic one for a move of its frame) starts the wait.
gboolean xevent_cb(GdkX11Display*, gpointer xevent, gpointer window) noexcept {
    auto* events = static_cast<WindowEvents*>(g_object_get_data(G_OBJECT(window), kEventsKey));
    const auto* event = static_cast<const XEvent*>(xevent);
    if (events == nullptr || event->type != ConfigureNotify) return FALSE;
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface == nullptr || event->xconfigure.window != gdk_x11_surface_get_xid(surface)) {
        return FALSE;
    }
    guard_system_callback("ConfigureNotify", [&] {
        restart(events->move_timer, kMoveSettleMs, &moved_cb, *events);
        events->configure_unlaid = true;
        events->geometry.configured();
        // A new size from the window manager: GTK lays the window out after this.
        if (events->settle_timer != 0) {
            restart(events->settle_timer, kSettleMs, &settled_cb, *events);
        }
    });
    return FALSE;
}
#endif

void realize_cb(GtkWidget* widget, gpointer data) noexcept {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (surface == nullptr) return;
    g_signal_connect_after(gdk_surface_get_frame_clock(surface), "layout", G_CALLBACK(layout_cb),
                           data);
    g_signal_connect(surface, "notify::state", G_CALLBACK(expect_size_cb), data);
    g_signal_connect(surface, "layout", G_CALLBACK(surface_layout_cb), data);
#if TALLOWICK_USE_X11
    GdkDisplay* display = gdk_surface_get_display(surface);
    if (GDK_IS_X11_DISPLAY(display)) {
        g_signal_connect_object(display, "xevent", G_CALLBACK(xevent_cb), widget, GConnectFlags{});
    }
#else
    static_cast<void>(widget);
#endif
}

void unrealize_cb(GtkWidget* widget, gpointer data) noexcept {
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (surface != nullptr) {
        g_signal_handlers_disconnect_by_data(gdk_surface_get_frame_clock(surface), data);
        g_signal_handlers_disconnect_by_data(surface, data);
    }
}

}  // namespace

void connect_window_events(PortState& native, GtkWindow* window, std::string label) {
    native.windows.add(label, window);
    watch_desktop_theme(native);
    auto* events = new WindowEvents(native, window, std::move(label));
    // Freed with the window; the display's handler is removed with it too.
    g_object_set_data_full(G_OBJECT(window), kEventsKey, events,
                           [](gpointer data) { delete static_cast<WindowEvents*>(data); });
    g_signal_connect(window, "close-request", G_CALLBACK(close_request_cb), events);
    g_signal_connect(window, "destroy", G_CALLBACK(destroy_cb), events);
    g_signal_connect(window, "notify::is-active", G_CALLBACK(active_cb), events);
    g_signal_connect(window, "notify::scale-factor", G_CALLBACK(scale_cb), events);
    g_signal_connect(window, "realize", G_CALLBACK(realize_cb), events);
    g_signal_connect(window, "unrealize", G_CALLBACK(unrealize_cb), events);
}

}  // namespace tallowick::shell::gtk
