#pragma once
// Installing a menu bar as the application's menu, through the port's application object.

#include <expected>
#include <string>
#include <string_view>

#include "default_menu.h"
#include "menu_error.h"
#include "menu_model.h"
#include "menu_registry.h"

namespace tallowick::shell {

// What a port's application object does with an installed menu bar. Each call happens on
// the main thread and returns an error rather than throwing.
class AppMenuHost {
public:
    virtual ~AppMenuHost() = default;
    // Shows `bar` as the application's menu bar.
    [[nodiscard]] virtual std::expected<void, MenuError> set_main_menu(const MenuBar& bar) = 0;
    // Registers `submenu` (an entry of the bar just set) as the application's Window menu.
    [[nodiscard]] virtual std::expected<void, MenuError> set_windows_menu(
        const Submenu& submenu) = 0;
    // Registers `submenu` (an entry of the bar just set) as the application's Help menu.
    [[nodiscard]] virtual std::expected<void, MenuError> set_help_menu(const Submenu& submenu) = 0;
};

// Makes `bar` the main menu, then registers its entry `kWindowMenuId` as the Window menu
// and its entry `kHelpMenuId` as the Help menu. An identifier that no entry has, or whose
// entry is not a submenu, is skipped without an error. The first error from `host` ends
// the installation and is returned.
[[nodiscard]] std::expected<void, MenuError> install_app_menu(const MenuBar& bar,
                                                              AppMenuHost& host);

// Start-up's menu step: builds the standard menu bar, installs it through `host` (without
// holding the registry's lock) and then keeps it in `registry` as the application menu.
// Gives the bar's identifier, or the first error of building or installing; on an error
// the registry is left as it was.
[[nodiscard]] std::expected<std::string, MenuError> set_up_application_menu(
    const MenuProductInfo& product, std::string_view running_application_name, AppMenuHost& host,
    MenuRegistry& registry);

}  // namespace tallowick::shell
