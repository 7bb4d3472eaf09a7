#pragma once
// The menu's keyboard shortcuts, on every window of the process (the About dialog
// included). They take a key press after the focused widget has seen it: the web view
// hands on only the key presses its page did not consume (and WebKit's own editing keys
// did not handle), so the page sees every key first and the keys it leaves alone reach
// the menu. Application accelerators would run before the page and hide those keys
// from it.

#include <gtk/gtk.h>

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "menu_error.h"

namespace tallowick::shell::gtk {

struct MenuShortcut {
    std::string accelerator;              // as gtk_accelerator_parse reads it, e.g. "<Primary>q"
    std::string action;                   // the application action it activates, e.g. "quit"
    std::optional<std::string> target{};  // the action's text parameter, if it takes one
    friend bool operator==(const MenuShortcut&, const MenuShortcut&) = default;
};

// Makes `shortcuts` the menu's shortcuts in every window, open now or later, in place of
// the previous ones. A shortcut whose action the application lacks or has disabled lets
// the key go on. Fails, changing nothing, when an accelerator does not parse.
[[nodiscard]] std::expected<void, MenuError> set_menu_shortcuts(
    GtkApplication* application, const std::vector<MenuShortcut>& shortcuts);

}  // namespace tallowick::shell::gtk
