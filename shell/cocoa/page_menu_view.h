#pragma once
// Menus that pages build, as the port shows them outside the menu bar: pop-up menus, and
// what choosing a custom item in any menu tells the page environment.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "menu_model.h"
#include "nsmenu_from_model.h"
#include "platform_host.h"
#include "port_state.h"

namespace tallowick::shell::cocoa {

// Reports a chosen custom item to the page environment's menus.
[[nodiscard]] CustomItemActivated page_menu_activation(PortState& native);

// Opens `menu` in the window `window_label` at `position` (physical pixels from the
// window's top-left corner), or at the pointer. AppKit's own About items are in every
// menu made from the model, so `application_menu` needs nothing more here.
[[nodiscard]] std::expected<void, std::string> popup_page_menu(
    PortState& native, std::string_view window_label, const MenuBar& menu,
    std::optional<bridge::Point> position);

}  // namespace tallowick::shell::cocoa
