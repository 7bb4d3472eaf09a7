/*
 * Turns a tray menu into a tree of numbered items and answers layout and property queries from
 * that tree. Each new menu is built as a whole tree and compared with the one it replaces: another
 * shape raises the revision, while the same shape yields a list of changed properties. The
 * comparison relies on an item keeping its number from one menu to the next.
 */
#include "dbus_menu.h"

#include <algorithm>

#include "linux_menu.h"

namespace tallowick::shell::gtk {
namespace {

// An empty list of names asks for every property.
bool wanted(const std::vector<std::string>& names, std::string_view name) {
    return names.empty() || std::ranges::find(names, name) != names.end();
}

// Searches depth first and points into the tree, so the result is valid only until the tree is
// replaced.
const DbusMenuItem* find_in(const DbusMenuItem& item, std::int32_t id) {
    if (item.id == id) return &item;
    for (const DbusMenuItem& child : item.children) {
        if (const DbusMenuItem* found = find_in(child, id)) return found;
    }
    return nullptr;
}

// The depth counts the levels below the item: 0 gives the item alone, 1 adds its children, and a
// negative depth gives the whole subtree.
DbusMenuLayoutNode layout_of(const DbusMenuItem& item, std::int32_t depth,
                             const std::vector<std::string>& names) {
    DbusMenuLayoutNode node{item.id, dbus_menu_item_properties(item, names), {}};
    if (depth != 0) {
        for (const DbusMenuItem& child : item.children) {
            node.children.push_back(layout_of(child, depth < 0 ? depth : depth - 1, names));
        }
    }
    return node;
}

// The tree's shape: every id with its number of children, depth first.
void shape_of(const DbusMenuItem& item, std::vector<std::int32_t>& shape) {
    // The counts tell nestings apart: 5 with leaves 6 and 7 gives 5,2,6,0,7,0, but 7 moved under 6
    // gives 5,1,6,1,7,0. The ids alone would be equal.
    shape.push_back(item.id);
    shape.push_back(static_cast<std::int32_t>(item.children.size()));
    for (const DbusMenuItem& child : item.children) shape_of(child, shape);
}

// The pointers borrow from the tree, and the map puts the items in id order.
void collect(const DbusMenuItem& item, std::map<std::int32_t, const DbusMenuItem*>& items) {
    items.emplace(item.id, &item);
    for (const DbusMenuItem& child : item.children) collect(child, items);
}

}  // namespace

std::string dbusmenu_label(std::string_view text) {
    std::string label;
    label.reserve(text.size());
    for (const char c : text) {
        // A single underscore marks the access key in such a label, so a literal one is doubled:
        // "a_b" becomes "a__b".
        if (c == '_') label += '_';
        label += c;
    }
    return label;
}

// Lists only what departs from the protocol's defaults; a reader takes a missing "enabled" as
// true.
DbusMenuProperties dbus_menu_item_properties(const DbusMenuItem& item,
                                             const std::vector<std::string>& names) {
    DbusMenuProperties properties;
    const auto add = [&](std::string_view name, DbusMenuValue value) {
        if (wanted(names, name)) properties.emplace_back(std::string(name), std::move(value));
    };
    if (item.kind == DbusMenuItem::Kind::separator) {
        add("type", std::string("separator"));
    } else if (!item.label.empty()) {
        add("label", dbusmenu_label(item.label));
    }
    if (!item.enabled) add("enabled", false);
    // Tests whether the item has a check state at all. Unchecked still gives "toggle-type", with
    // state 0; no state gives neither property.
    if (item.checked) {
        add("toggle-type", std::string("checkmark"));
        add("toggle-state", std::int32_t{*item.checked ? 1 : 0});
    }
    if (!item.children.empty()) add("children-display", std::string("submenu"));
    return properties;
}

const DbusMenuItem* DbusMenu::find(std::int32_t id) const { return find_in(root_, id); }

std::expected<DbusMenuLayoutNode, std::string> DbusMenu::layout(
    std::int32_t parent_id, std::int32_t depth, const std::vector<std::string>& names) const {
    const DbusMenuItem* parent = find(parent_id);
    if (parent == nullptr) {
        return std::unexpected("there is no menu item with the id " + std::to_string(parent_id));
    }
    // Every negative depth becomes -1, which is passed down unchanged, so it does not count down
    // towards an overflow.
    return layout_of(*parent, depth < 0 ? -1 : depth, names);
}

std::vector<std::pair<std::int32_t, DbusMenuProperties>> DbusMenu::group_properties(
    const std::vector<std::int32_t>& ids, const std::vector<std::string>& names) const {
    std::vector<std::pair<std::int32_t, DbusMenuProperties>> answer;
    // No ids means all items, the root included, in id order.
    if (ids.empty()) {
        std::map<std::int32_t, const DbusMenuItem*> items;
        collect(root_, items);
        for (const auto& [id, item] : items) {
            answer.emplace_back(id, dbus_menu_item_properties(*item, names));
        }
        return answer;
    }
    // Answers in the order asked; unknown ids are skipped and a repeated id is answered again.
    for (const std::int32_t id : ids) {
        if (const DbusMenuItem* item = find(id)) {
            answer.emplace_back(id, dbus_menu_item_properties(*item, names));
        }
    }
    return answer;
}

std::expected<DbusMenuValue, std::string> DbusMenu::property(std::int32_t id,
                                                             std::string_view name) const {
    const DbusMenuItem* item = find(id);
    if (item == nullptr) {
        return std::unexpected("there is no menu item with the id " + std::to_string(id));
    }
    // Filtering by one name leaves at most one entry. An empty name matches nothing, because the
    // list holding it is not empty.
    DbusMenuProperties found = dbus_menu_item_properties(*item, {std::string(name)});
    if (!found.empty()) return std::move(found.front().second);
    return std::unexpected("the menu item " + std::to_string(id) + " has no property \"" +
                           std::string(name) + "\"");
}

DbusMenuItem DbusMenu::item_of(const bridge::TrayMenuItem& item) {
    // A model id seen before keeps its number. With next_id_ at 7, a new item gets 7 and the
    // counter goes to 8; shown again, it is still 7.
    const auto [found, added] = ids_.try_emplace(item.id, next_id_);
    if (added) ++next_id_;
    DbusMenuItem shown{.id = found->second,
                       .model_id = item.id,
                       .kind = item.kind == bridge::TrayMenuItem::Kind::separator
                                   ? DbusMenuItem::Kind::separator
                                   : DbusMenuItem::Kind::standard,
                       .label = item.label,
                       .enabled = item.enabled,
                       .checked = item.checked,
                       .children = {}};
    // The parent has its number before its children are visited, so new items are numbered depth
    // first.
    for (const bridge::TrayMenuItem& child : item.children)
        shown.children.push_back(item_of(child));
    return shown;
}

DbusMenuItem DbusMenu::tree_of(const bridge::TrayMenu& menu) {
    // Linux desktops have no form for some standard commands (see linux_treatment).
    const auto no_command = [](const bridge::TrayMenuItem& item) {
        // Items without an action are kept.
        return item.action && linux_treatment(*item.action) == LinuxTreatment::left_out;
    };
    // The root has no model item, so it keeps its default id and takes none from the counter.
    DbusMenuItem root;
    for (const bridge::TrayMenuItem& item : bridge::tray_menu_items_without(menu.items, no_command))
        root.children.push_back(item_of(item));
    return root;
}

DbusMenuChange DbusMenu::show(const bridge::TrayMenu& menu) { return replace(tree_of(menu)); }

DbusMenuChange DbusMenu::replace(DbusMenuItem next) {
    DbusMenuChange change;
    std::vector<std::int32_t> old_shape;
    std::vector<std::int32_t> new_shape;
    shape_of(root_, old_shape);
    shape_of(next, new_shape);
    // A new shape reports no single properties, as the layout has to be read again and carries
    // them.
    if (old_shape != new_shape) {
        change.layout_updated = true;
        ++revision_;
    } else {
        std::map<std::int32_t, const DbusMenuItem*> old_items;
        std::map<std::int32_t, const DbusMenuItem*> new_items;
        collect(root_, old_items);
        collect(next, new_items);
        for (const auto& [id, item] : new_items) {
            // Equal shapes mean equal ids, so the lookup finds each one.
            DbusMenuProperties before = dbus_menu_item_properties(*old_items.at(id));
            DbusMenuProperties after = dbus_menu_item_properties(*item);
            if (before == after) continue;
            // A property back at its default is no longer listed and must be named as removed: an
            // item enabled again loses "enabled".
            std::vector<std::string> gone;
            for (const auto& [name, value] : before) {
                const bool kept = std::ranges::any_of(
                    after, [&name](const auto& entry) { return entry.first == name; });
                if (!kept) gone.push_back(name);
            }
            if (!gone.empty()) change.removed.emplace_back(id, std::move(gone));
            // Carries all the item's current properties, not just those that differ.
            change.updated.emplace_back(id, std::move(after));
        }
    }
    // Comes last, because the comparison reads the old tree and the maps point into both.
    root_ = std::move(next);
    return change;
}

// Names it does not know are no error; they give `other`.
DbusMenuEvent dbus_menu_event(std::string_view event_id) {
    if (event_id == "clicked") return DbusMenuEvent::clicked;
    if (event_id == "opened") return DbusMenuEvent::opened;
    return DbusMenuEvent::other;
}

}  // namespace tallowick::shell::gtk
