#pragma once
// The menu model as AppKit shows it: NSMenu and NSMenuItem objects made from the item plan
// (menu_plan.h), and the application-side installer (AppMenuHost) that puts a menu bar in
// place as the main menu with its Services, Window and Help menus.

#import <AppKit/AppKit.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "app_menu_install.h"
#include "menu_error.h"
#include "menu_model.h"

namespace tallowick::shell::cocoa {

// Told the key of the custom item the user chose.
using CustomItemActivated = std::function<void(std::uint64_t key)>;

// The submenus made along the way, by their model identifiers.
using SubmenusById = std::map<std::string, NSMenu*, std::less<>>;

// `bar`'s entries as the items of one menu: the main menu for a bar, or a pop-up menu's.
// Command items send their action message to the first responder; About items open the
// standard About panel; custom items report their key to `activated`. A Services item's
// empty submenu is handed to the application as its Services menu.
[[nodiscard]] NSMenu* nsmenu_from_model(const MenuBar& bar, CustomItemActivated activated,
                                        SubmenusById* submenus = nullptr);

class CocoaAppMenuHost final : public AppMenuHost {
public:
    explicit CocoaAppMenuHost(NSApplication* application,
                              CustomItemActivated custom_item_activated = {})
        : application_(application), custom_item_activated_(std::move(custom_item_activated)) {}

    [[nodiscard]] std::expected<void, MenuError> set_main_menu(const MenuBar& bar) override;
    [[nodiscard]] std::expected<void, MenuError> set_windows_menu(const Submenu& submenu) override;
    [[nodiscard]] std::expected<void, MenuError> set_help_menu(const Submenu& submenu) override;

private:
    [[nodiscard]] std::expected<NSMenu*, MenuError> submenu_of(const Submenu& submenu) const;

    NSApplication* application_;
    CustomItemActivated custom_item_activated_;
    SubmenusById submenus_;  // of the main menu set last
};

}  // namespace tallowick::shell::cocoa
