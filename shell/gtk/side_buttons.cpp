/*
 * Turns presses and releases of the mouse's side buttons over the web view into a script run in
 * the page. A click gesture in the capture phase listens for every button; pressed_cb claims the
 * side buttons and denies the rest. Both callbacks lead to dispatch, which gathers position,
 * modifiers and held buttons into a SideButtonEvent and evaluates the script the core makes from
 * it. Which side buttons are down is remembered between events in a SideButtonState that belongs
 * to the gesture.
 */
#include "side_buttons.h"

#include <optional>
#include <string>

#include "fatal.h"
#include "side_button_script.h"
#include "x11.h"

namespace tallowick::shell::gtk {
namespace {

// GDK's modifier mask has no bits for buttons 8 and 9, so whether they are down has to be
// remembered here.
struct SideButtonState {
    bool back_held = false;
    bool forward_held = false;
};

// The web view's top-left corner within its window's surface.
engine::Point view_in_surface(GtkWidget* view) {
    GtkNative* native = gtk_widget_get_native(view);
    if (native == nullptr) return {};
    graphene_point_t in_native{};
    const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
    if (!gtk_widget_compute_point(view, GTK_WIDGET(native), &origin, &in_native)) return {};
    double surface_x = 0;
    double surface_y = 0;
    gtk_native_get_surface_transform(native, &surface_x, &surface_y);
    // The transform adds the frame's shadow: a view at (0, 46) in a window whose content starts at
    // (26, 23) in the surface gives (26, 69).
    return {in_native.x + surface_x, in_native.y + surface_y};
}

// The window surface's top-left corner on the screen, where the platform tells it (X11
// does; Wayland never tells a window where it is).
std::optional<engine::Point> surface_on_screen(GtkWidget* view) {
#if TALLOWICK_USE_X11
    GtkNative* native = gtk_widget_get_native(view);
    GdkSurface* surface = native != nullptr ? gtk_native_get_surface(native) : nullptr;
    if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return std::nullopt;
    Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translates the surface's own (0, 0) into the root window's coordinates; Xlib returns False
    // when the two windows are on different screens.
    if (!XTranslateCoordinates(display, gdk_x11_surface_get_xid(surface),
                               DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    return engine::Point{static_cast<double>(x), static_cast<double>(y)};
#else
    static_cast<void>(view);
    return std::nullopt;
#endif
}

void dispatch(GtkGestureClick* gesture, engine::ButtonPhase phase, int n_press, double x, double y,
              SideButtonState& state) {
    auto* controller = GTK_EVENT_CONTROLLER(gesture);
    GtkWidget* view = gtk_event_controller_get_widget(controller);
    const auto button =
        side_button_for(gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture)));
    // released_cb does not check the button itself, so a release of another button ends here.
    if (!button) return;
    const GdkModifierType mods = gtk_event_controller_get_current_event_state(controller);

    engine::SideButtonEvent event;
    event.button = *button;
    event.phase = phase;
    event.click_count = n_press;
    event.position = {x, y};
    event.view_in_window = view_in_surface(view);
    if (const auto screen = surface_on_screen(view)) {
        event.view_on_screen =
            engine::Point{screen->x + event.view_in_window.x, screen->y + event.view_in_window.y};
    }
    // GDK numbers the middle button 2 and the right one 3, hence mask 3 for secondary and mask 2
    // for auxiliary.
    event.held = {.primary = (mods & GDK_BUTTON1_MASK) != 0,
                  .secondary = (mods & GDK_BUTTON3_MASK) != 0,
                  .auxiliary = (mods & GDK_BUTTON2_MASK) != 0,
                  .back = state.back_held,
                  .forward = state.forward_held};
    event.modifiers = {.ctrl = (mods & GDK_CONTROL_MASK) != 0,
                       .shift = (mods & GDK_SHIFT_MASK) != 0,
                       .alt = (mods & GDK_ALT_MASK) != 0,
                       .meta = (mods & (GDK_META_MASK | GDK_SUPER_MASK)) != 0};

    // Updated after `event.held` was filled, so the event carries the state from before this
    // change: a first press of back goes out with back = false, and its release with back = true.
    // The script has to allow for that.
    const bool held = phase == engine::ButtonPhase::press;
    (*button == engine::SideButton::back ? state.back_held : state.forward_held) = held;

    const std::string script = engine::side_button_script(event);
    // The length is passed, so the script is not measured by its terminating null. The null world
    // name stands for the page's own script world, and without a callback the result and any
    // script error are dropped.
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// Buttons 8 and 9 are claimed, so the engine never sees them; every other button is
// denied here and reaches the page as usual.
void pressed_cb(GtkGestureClick* gesture, int n_press, double x, double y, gpointer data) noexcept {
    guard_system_callback("pressed", [&] {
        const guint number = gtk_gesture_single_get_current_button(GTK_GESTURE_SINGLE(gesture));
        if (!side_button_for(number)) {
            gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_DENIED);
            return;
        }
        gtk_gesture_set_state(GTK_GESTURE(gesture), GTK_EVENT_SEQUENCE_CLAIMED);
        dispatch(gesture, engine::ButtonPhase::press, n_press, x, y,
                 *static_cast<SideButtonState*>(data));
    });
}

void released_cb(GtkGestureClick* gesture, int n_press, double x, double y,
                 gpointer data) noexcept {
    guard_system_callback("released", [&] {
        dispatch(gesture, engine::ButtonPhase::release, n_press, x, y,
                 *static_cast<SideButtonState*>(data));
    });
}

}  // namespace

void connect_side_buttons(WebKitWebView* web_view) {
    GtkGesture* click = gtk_gesture_click_new();
    // 0 listens for any button: a gesture can be set to one button number, and two are wanted
    // here.
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
    auto* state = new SideButtonState;
    // The gesture owns the state, so it lasts as long as the handlers below can be called with it.
    g_object_set_data_full(G_OBJECT(click), "tallowick-side-buttons", state,
                           [](gpointer data) { delete static_cast<SideButtonState*>(data); });
    g_signal_connect(click, "pressed", G_CALLBACK(pressed_cb), state);
    g_signal_connect(click, "released", G_CALLBACK(released_cb), state);
    gtk_widget_add_controller(GTK_WIDGET(web_view), GTK_EVENT_CONTROLLER(click));
}

std::optional<engine::SideButton> side_button_for(unsigned gdk_button) {
    switch (gdk_button) {
        case 8:
            return engine::SideButton::back;
        case 9:
            return engine::SideButton::forward;
        default:
            return std::nullopt;
    }
}

}  // namespace tallowick::shell::gtk
