#pragma once
// The menu model as AppKit shows it, item by item: what nsmenu_from_model.mm makes into
// NSMenu and NSMenuItem objects. macOS is the model's own form, so nothing is left out or
// renamed; this says only which AppKit item each entry becomes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "about_info.h"
#include "accelerator.h"
#include "menu_model.h"

namespace tallowick::shell::cocoa {

// What the application does with a submenu besides showing it.
enum class MenuRole : std::uint8_t {
    none,
    services,  // handed to the application as its Services menu (setServicesMenu:)
    window,    // registered as the Window menu (setWindowsMenu:)
    help,      // registered as the Help menu (setHelpMenu:)
};

struct MenuItemPlan {
    enum class Kind : std::uint8_t {
        command,    // sends `action` to the first responder (no target)
        separator,  // NSMenuItem separatorItem
        about,      // its own target; opens the standard About panel with `about`
        custom,     // a page's item: reports `custom_key` when chosen
        submenu,    // an item whose submenu holds `items` (Services: always empty)
    };

    Kind kind = Kind::command;
    std::string id{};
    std::string title{};   // the item's title, or the submenu's title
    std::string action{};  // the AppKit action message, e.g. "copy:"; "" when there is none
    CocoaKeyEquivalent key_equivalent{};
    bool enabled = true;
    std::optional<bool> checked{};  // a check item's state (NSControlStateValueOn or Off)
    std::uint64_t custom_key = 0;
    std::optional<MenuIcon> icon{};
    std::optional<AboutInfo> about{};
    // Submenus only.
    MenuRole role = MenuRole::none;
    bool autoenables_items = false;
    std::vector<MenuItemPlan> items{};

    friend bool operator==(const MenuItemPlan&, const MenuItemPlan&) = default;
};

// The entries of `bar`, left to right (the main menu's items), each as AppKit shows it.
[[nodiscard]] std::vector<MenuItemPlan> menu_bar_plan(const MenuBar& bar);

// One item of the model as AppKit shows it.
[[nodiscard]] MenuItemPlan menu_item_plan(const MenuItem& item);

}  // namespace tallowick::shell::cocoa
