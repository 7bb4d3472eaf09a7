#pragma once
// Status-bar items (tray icons) that pages create: what an item shows, in the terms of the
// StatusNotifierItem protocol (freedesktop.org / KDE), and what the platform port provides
// to show one and to report the user's clicks. The port owns no state of its own: it reads
// the item's properties and menu from here whenever the desktop asks.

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

// One picture as the protocol's IconPixmap carries it: ARGB32 in network byte order
// (bytes A, R, G, B for each pixel), not premultiplied, rows top to bottom.
struct TrayPixmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> argb;

    friend bool operator==(const TrayPixmap&, const TrayPixmap&) = default;
};

// The pixmap for an RGBA image; an image over kMaxTrayIconSide a side is an error.
[[nodiscard]] std::expected<TrayPixmap, std::string> tray_pixmap(const Image& image);

enum class TrayStatus : std::uint8_t { active, passive };

// What the item shows, by the protocol's property names.
struct TrayItemProperties {
    std::string id;                          // Id
    std::string title;                       // Title
    std::string tooltip;                     // ToolTip: its title; no icon, no description
    std::string icon_name;                   // IconName: a theme icon, for when there is no pixmap
    std::optional<TrayPixmap> pixmap;        // IconPixmap
    TrayStatus status = TrayStatus::active;  // Status: "Active" or "Passive"
    bool item_is_menu = false;               // ItemIsMenu: a click shows the menu

    friend bool operator==(const TrayItemProperties&, const TrayItemProperties&) = default;
};

// "Active" or "Passive".
[[nodiscard]] std::string_view tray_status_name(TrayStatus status);

// The protocol's change signals: NewTitle, NewIcon, NewToolTip, NewStatus.
enum class TrayItemSignal : std::uint8_t { new_title, new_icon, new_tool_tip, new_status };

// The signals that tell the desktop about the change from `before` to `after`. (A change
// of ItemIsMenu has no signal: desktops read it when the item is clicked.)
[[nodiscard]] std::vector<TrayItemSignal> tray_item_signals(const TrayItemProperties& before,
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
    // The protocol's menu Event: `event_id` is "clicked", "hovered", "opened", "closed"...
    // An item the menu does not have is an error.
    [[nodiscard]] virtual std::expected<void, std::string> menu_event(
        std::int32_t item_id, std::string_view event_id) = 0;
};

// An item the port shows. The port reads `properties` and `menu` (StatusItemModel) when
// asked; these calls tell it what changed so that it can signal the desktop. Destroying
// the item takes it off the desktop.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    virtual void properties_changed(std::span<const TrayItemSignal> signals) = 0;
    virtual void menu_changed(const TrayMenu::Change& change) = 0;
};

// What a port's status item shows and reports to; all three outlive the item.
struct StatusItemModel {
    const TrayItemProperties& properties;
    const TrayMenu& menu;
    StatusItemEvents& events;
};

}  // namespace tallowick::shell::bridge
