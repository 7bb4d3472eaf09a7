#pragma once
// What the port reports about windows, web views and the screen, for the page
// environment's questions (see bridge::Host), in physical pixels from the top-left corner
// of the primary screen (screen_geometry.h).

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "port_state.h"

namespace tallowick::shell::cocoa {

[[nodiscard]] bridge::Monitors screen_monitors();
[[nodiscard]] std::expected<bridge::WindowFacts, std::string> window_facts(
    const PortState& native, std::string_view window_label);
[[nodiscard]] std::expected<bridge::Point, std::string> pointer_position();
[[nodiscard]] std::vector<bridge::Host::WebViewPlace> web_view_places(const PortState& native);
[[nodiscard]] std::expected<bridge::Rect, std::string> web_view_bounds(
    const PortState& native, std::string_view webview_label);

}  // namespace tallowick::shell::cocoa
