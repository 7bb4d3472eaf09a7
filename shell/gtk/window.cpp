// Windows: a GtkApplicationWindow with a header-bar title bar, the menu bar, and the web
// view filling the content area.
#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "app.h"
#include "fatal.h"
#include "gobject_ptr.h"
#include "gtk_port.h"
#include "web_view.h"
#include "web_view_settings.h"
#include "website_data.h"
#include "window_events.h"

namespace tallowick::shell::gtk {
namespace {

// The separator below the title bar is drawn as the header bar's border and shadow; a
// transparent title bar shows the window background instead of its own.
constexpr char kTitleBarCss[] =
    "headerbar.no-separator { box-shadow: none; border: none; }\n"
    "headerbar.transparent { background: transparent; }\n";

}  // namespace

void Windows::install_title_bar_styles() {
    if (title_bar_styles_installed_) return;
    GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), kTitleBarCss, -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                               GTK_STYLE_PROVIDER(provider.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    title_bar_styles_installed_ = true;
}

namespace {

[[nodiscard]] GtkWidget* create_title_bar(const TitleBarStyle& style) {
    GtkWidget* header_bar = gtk_header_bar_new();
    gtk_widget_add_css_class(header_bar, "no-separator");
    if (style.transparent) gtk_widget_add_css_class(header_bar, "transparent");
    // An empty title widget hides the title text; the window keeps its title.
    if (style.title_hidden) {
        gtk_header_bar_set_title_widget(GTK_HEADER_BAR(header_bar),
                                        gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
    }
    return header_bar;
}

// Puts the title bar into `window` and returns the widget that becomes its child: the
// content itself, or, when the content extends under the title bar, an overlay with the
// title bar floating on top of it.
[[nodiscard]] GtkWidget* attach_title_bar(GtkWindow* window, GtkWidget* title_bar,
                                          GtkWidget* content, const TitleBarStyle& style) {
    if (!style.full_size_content) {
        gtk_window_set_titlebar(window, title_bar);
        return content;
    }
    // A hidden title bar widget keeps the window's decorations client-side.
    GtkWidget* placeholder = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_visible(placeholder, FALSE);
    gtk_window_set_titlebar(window, placeholder);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), content);
    gtk_widget_set_valign(title_bar, GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), title_bar);
    return overlay;
}

// The window is first sized around its content's size request, which is then released
// so that the user can make the window smaller again. It is released once the window's
// surface has its first size ("layout"): on Wayland that size is settled at the
// compositor's first configure, after the window is mapped, and a request released on
// "map" would already be gone by then.
void release_size_request_cb(GdkSurface* surface, int, int, gpointer content) noexcept {
    g_signal_handlers_disconnect_by_func(
        surface, reinterpret_cast<gpointer>(&release_size_request_cb), content);
    gtk_widget_set_size_request(GTK_WIDGET(content), -1, -1);
}

void release_size_request_after_layout_cb(GtkWidget* window, gpointer content) noexcept {
    g_signal_handlers_disconnect_by_func(
        window, reinterpret_cast<gpointer>(&release_size_request_after_layout_cb), content);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    g_signal_connect_object(surface, "layout", G_CALLBACK(release_size_request_cb), content,
                            G_CONNECT_AFTER);
}

bool is_open(GtkWindow* window) {
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(windows); ++i) {
        GObjectPtr<GObject> open(static_cast<GObject*>(g_list_model_get_item(windows, i)));
        if (open.get() == G_OBJECT(window)) return true;
    }
    return false;
}

gboolean present_cb(gpointer window) noexcept {
    if (is_open(GTK_WINDOW(window))) gtk_window_present(GTK_WINDOW(window));
    return G_SOURCE_REMOVE;
}

// Shows the window once the event loop has run again. Showing a window draws it at once,
// which holds the main thread for a while (hundreds of milliseconds on a first start);
// letting the loop run first hands the engine what the first load started (its web
// process's launch) before that.
void present_when_idle(GtkWindow* window) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &present_cb, g_object_ref(window), g_object_unref);
}

struct WindowRecord {
    App* app;
    std::string label;
};

void window_destroyed_cb(GtkWidget*, gpointer data) noexcept {
    auto& record = *static_cast<WindowRecord*>(data);
    guard_system_callback("destroy", [&] { record.app->remove_window_label(record.label); });
}

}  // namespace

std::expected<void, ShellError> GtkPort::create_window(App& app, WindowOptions&& options) {
    PortState& native = state_;
    // The website data store first: without private storage for it there is no window.
    auto session = application_network_session(native.web_views, app.config());
    if (!session) return std::unexpected(std::move(session.error()));
    native.windows.install_title_bar_styles();

    GtkWidget* window_widget = gtk_application_window_new(native.loop.application);
    auto* window = GTK_WINDOW(window_widget);
    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_resizable(window, options.resizable);
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
    refuse_toolkit_inspector(window);

    GtkWidget* web_view = create_web_view(native, app.config(), *session, options);
    GtkWidget* content =
        attach_title_bar(window, create_title_bar(options.title_bar), web_view, options.title_bar);
    gtk_window_set_child(window, content);

    gtk_widget_set_size_request(content, static_cast<int>(options.inner_size.width),
                                static_cast<int>(options.inner_size.height));
    g_signal_connect_after(window, "realize", G_CALLBACK(release_size_request_after_layout_cb),
                           content);

    connect_window_events(native, window, options.label);
    connect_with_owned_data(window, "destroy", &window_destroyed_cb,
                            std::make_unique<WindowRecord>(&app, options.label));

    // Keyboard input goes to the page from the start.
    if (options.focused) gtk_window_set_focus(window, web_view);
    if (options.visible) present_when_idle(window);
    return {};
}

}  // namespace tallowick::shell::gtk
