#pragma once
// Menus that pages build, as GTK shows them: as the application's menu bar (in place of
// the standard one) and as pop-up menus (GtkPopoverMenu) in a window.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "menu_model.h"
#include "native_app.h"

namespace tallowick::shell::gtk {

// Shows `bar` as the menu bar of every application window, with its commands, keyboard
// shortcuts and About items, and keeps it in the registry as the application menu. The
// custom items chosen are reported to the page environment's menus.
[[nodiscard]] std::expected<void, std::string> show_page_menu_bar(port::NativeApp& native,
                                                                  const MenuBar& bar);

// Opens `menu`'s entries as a pop-up menu in the window `window_label`, pointing at
// `position` (physical pixels from the window's top-left corner), or at the pointer (inside
// the window) when there is none. A pop-up menu the shell opened before in that window
// closes first.
[[nodiscard]] std::expected<void, std::string> popup_page_menu(
    port::NativeApp& native, std::string_view window_label, const MenuBar& menu,
    std::optional<bridge::Point> position);

}  // namespace tallowick::shell::gtk
