#pragma once
// What the port reports about windows, web views and the screen, for the page
// environment's questions (see bridge::Host).

#include <functional>
#include <string_view>

#include "port_state.h"

namespace tallowick::shell::gtk {

[[nodiscard]] bridge::Monitors screen_monitors();
[[nodiscard]] std::expected<bridge::WindowFacts, std::string> window_facts(
    const Windows& windows, std::string_view window_label);
// Physical pixels per GTK application pixel for `widget`: its monitor's scale (on Wayland
// the output's true one, which GTK rounds up to a whole scale).
[[nodiscard]] double window_scale(GtkWidget* widget);
// The contents' size below the title bar and menu bar, in physical pixels (as
// window_facts's inner_size), without asking the X server anything.
[[nodiscard]] bridge::Size window_inner_size(GtkWindow* window);
[[nodiscard]] std::expected<bridge::Point, std::string> pointer_position();
void desktop_theme(PortState& native, std::function<void(bridge::Theme)> done);
[[nodiscard]] std::vector<bridge::Host::WebViewPlace> web_view_places(const WebViews& web_views,
                                                                      const Windows& windows);
[[nodiscard]] std::expected<bridge::Rect, std::string> web_view_bounds(
    const WebViews& web_views, std::string_view webview_label);

}  // namespace tallowick::shell::gtk
