#pragma once
// A status-bar item's menu as the D-Bus menu protocol (com.canonical.dbusmenu) shows it:
// a tree of items with numeric ids, each with the protocol's named properties, and the
// answers to the protocol's questions (GetLayout, GetGroupProperties, GetProperty), decided
// here so that the port only turns them into D-Bus values.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "menu_action.h"
#include "menu_model.h"

namespace tallowick::shell::bridge {

// One item of the menu. The root (id 0) is not shown; its children are the menu.
struct TrayMenuItem {
    enum class Kind : std::uint8_t { standard, separator };
    enum class Toggle : std::uint8_t { none, checkmark, radio };

    std::int32_t id = 0;    // unique in the tree; 0 is the root
    std::string page_id;    // the id the page gave the item, reported when it is activated
    std::uint64_t key = 0;  // the page menu item shown (PageMenus::activate), or 0
    std::optional<MenuAction> action;  // a standard command the item carries out instead
    Kind kind = Kind::standard;
    std::string label;  // the text shown, without mnemonic markers
    bool enabled = true;
    bool visible = true;
    Toggle toggle = Toggle::none;
    bool checked = false;  // for a checkmark or radio item
    std::vector<TrayMenuItem> children;

    friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

// A property value as the protocol types them: b, i, s.
using TrayMenuValue = std::variant<bool, std::int32_t, std::string>;
using TrayMenuProperties = std::vector<std::pair<std::string, TrayMenuValue>>;

// The item's properties that differ from the protocol's defaults (the protocol sends only
// those): "type", "label", "enabled", "visible", "toggle-type", "toggle-state",
// "children-display". `names`, when not empty, keeps only the properties named.
[[nodiscard]] TrayMenuProperties tray_menu_item_properties(
    const TrayMenuItem& item, const std::vector<std::string>& names = {});

// A label as the protocol writes it: "_" marks a mnemonic, so a literal "_" is doubled.
[[nodiscard]] std::string dbusmenu_label(std::string_view text);

// One node of a GetLayout answer: (id, properties, children).
struct TrayMenuLayoutNode {
    std::int32_t id = 0;
    TrayMenuProperties properties;
    std::vector<TrayMenuLayoutNode> children;
};

// The menu the page gave, with the revision the protocol reports (it grows with every
// change of the tree's shape).
class TrayMenu {
public:
    TrayMenu() = default;
    explicit TrayMenu(TrayMenuItem root) : root_(std::move(root)) {}

    [[nodiscard]] const TrayMenuItem& root() const { return root_; }
    [[nodiscard]] std::uint32_t revision() const { return revision_; }

    // The item with this id, or nullptr.
    [[nodiscard]] const TrayMenuItem* find(std::int32_t id) const;

    // GetLayout: the subtree under `parent_id`, `depth` levels of children deep (-1: all,
    // 0: the item alone), with the properties `names` (all when empty). An unknown id is
    // an error.
    [[nodiscard]] std::expected<TrayMenuLayoutNode, std::string> layout(
        std::int32_t parent_id, std::int32_t depth, const std::vector<std::string>& names) const;

    // GetGroupProperties: (id, properties) for each id that exists (an empty list means
    // every item), unknown ids left out as the protocol asks.
    [[nodiscard]] std::vector<std::pair<std::int32_t, TrayMenuProperties>> group_properties(
        const std::vector<std::int32_t>& ids, const std::vector<std::string>& names) const;

    // GetProperty: one property of one item; an unknown id or a property the item does not
    // have (its default) is an error.
    [[nodiscard]] std::expected<TrayMenuValue, std::string> property(std::int32_t id,
                                                                     std::string_view name) const;

    // What replacing the tree by `next` tells the menu's viewers.
    struct Change {
        bool layout_updated = false;  // LayoutUpdated(revision, 0): the shape changed
        // ItemsPropertiesUpdated: the items whose properties changed, with all of their
        // properties now, and the properties they no longer have (back to the default).
        std::vector<std::pair<std::int32_t, TrayMenuProperties>> updated;
        std::vector<std::pair<std::int32_t, std::vector<std::string>>> removed;

        [[nodiscard]] bool empty() const {
            return !layout_updated && updated.empty() && removed.empty();
        }
    };
    // Replaces the tree. A change of shape (ids, their order or nesting) is a layout update
    // and raises the revision; otherwise the items whose properties changed are listed.
    Change replace(TrayMenuItem next);

private:
    TrayMenuItem root_;
    std::uint32_t revision_ = 1;
};

// The protocol's numeric ids for the items of a shown menu, by the menu model's item ids:
// an item keeps its number for as long as the tray icon shows menus.
class TrayMenuIds {
public:
    [[nodiscard]] std::int32_t operator()(const std::string& model_id);

private:
    std::map<std::string, std::int32_t, std::less<>> ids_;
    std::int32_t next_ = 1;
};

// A page's menu, as the Linux port shows it (linux_menu_bar of PageMenus::menu_bar), as
// the protocol's tree: its entries are the root's children. `page_ids` gives each custom
// item's page id by its key. About items are left out: the About panel belongs to the
// window's menu bar.
[[nodiscard]] TrayMenuItem tray_menu_tree(const MenuBar& menu,
                                          const std::map<std::uint64_t, std::string>& page_ids,
                                          TrayMenuIds& ids);

// What the protocol's Event method means for the item: "clicked" activates it; "hovered",
// "opened" and "closed" are only notices.
enum class TrayMenuEvent : std::uint8_t { clicked, hovered, opened, closed, other };
[[nodiscard]] TrayMenuEvent tray_menu_event(std::string_view event_id);

}  // namespace tallowick::shell::bridge
