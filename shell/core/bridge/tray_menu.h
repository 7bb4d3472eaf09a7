#pragma once
// A tray icon's menu as every port receives it: a tree of items named by the menu model's
// ids. The port writes it in its desktop's form (the GTK port: a D-Bus menu,
// shell/gtk/dbus_menu.h) and reports the user's choice by the item's id
// (StatusItemEvents::menu_item_activated, tray_icon.h); what choosing an item does is
// the core's.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu_action.h"

namespace tallowick::shell::bridge {

struct TrayMenuItem {
    enum class Kind : std::uint8_t { standard, separator };

    std::string id;  // unique in the menu, and the same for as long as the item lives
    Kind kind = Kind::standard;
    std::string label;  // the text shown, without mnemonic markers
    bool enabled = true;
    std::optional<bool> checked;  // set for a check item: whether it is checked
    // A standard command the item carries out. A port leaves out an item whose command
    // its platform does not have (and a separator that would then start or end a list or
    // follow another).
    std::optional<MenuAction> action;
    std::vector<TrayMenuItem> children;  // not empty: choosing the item opens this submenu

    friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

struct TrayMenu {
    std::vector<TrayMenuItem> items;  // the menu's entries; none when the icon has no menu

    // The item with this id at any depth, or nullptr.
    [[nodiscard]] const TrayMenuItem* find(std::string_view id) const;

    friend bool operator==(const TrayMenu&, const TrayMenu&) = default;
};

// `items` without those `left_out` names (at any depth), and without the separators that
// would then start or end a list or follow another. A port leaves out what its platform
// has no form for this way.
[[nodiscard]] std::vector<TrayMenuItem> tray_menu_items_without(
    std::vector<TrayMenuItem> items, const std::function<bool(const TrayMenuItem&)>& left_out);

}  // namespace tallowick::shell::bridge
