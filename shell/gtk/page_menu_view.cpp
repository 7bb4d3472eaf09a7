/*
 * Opens a page's menu as a pop-up in a window and takes it down again. popup_page_menu first
 * checks that the window and the menu can be shown, then installs the actions behind the items,
 * closes the pop-up before and opens the new one at a point in logical pixels. The open popover is
 * noted in the window's data under kPopupKey; close_open_popup clears that note and unparents at
 * once, while a popover that closes by itself is unparented later from an idle source.
 */
#include "page_menu_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "menu_actions.h"

namespace tallowick::shell::gtk {
namespace {

constexpr char kPopupKey[] = "tallowick-page-popup";  // on the window: the open pop-up

// Removed from its window once GTK has finished with the click that closed it: the
// chosen item's action runs after "closed".
gboolean unparent_popup_cb(gpointer popover) noexcept {
    // No parent means that close_open_popup took the popover down between its "closed" signal and
    // this call.
    if (gtk_widget_get_parent(GTK_WIDGET(popover)) != nullptr) {
        GtkWidget* window = gtk_widget_get_parent(GTK_WIDGET(popover));
        if (g_object_get_data(G_OBJECT(window), kPopupKey) == popover) {
            g_object_set_data(G_OBJECT(window), kPopupKey, nullptr);
        }
        gtk_widget_unparent(GTK_WIDGET(popover));
    }
    return G_SOURCE_REMOVE;
}

void popup_closed_cb(GtkPopover* popover, gpointer) noexcept {
    // The idle source holds a reference to the popover until it has run.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &unparent_popup_cb, g_object_ref(popover),
                    &g_object_unref);
}

void close_open_popup(GtkWindow* window) {
    auto* open = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), kPopupKey));
    if (open == nullptr) return;
    // The entry and the handler go before the popdown, because popdown emits "closed", which would
    // queue an idle removal for a popover that is unparented here anyway.
    g_object_set_data(G_OBJECT(window), kPopupKey, nullptr);
    g_signal_handlers_disconnect_by_func(open, reinterpret_cast<gpointer>(&popup_closed_cb),
                                         nullptr);
    gtk_popover_popdown(GTK_POPOVER(open));
    gtk_widget_unparent(open);
}

// The pointer in the window's coordinates (logical pixels), kept inside the window.
graphene_point_t pointer_in(GtkWindow* window) {
    const double width = gtk_widget_get_width(GTK_WIDGET(window));
    const double height = gtk_widget_get_height(GTK_WIDGET(window));
    // The window's middle stands in when there is no surface, seat or pointer, or when the pointer
    // is not over the surface.
    graphene_point_t point{static_cast<float>(width / 2), static_cast<float>(height / 2)};
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    double x = 0, y = 0;
    if (surface != nullptr && pointer != nullptr &&
        gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr)) {
        // Surface coordinates include the frame's shadow; the window's own start inside it.
        double shadow_x = 0, shadow_y = 0;
        gtk_native_get_surface_transform(GTK_NATIVE(window), &shadow_x, &shadow_y);
        // In a window 800 wide with a shadow of 20, a surface x of 815 gives 795, and 830 gives
        // 810, which is held to 800.
        point.x = static_cast<float>(std::clamp(x - shadow_x, 0.0, width));
        point.y = static_cast<float>(std::clamp(y - shadow_y, 0.0, height));
    }
    return point;
}

}  // namespace

// The result keeps a reference to `page_bridge` and must not outlive it. The environment is looked
// up at each choice, so a choice made while there is none is dropped.
CustomItemActivated page_menu_activation(PageBridge& page_bridge) {
    return [&page_bridge](std::uint64_t key) {
        if (page_bridge.environment) page_bridge.environment->menus().activate(key);
    };
}

std::expected<void, std::string> popup_page_menu(PortState& native, std::string_view window_label,
                                                 const MenuBar& menu,
                                                 std::optional<bridge::Point> position,
                                                 const MenuBar* application_menu) {
    GtkWindow* window = native.windows.find(window_label);
    if (window == nullptr) {
        return std::unexpected("there is no window \"" + std::string(window_label) + "\"");
    }
    if (!gtk_widget_get_mapped(GTK_WIDGET(window))) {
        return std::unexpected("the window \"" + std::string(window_label) + "\" is not shown");
    }
    GObjectPtr<GMenu> model = gmenu_from_items(menu);
    // Counts the entries of the GTK model, not those of `menu`, and refuses before an open pop-up
    // is closed.
    if (g_menu_model_get_n_items(G_MENU_MODEL(model.get())) == 0) {
        return std::unexpected(std::string("the menu has no items to show on this platform"));
    }
    // The pop-up's items need their actions, and its About items theirs, besides the bar's.
    install_custom_item_actions(native.loop.application, menu, page_menu_activation(native.bridge));
    AboutItems about = about_items(menu);
    if (application_menu != nullptr) about.merge(about_items(*application_menu));
    install_about_action(native.loop.application, std::move(about));

    close_open_popup(window);
    graphene_point_t at;
    if (position) {
        // Physical to logical pixels: an x of 301 at scale 2 is 150.5, which the rectangle below
        // floors to 150.
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
        at.x = static_cast<float>(static_cast<double>(position->x) / scale);
        at.y = static_cast<float>(static_cast<double>(position->y) / scale);
    } else {
        at = pointer_in(window);
    }
    GtkWidget* popover = gtk_popover_menu_new_from_model(G_MENU_MODEL(model.get()));
    // Takes over the popover's floating reference. GtkWindow does not manage such a child, so one
    // of the unparent calls above has to release it.
    gtk_widget_set_parent(popover, GTK_WIDGET(window));
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    gtk_widget_set_halign(popover, GTK_ALIGN_START);
    gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
    const GdkRectangle rect{static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)),
                            1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &rect);
    g_signal_connect(popover, "closed", G_CALLBACK(popup_closed_cb), nullptr);
    g_object_set_data(G_OBJECT(window), kPopupKey, popover);
    gtk_popover_popup(GTK_POPOVER(popover));
    return {};
}

}  // namespace tallowick::shell::gtk
