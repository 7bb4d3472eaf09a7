#pragma once
// The menu model as GTK shows it: a GMenuModel for the menu bar, the keyboard shortcuts of
// its items, and the application-side installer (AppMenuHost) that puts both in place.

#include <gtk/gtk.h>

#include <expected>
#include <utility>
#include <vector>

#include "app_menu_install.h"
#include "gobject_ptr.h"
#include "menu_actions.h"
#include "menu_error.h"
#include "menu_model.h"
#include "menu_shortcuts.h"

namespace tallowick::shell::gtk {

// `bar` as the Linux menu bar shows it (see linux_menu_bar). Each standard item activates
// its application action ("app.copy") and shows its key equivalent; each About item
// activates "app.about" with its own identifier; separators divide a submenu into
// sections; a disabled item has no action, so it shows greyed out. A single "_" in a
// label would mark a mnemonic, so each is doubled. Not shown: top-level entries that are
// not submenus (a menu bar holds only submenus), and submenus without items (such as the
// Help menu), which GTK would open as an empty box.
// A page's custom item activates "app.page-item" with its key, or, with a check mark,
// its own stateful "app.page-check-<key>"; its picture is the item's icon.
[[nodiscard]] GObjectPtr<GMenu> gmenu_from_model(const MenuBar& bar);

// The entries of `menu` as the items of one menu (a pop-up menu), shown as in a submenu.
[[nodiscard]] GObjectPtr<GMenu> gmenu_from_items(const MenuBar& menu);

// The keyboard shortcuts of the items `gmenu_from_model(bar)` shows, as GTK accelerators.
[[nodiscard]] std::vector<MenuShortcut> menu_shortcuts(const MenuBar& bar);

// What the About items of `bar` (at any depth) carry, for install_about_action.
[[nodiscard]] AboutItems about_items(const MenuBar& bar);

// Installs menu bars into a GtkApplication: its actions, the About items' information,
// the keyboard shortcuts and the menu bar that every application window shows.
class GtkAppMenuHost final : public AppMenuHost {
public:
    // `custom_item_activated` hears of the custom items chosen in bars this host installs.
    explicit GtkAppMenuHost(GtkApplication* application,
                            CustomItemActivated custom_item_activated = {})
        : application_(application), custom_item_activated_(std::move(custom_item_activated)) {}

    [[nodiscard]] std::expected<void, MenuError> set_main_menu(const MenuBar& bar) override;
    // GTK has no Window or Help menu of its own to register: these submenus are shown as
    // part of the bar, and nothing more is needed.
    [[nodiscard]] std::expected<void, MenuError> set_windows_menu(const Submenu& submenu) override;
    [[nodiscard]] std::expected<void, MenuError> set_help_menu(const Submenu& submenu) override;

private:
    GtkApplication* application_;
    CustomItemActivated custom_item_activated_;
};

}  // namespace tallowick::shell::gtk
