#pragma once
// A tray icon's menu (bridge::TrayMenu) as the D-Bus menu protocol (com.canonical.dbusmenu)
// shows it: a tree of items with numeric ids, each with the protocol's named properties,
// and the answers to the protocol's questions (GetLayout, GetGroupProperties,
// GetProperty), decided here so that status_item.cpp only turns them into D-Bus values.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tray_menu.h"

namespace tallowick::shell::gtk {

// One item of the protocol's tree. The root (id 0) is not shown; its children are the menu.
struct DbusMenuItem {
    enum class Kind : std::uint8_t { standard, separator };

    std::int32_t id = 0;   // unique in the tree; 0 is the root
    std::string model_id;  // the tray menu's id for the item ("" for the root)
    Kind kind = Kind::standard;
    std::string label;  // the text shown, without mnemonic markers
    bool enabled = true;
    std::optional<bool> checked;  // a checkmark item, and its state
    std::vector<DbusMenuItem> children;

    friend bool operator==(const DbusMenuItem&, const DbusMenuItem&) = default;
};

// A property value as the protocol types them: b, i, s.
using DbusMenuValue = std::variant<bool, std::int32_t, std::string>;
using DbusMenuProperties = std::vector<std::pair<std::string, DbusMenuValue>>;

// The item's properties that differ from the protocol's defaults (the protocol sends only
// those): "type", "label", "enabled", "toggle-type", "toggle-state", "children-display".
// `names`, when not empty, keeps only the properties named.
[[nodiscard]] DbusMenuProperties dbus_menu_item_properties(
    const DbusMenuItem& item, const std::vector<std::string>& names = {});

// A label as the protocol writes it: "_" marks a mnemonic, so a literal "_" is doubled.
[[nodiscard]] std::string dbusmenu_label(std::string_view text);

// One node of a GetLayout answer: (id, properties, children).
struct DbusMenuLayoutNode {
    std::int32_t id = 0;
    DbusMenuProperties properties;
    std::vector<DbusMenuLayoutNode> children;
};

// What showing another menu tells the menu's viewers.
struct DbusMenuChange {
    bool layout_updated = false;  // LayoutUpdated(revision, 0): the shape changed
    // ItemsPropertiesUpdated: the items whose properties changed, with all of their
    // properties now, and the properties they no longer have (back to the default).
    std::vector<std::pair<std::int32_t, DbusMenuProperties>> updated;
    std::vector<std::pair<std::int32_t, std::vector<std::string>>> removed;

    [[nodiscard]] bool empty() const {
        return !layout_updated && updated.empty() && removed.empty();
    }
};

// The menu a tray icon shows, with the revision the protocol reports (it grows with every
// change of the tree's shape). An item keeps its number for as long as the menu lives.
class DbusMenu {
public:
    DbusMenu() = default;
    explicit DbusMenu(const bridge::TrayMenu& menu) : root_(tree_of(menu)) {}

    [[nodiscard]] const DbusMenuItem& root() const { return root_; }
    [[nodiscard]] std::uint32_t revision() const { return revision_; }

    // The item with this id, or nullptr.
    [[nodiscard]] const DbusMenuItem* find(std::int32_t id) const;

    // GetLayout: the subtree under `parent_id`, `depth` levels of children deep (-1: all,
    // 0: the item alone), with the properties `names` (all when empty). An unknown id is
    // an error.
    [[nodiscard]] std::expected<DbusMenuLayoutNode, std::string> layout(
        std::int32_t parent_id, std::int32_t depth, const std::vector<std::string>& names) const;

    // GetGroupProperties: (id, properties) for each id that exists (an empty list means
    // every item), unknown ids left out as the protocol asks.
    [[nodiscard]] std::vector<std::pair<std::int32_t, DbusMenuProperties>> group_properties(
        const std::vector<std::int32_t>& ids, const std::vector<std::string>& names) const;

    // GetProperty: one property of one item; an unknown id or a property the item does not
    // have (its default) is an error.
    [[nodiscard]] std::expected<DbusMenuValue, std::string> property(std::int32_t id,
                                                                     std::string_view name) const;

    // Shows `menu` instead, with the items Linux desktops have no command for left out
    // (see linux_treatment). A change of shape (ids, their order or nesting) is a layout
    // update and raises the revision; otherwise the items whose properties changed are
    // listed.
    DbusMenuChange show(const bridge::TrayMenu& menu);

private:
    DbusMenuChange replace(DbusMenuItem next);
    [[nodiscard]] DbusMenuItem tree_of(const bridge::TrayMenu& menu);
    [[nodiscard]] DbusMenuItem item_of(const bridge::TrayMenuItem& item);

    std::map<std::string, std::int32_t, std::less<>> ids_;  // by the tray menu's ids
    std::int32_t next_id_ = 1;
    DbusMenuItem root_;
    std::uint32_t revision_ = 1;
};

// What the protocol's Event method means: "clicked" chooses the item, "opened" is the
// item's submenu (or, for the root, the menu) opening; "hovered" and "closed" are notices
// with nothing to do.
enum class DbusMenuEvent : std::uint8_t { clicked, opened, other };
[[nodiscard]] DbusMenuEvent dbus_menu_event(std::string_view event_id);

}  // namespace tallowick::shell::gtk
