#pragma once
// Menus that pages build, as GTK shows them: pop-up menus (GtkPopoverMenu) in a window,
// and what reports the custom items chosen in them and in a page's menu bar.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "gmenu_from_model.h"
#include "menu_model.h"
#include "port_state.h"

namespace tallowick::shell::gtk {

// Reports a custom item chosen in a page's menu to the page environment's menus.
[[nodiscard]] CustomItemActivated page_menu_activation(PageBridge& page_bridge);

// Opens `menu`'s entries as a pop-up menu in the window `window_label`, pointing at
// `position` (physical pixels from the window's top-left corner), or at the pointer (inside
// the window) when there is none. The About items of `menu` and of `application_menu` (the
// menu bar shown now, if any) work from it. A pop-up menu the shell opened before in that
// window closes first.
[[nodiscard]] std::expected<void, std::string> popup_page_menu(
    PortState& native, std::string_view window_label, const MenuBar& menu,
    std::optional<bridge::Point> position, const MenuBar* application_menu);

}  // namespace tallowick::shell::gtk
