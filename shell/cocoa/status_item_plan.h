#pragma once
// A tray item as macOS shows it: an NSStatusItem whose button shows the picture (or the
// title where there is none) and the tooltip, with the item's menu (tray_menu.h) as
// NSMenuItems. macOS has every standard command, so no item is left out; a chosen item
// reports its model id.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tray_icon.h"

namespace tallowick::shell::cocoa {

struct StatusMenuItemPlan {
    enum class Kind : std::uint8_t { item, separator };
    Kind kind = Kind::item;
    std::string id{};  // reported as StatusItemEvents::menu_item_activated(id)
    std::string title{};
    bool enabled = true;
    std::optional<bool> checked{};            // check items: the state shown
    std::vector<StatusMenuItemPlan> items{};  // a submenu's items
    friend bool operator==(const StatusMenuItemPlan&, const StatusMenuItemPlan&) = default;
};

struct StatusItemPlan {
    std::string tooltip{};  // the button's toolTip; "" for none
    // The button's title: shown only when there is no picture, so that the item is never
    // an empty space in the menu bar (macOS has no theme icons for icon_name).
    std::string title{};
    bool has_image = false;
    bool visible = true;  // NSStatusItem.visible: a passive item is kept out of sight
    // A click opens the menu (NSStatusItem.menu is set) instead of being reported.
    bool click_opens_menu = false;
    // A right click opens the menu; otherwise it is reported as a context click.
    bool context_click_opens_menu = false;
    std::vector<StatusMenuItemPlan> menu{};
    friend bool operator==(const StatusItemPlan&, const StatusItemPlan&) = default;
};

[[nodiscard]] StatusItemPlan status_item_plan(const bridge::TrayItemProperties& properties,
                                              const bridge::TrayMenu& menu);

// The click a mouse button's press on the status item is (NSEvent buttonNumber: 0 left,
// 1 right, 2 middle); other buttons are none.
[[nodiscard]] std::optional<bridge::TrayClick> tray_click_for_button(std::int64_t button_number);

}  // namespace tallowick::shell::cocoa
