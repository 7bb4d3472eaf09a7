// Windows, web views and monitors as GDK reports them, in physical pixels (GDK's
// application pixels times the monitor's scale: GDK's, or on Wayland the output's true
// scale where GDK rounds a fractional one up, wayland_outputs.h).
//
// GTK 4 tells no application where its windows are; on X11 the position is the window's
// X position on the root window (XTranslateCoordinates), on Wayland no application can
// know it and the position questions answer with an error saying so. The primary monitor
// is the one X11 (RandR) marks primary; elsewhere the first monitor GDK lists.

#include "window_queries.h"

#include <cmath>
#include <memory>

#include "desktop_theme.h"
#include "fatal.h"
#include "gobject_ptr.h"
#include "wayland_outputs.h"
#include "x11.h"

namespace tallowick::shell::gtk {
namespace {

constexpr std::string_view kNoPositionOnWayland =
    "the window's position is not available: this display (Wayland) does not tell "
    "applications where their windows are";

std::int64_t physical(double logical, double scale) {
    return static_cast<std::int64_t>(std::lround(logical * scale));
}

bridge::Rect physical_rect(const GdkRectangle& area, double scale) {
    return {{physical(area.x, scale), physical(area.y, scale)},
            {physical(area.width, scale), physical(area.height, scale)}};
}

#if TALLOWICK_USE_X11
bool is_x11(GdkDisplay* display) { return display != nullptr && GDK_IS_X11_DISPLAY(display); }
#endif

std::string monitor_name(GdkMonitor* monitor) {
    for (const char* name : {gdk_monitor_get_connector(monitor), gdk_monitor_get_model(monitor)}) {
        if (name != nullptr) return name;
    }
    return "";
}

// The monitors GDK lists, in its order.
std::vector<GObjectPtr<GdkMonitor>> gdk_monitors(GdkDisplay* display) {
    std::vector<GObjectPtr<GdkMonitor>> monitors;
    if (display == nullptr) return monitors;
    GListModel* list = gdk_display_get_monitors(display);
    for (guint index = 0; index < g_list_model_get_n_items(list); ++index) {
        monitors.emplace_back(static_cast<GdkMonitor*>(g_list_model_get_item(list, index)));
    }
    return monitors;
}

// The X window's top-left corner on the root window, in X (physical) pixels.
std::expected<bridge::Point, std::string> surface_origin(GdkSurface* surface) {
#if TALLOWICK_USE_X11
    GdkDisplay* display = gdk_surface_get_display(surface);
    if (!is_x11(display)) return std::unexpected(std::string(kNoPositionOnWayland));
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(xdisplay, gdk_x11_surface_get_xid(surface),
                               gdk_x11_display_get_xrootwindow(display), 0, 0, &x, &y, &child)) {
        return std::unexpected("the window's position is not available: it is on another screen");
    }
    return bridge::Point{x, y};
#else
    static_cast<void>(surface);
    return std::unexpected(std::string(kNoPositionOnWayland));
#endif
}

#if TALLOWICK_USE_X11
// Whether the window manager keeps the window above others (_NET_WM_STATE_ABOVE), which
// GTK does not report on X11.
bool x11_above(GdkSurface* surface) {
    GdkDisplay* display = gdk_surface_get_display(surface);
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(xdisplay, gdk_x11_surface_get_xid(surface),
                           gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE"), 0, 1024,
                           False, XA_ATOM, &type, &format, &count, &after, &data);
    bool above = false;
    if (status == Success && type == XA_ATOM && format == 32 && data != nullptr) {
        const Atom wanted = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_ABOVE");
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long index = 0; index < count; ++index)
            above = above || atoms[index] == wanted;
    }
    if (data != nullptr) XFree(data);
    return above;
}
#endif

bridge::Point offset(const bridge::Point& point, double dx, double dy, double scale) {
    return {point.x + physical(dx, scale), point.y + physical(dy, scale)};
}

// The contents: the window's child, below the title bar and the menu bar, in GTK's
// application pixels from the window's top-left corner.
graphene_rect_t inner_bounds(GtkWindow* window) {
    GtkWidget* widget = GTK_WIDGET(window);
    graphene_rect_t inner{};
    GtkWidget* child = gtk_window_get_child(window);
    if (child == nullptr || !gtk_widget_compute_bounds(child, widget, &inner)) {
        graphene_rect_init(&inner, 0, 0, static_cast<float>(gtk_widget_get_width(widget)),
                           static_cast<float>(gtk_widget_get_height(widget)));
    }
    return inner;
}

}  // namespace

double window_scale(GtkWidget* widget) {
    GtkNative* native = gtk_widget_get_native(widget);
    GdkSurface* surface = native != nullptr ? gtk_native_get_surface(native) : nullptr;
    GdkMonitor* monitor = surface != nullptr ? gdk_display_get_monitor_at_surface(
                                                   gdk_surface_get_display(surface), surface)
                                             : nullptr;
    const int whole = gtk_widget_get_scale_factor(widget);
    // GDK's scale is the monitor's, rounded up: the monitor's own is the true one.
    if (monitor == nullptr || gdk_monitor_get_scale_factor(monitor) != whole) return whole;
    return monitor_scale(monitor);
}

bridge::Size window_inner_size(GtkWindow* window) {
    const double scale = window_scale(GTK_WIDGET(window));
    const graphene_rect_t inner = inner_bounds(window);
    return {physical(inner.size.width, scale), physical(inner.size.height, scale)};
}

bridge::Monitors screen_monitors() {
    bridge::Monitors result;
    GdkDisplay* display = gdk_display_get_default();
    const auto monitors = gdk_monitors(display);
#if TALLOWICK_USE_X11
    GdkMonitor* primary = is_x11(display) ? gdk_x11_display_get_primary_monitor(display) : nullptr;
#else
    const GdkMonitor* primary = nullptr;
#endif
    for (const auto& monitor : monitors) {
        const double scale = monitor_scale(monitor.get());
        GdkRectangle geometry{};
        gdk_monitor_get_geometry(monitor.get(), &geometry);
        GdkRectangle work_area = geometry;
#if TALLOWICK_USE_X11
        if (is_x11(display)) gdk_x11_monitor_get_workarea(monitor.get(), &work_area);
#endif
        if (monitor.get() == primary) result.primary = result.list.size();
        result.list.push_back({monitor_name(monitor.get()), physical_rect(geometry, scale),
                               physical_rect(work_area, scale), scale});
    }
    if (!result.primary && !result.list.empty()) result.primary = 0;
    return result;
}

std::expected<bridge::WindowFacts, std::string> window_facts(const Windows& windows,
                                                             std::string_view window_label) {
    GtkWindow* window = windows.find(window_label);
    if (window == nullptr) {
        return std::unexpected("there is no window \"" + std::string(window_label) + "\"");
    }
    GtkWidget* widget = GTK_WIDGET(window);
    const double scale = window_scale(widget);
    bridge::WindowFacts facts;
    const char* title = gtk_window_get_title(window);
    facts.title = title != nullptr ? title : "";
    facts.scale_factor = scale;
    facts.outer_size = {physical(gtk_widget_get_width(widget), scale),
                        physical(gtk_widget_get_height(widget), scale)};

    const graphene_rect_t inner = inner_bounds(window);
    facts.inner_size = window_inner_size(window);

    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    if (surface == nullptr) {
        facts.outer_position = facts.inner_position =
            std::unexpected("the window's position is not available: it is not shown");
    } else {
        double shadow_x = 0;
        double shadow_y = 0;
        gtk_native_get_surface_transform(GTK_NATIVE(window), &shadow_x, &shadow_y);
        auto origin = surface_origin(surface);
        if (origin) {
            facts.outer_position = offset(*origin, shadow_x, shadow_y, scale);
            facts.inner_position =
                offset(*facts.outer_position, inner.origin.x, inner.origin.y, scale);
        } else {
            facts.outer_position = facts.inner_position = std::unexpected(origin.error());
        }
        GdkDisplay* display = gdk_surface_get_display(surface);
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface)) {
            const auto monitors = gdk_monitors(display);
            for (std::size_t index = 0; index < monitors.size(); ++index) {
                if (monitors[index].get() == monitor) facts.monitor = index;
            }
        }
        if (GDK_IS_TOPLEVEL(surface)) {
            const GdkToplevelState state = gdk_toplevel_get_state(GDK_TOPLEVEL(surface));
            facts.minimized = (state & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
            facts.always_on_top = (state & GDK_TOPLEVEL_STATE_ABOVE) != 0;
#if TALLOWICK_USE_X11
            facts.always_on_top = facts.always_on_top || (is_x11(display) && x11_above(surface));
#endif
        }
    }
    facts.closable = gtk_window_get_deletable(window);
    facts.decorated = gtk_window_get_decorated(window);
    facts.enabled = gtk_widget_get_sensitive(widget);
    facts.focused = gtk_window_is_active(window);
    facts.fullscreen = gtk_window_is_fullscreen(window);
    facts.maximized = gtk_window_is_maximized(window);
    facts.resizable = gtk_window_get_resizable(window);
    // GTK has no separate switch: a window that can be resized can be maximised, and
    // minimising is always left to the window manager.
    facts.maximizable = facts.resizable;
    facts.minimizable = true;
    facts.visible = gtk_widget_get_visible(widget);
    return facts;
}

std::expected<bridge::Point, std::string> pointer_position() {
    constexpr std::string_view kNoPointerOnWayland =
        "the cursor position is not available: this display (Wayland) does not tell "
        "applications where the pointer is outside their windows";
#if TALLOWICK_USE_X11
    GdkDisplay* display = gdk_display_get_default();
    if (!is_x11(display)) return std::unexpected(std::string(kNoPointerOnWayland));
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    Window root = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(xdisplay, gdk_x11_display_get_xrootwindow(display), &root, &child, &root_x,
                       &root_y, &window_x, &window_y, &mask)) {
        return std::unexpected(
            "the cursor position is not available: the pointer is on another screen");
    }
    return bridge::Point{root_x, root_y};
#else
    return std::unexpected(std::string(kNoPointerOnWayland));
#endif
}

void desktop_theme(PortState& native, std::function<void(bridge::Theme)> done) {
    query_desktop_theme(native, std::move(done));
}

std::vector<bridge::Host::WebViewPlace> web_view_places(const WebViews& web_views,
                                                        const Windows& windows) {
    std::vector<bridge::Host::WebViewPlace> places;
    for (const auto& [label, web_view] : web_views.all()) {
        std::string window_label;
        GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(web_view));
        for (const auto& [name, window] : windows.all()) {
            if (GTK_ROOT(window) == root) window_label = name;
        }
        places.push_back({label, window_label});
    }
    return places;
}

std::expected<bridge::Rect, std::string> web_view_bounds(const WebViews& web_views,
                                                         std::string_view webview_label) {
    WebKitWebView* found = web_views.find(webview_label);
    if (found == nullptr) {
        return std::unexpected("there is no web view \"" + std::string(webview_label) + "\"");
    }
    GtkWidget* web_view = GTK_WIDGET(found);
    GtkRoot* root = gtk_widget_get_root(web_view);
    graphene_rect_t bounds{};
    if (root == nullptr || !gtk_widget_compute_bounds(web_view, GTK_WIDGET(root), &bounds)) {
        return std::unexpected("the web view \"" + std::string(webview_label) + "\" is not shown");
    }
    const double scale = window_scale(web_view);
    return bridge::Rect{{physical(bounds.origin.x, scale), physical(bounds.origin.y, scale)},
                        {physical(bounds.size.width, scale), physical(bounds.size.height, scale)}};
}

}  // namespace tallowick::shell::gtk
