#pragma once
// Status-bar items (tray icons) that pages create: what an item shows (its picture,
// tooltip, title and menu), what the platform port provides to show one, and what the port
// reports back (clicks, scrolls, menu choices). The port translates it into its desktop's
// form (the GTK port: a StatusNotifierItem with a D-Bus menu, shell/gtk/status_item.cpp)
// and reads the item's properties and menu from here whenever the desktop asks.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"
#include "tray_menu.h"

namespace tallowick::shell::bridge {

// A tray icon's picture is at most this many pixels a side: it travels whole in every
// answer to the desktop, which draws it a few dozen pixels high anyway.
inline constexpr std::uint32_t kMaxTrayIconSide = 1024;

// The picture for a tray icon (RGBA, as the page's image); an image over kMaxTrayIconSide a
// side, or whose pixels do not match its size, is an error.
[[nodiscard]] std::expected<Image, std::string> tray_icon_image(const Image& image);

enum class TrayStatus : std::uint8_t { active, passive };  // shown, or kept out of sight

// What the item shows.
struct TrayItemProperties {
    std::string id;             // the page's name for the item
    std::string title;          // the item's name, as the desktop lists it
    std::string tooltip;        // text shown over the item; "" for none
    std::string icon_name;      // a theme icon, for when there is no picture
    std::optional<Image> icon;  // the picture (RGBA), tray_icon_image
    TrayStatus status = TrayStatus::active;
    bool item_is_menu = false;  // a primary click opens the menu instead of being reported

    friend bool operator==(const TrayItemProperties&, const TrayItemProperties&) = default;
};

// What changed about an item, for the port to tell its desktop.
enum class TrayChange : std::uint8_t { title, icon, tooltip, status };

// The changes from `before` to `after`. (A change of item_is_menu is not one: desktops
// read it when the item is clicked.)
[[nodiscard]] std::vector<TrayChange> tray_changes(const TrayItemProperties& before,
                                                   const TrayItemProperties& after);

// What the desktop reports about an item. Positions are on the screen, as the desktop
// gives them (0, 0 when it does not say).
enum class TrayClick : std::uint8_t {
    primary,    // Activate: usually a left click
    secondary,  // SecondaryActivate: usually a middle click
    context,    // ContextMenu: a right click on an item the desktop shows no menu for
};
enum class TrayScrollOrientation : std::uint8_t { vertical, horizontal };

class StatusItemEvents {
public:
    virtual ~StatusItemEvents() = default;
    virtual void clicked(TrayClick click, std::int32_t x, std::int32_t y) = 0;
    virtual void scrolled(std::int32_t delta, TrayScrollOrientation orientation) = 0;
    // The user chose the menu's item `item_id`. Choosing a disabled item, a separator or
    // an item that opens a submenu does nothing; an id the menu does not have is an error.
    [[nodiscard]] virtual std::expected<void, std::string> menu_item_activated(
        std::string_view item_id) = 0;
    // The menu ("") or the submenu of the item `item_id` opened: a notice, as the menu is
    // always up to date.
    virtual void menu_opened(std::string_view item_id) = 0;
};

// An item the port shows. The port reads `properties` and `menu` (StatusItemModel) when
// asked; these calls tell it what changed so that it can tell the desktop. Destroying
// the item takes it off the desktop.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    virtual void properties_changed(std::span<const TrayChange> changes) = 0;
    // The model's menu is another now (its items, their order or what they show).
    virtual void menu_changed() = 0;
};

// What a port's status item shows and reports to; all three outlive the item.
struct StatusItemModel {
    const TrayItemProperties& properties;
    const TrayMenu& menu;
    StatusItemEvents& events;
};

}  // namespace tallowick::shell::bridge
