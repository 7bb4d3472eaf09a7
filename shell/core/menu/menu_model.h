#pragma once
// The menu model every port realises: a menu bar of entries, each a submenu or an item.
// Labels in the model are final: the factories below apply the ampersand rule, so a
// port shows them as they are.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "about_info.h"
#include "key_equivalent.h"
#include "menu_action.h"
#include "menu_error.h"

namespace tallowick::shell {

// The fixed identifiers by which the installer finds the Window and Help submenus.
// Generated identifiers never take these values.
inline constexpr std::string_view kWindowMenuId = "tallowick.window-menu";
inline constexpr std::string_view kHelpMenuId = "tallowick.help-menu";

// A new identifier, unique within the process ("tallowick.generated.<n>").
[[nodiscard]] std::string generate_menu_id();

// An item that sends a standard command to whatever the platform routes it to.
struct StandardItem {
    std::string id;
    std::string label;
    std::optional<KeyEquivalent> key_equivalent;
    MenuAction action;
    bool enabled = true;
    friend bool operator==(const StandardItem&, const StandardItem&) = default;
};

struct SeparatorItem {
    std::string id;
    friend bool operator==(const SeparatorItem&, const SeparatorItem&) = default;
};

// The entry whose empty submenu the application hands to the system as its Services menu.
struct ServicesItem {
    std::string id;
    std::string label;
    bool enabled = true;
    friend bool operator==(const ServicesItem&, const ServicesItem&) = default;
};

// Opens the standard About panel with the options `about_panel_options(about)` gives.
struct AboutItem {
    std::string id;
    std::string label;
    std::optional<AboutInfo> about;
    bool enabled = true;
    friend bool operator==(const AboutItem&, const AboutItem&) = default;
};

// A picture shown on a menu item: RGBA pixels, 8 bits a channel, not premultiplied, rows
// top to bottom. The pixels are shared, never copied, between the models that show them.
struct MenuIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> rgba;
    friend bool operator==(const MenuIcon&, const MenuIcon&) = default;
};

// An item a page made: choosing it reports `key` back to the shell (which tells the page)
// instead of sending a standard command. `checked` is set only for an item with a check
// mark.
struct CustomItem {
    std::string id;
    std::uint64_t key = 0;
    std::string label;
    std::optional<KeyEquivalent> key_equivalent;
    bool enabled = true;
    std::optional<bool> checked;
    std::optional<MenuIcon> icon;
    friend bool operator==(const CustomItem&, const CustomItem&) = default;
};

struct MenuItem;

// A titled list of items. `automatic_enabling` is always off in menus this shell builds:
// items stay enabled whether or not the focused view can act on them right now.
struct Submenu {
    std::string id;
    std::string title;
    std::vector<MenuItem> items;
    bool enabled = true;
    bool automatic_enabling = false;
    friend bool operator==(const Submenu&, const Submenu&) = default;
};

struct MenuItem {
    std::variant<StandardItem, SeparatorItem, ServicesItem, AboutItem, Submenu, CustomItem> kind;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// The application's menu bar: its entries from left to right.
struct MenuBar {
    std::string id;
    std::vector<MenuItem> entries;
    friend bool operator==(const MenuBar&, const MenuBar&) = default;
};

[[nodiscard]] const std::string& item_id(const MenuItem& item);

// The entry of `bar` with identifier `id`, if it is a submenu; nothing when no entry has
// that identifier or the entry is an item of another kind.
[[nodiscard]] const Submenu* find_submenu(const MenuBar& bar, std::string_view id);

// Factories. Each gives the new object a generated identifier (a submenu may be given a
// fixed one instead), passes labels and titles through `remove_ampersands`, and fails
// when a label or title is not valid UTF-8.
[[nodiscard]] std::expected<MenuItem, MenuError> make_standard_item(
    std::string_view label, std::optional<KeyEquivalent> key_equivalent, MenuAction action);
[[nodiscard]] MenuItem make_separator();
[[nodiscard]] std::expected<MenuItem, MenuError> make_services_item(std::string_view label);
[[nodiscard]] std::expected<MenuItem, MenuError> make_about_item(std::string_view label,
                                                                 std::optional<AboutInfo> about);
[[nodiscard]] std::expected<Submenu, MenuError> make_submenu(
    std::string_view title, std::vector<MenuItem> items,
    std::optional<std::string_view> fixed_id = std::nullopt);

}  // namespace tallowick::shell
