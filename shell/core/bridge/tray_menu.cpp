#include "tray_menu.h"

#include <algorithm>
#include <map>

namespace tallowick::shell::bridge {
namespace {

bool wanted(const std::vector<std::string>& names, std::string_view name) {
    return names.empty() || std::ranges::find(names, name) != names.end();
}

const TrayMenuItem* find_in(const TrayMenuItem& item, std::int32_t id) {
    if (item.id == id) return &item;
    for (const TrayMenuItem& child : item.children) {
        if (const TrayMenuItem* found = find_in(child, id)) return found;
    }
    return nullptr;
}

TrayMenuLayoutNode layout_of(const TrayMenuItem& item, std::int32_t depth,
                             const std::vector<std::string>& names) {
    TrayMenuLayoutNode node{item.id, tray_menu_item_properties(item, names), {}};
    if (depth != 0) {
        for (const TrayMenuItem& child : item.children) {
            node.children.push_back(layout_of(child, depth < 0 ? depth : depth - 1, names));
        }
    }
    return node;
}

// The tree's shape: every id with its parent's and its place among its siblings.
void shape_of(const TrayMenuItem& item, std::vector<std::int32_t>& shape) {
    shape.push_back(item.id);
    shape.push_back(static_cast<std::int32_t>(item.children.size()));
    for (const TrayMenuItem& child : item.children) shape_of(child, shape);
}

void collect(const TrayMenuItem& item, std::map<std::int32_t, const TrayMenuItem*>& items) {
    items.emplace(item.id, &item);
    for (const TrayMenuItem& child : item.children) collect(child, items);
}

}  // namespace

std::string dbusmenu_label(std::string_view text) {
    std::string label;
    label.reserve(text.size());
    for (const char c : text) {
        if (c == '_') label += '_';
        label += c;
    }
    return label;
}

TrayMenuProperties tray_menu_item_properties(const TrayMenuItem& item,
                                             const std::vector<std::string>& names) {
    TrayMenuProperties properties;
    const auto add = [&](std::string_view name, TrayMenuValue value) {
        if (wanted(names, name)) properties.emplace_back(std::string(name), std::move(value));
    };
    if (item.kind == TrayMenuItem::Kind::separator) {
        add("type", std::string("separator"));
    } else if (!item.label.empty()) {
        add("label", dbusmenu_label(item.label));
    }
    if (!item.enabled) add("enabled", false);
    if (!item.visible) add("visible", false);
    if (item.toggle != TrayMenuItem::Toggle::none) {
        add("toggle-type",
            std::string(item.toggle == TrayMenuItem::Toggle::checkmark ? "checkmark" : "radio"));
        add("toggle-state", std::int32_t{item.checked ? 1 : 0});
    }
    if (!item.children.empty()) add("children-display", std::string("submenu"));
    return properties;
}

const TrayMenuItem* TrayMenu::find(std::int32_t id) const { return find_in(root_, id); }

std::expected<TrayMenuLayoutNode, std::string> TrayMenu::layout(
    std::int32_t parent_id, std::int32_t depth, const std::vector<std::string>& names) const {
    const TrayMenuItem* parent = find(parent_id);
    if (parent == nullptr) {
        return std::unexpected("there is no menu item with the id " + std::to_string(parent_id));
    }
    return layout_of(*parent, depth < 0 ? -1 : depth, names);
}

std::vector<std::pair<std::int32_t, TrayMenuProperties>> TrayMenu::group_properties(
    const std::vector<std::int32_t>& ids, const std::vector<std::string>& names) const {
    std::vector<std::pair<std::int32_t, TrayMenuProperties>> answer;
    if (ids.empty()) {
        std::map<std::int32_t, const TrayMenuItem*> items;
        collect(root_, items);
        for (const auto& [id, item] : items) {
            answer.emplace_back(id, tray_menu_item_properties(*item, names));
        }
        return answer;
    }
    for (const std::int32_t id : ids) {
        if (const TrayMenuItem* item = find(id)) {
            answer.emplace_back(id, tray_menu_item_properties(*item, names));
        }
    }
    return answer;
}

std::expected<TrayMenuValue, std::string> TrayMenu::property(std::int32_t id,
                                                             std::string_view name) const {
    const TrayMenuItem* item = find(id);
    if (item == nullptr) {
        return std::unexpected("there is no menu item with the id " + std::to_string(id));
    }
    TrayMenuProperties found = tray_menu_item_properties(*item, {std::string(name)});
    if (!found.empty()) return std::move(found.front().second);
    return std::unexpected("the menu item " + std::to_string(id) + " has no property \"" +
                           std::string(name) + "\"");
}

TrayMenu::Change TrayMenu::replace(TrayMenuItem next) {
    Change change;
    std::vector<std::int32_t> old_shape;
    std::vector<std::int32_t> new_shape;
    shape_of(root_, old_shape);
    shape_of(next, new_shape);
    if (old_shape != new_shape) {
        change.layout_updated = true;
        ++revision_;
    } else {
        std::map<std::int32_t, const TrayMenuItem*> old_items;
        std::map<std::int32_t, const TrayMenuItem*> new_items;
        collect(root_, old_items);
        collect(next, new_items);
        for (const auto& [id, item] : new_items) {
            TrayMenuProperties before = tray_menu_item_properties(*old_items.at(id));
            TrayMenuProperties after = tray_menu_item_properties(*item);
            if (before == after) continue;  // e.g. only the page id changed: nothing shown
            std::vector<std::string> gone;
            for (const auto& [name, value] : before) {
                const bool kept = std::ranges::any_of(
                    after, [&name](const auto& entry) { return entry.first == name; });
                if (!kept) gone.push_back(name);
            }
            if (!gone.empty()) change.removed.emplace_back(id, std::move(gone));
            change.updated.emplace_back(id, std::move(after));
        }
    }
    root_ = std::move(next);
    return change;
}

std::int32_t TrayMenuIds::operator()(const std::string& model_id) {
    const auto [found, added] = ids_.try_emplace(model_id, next_);
    if (added) ++next_;
    return found->second;
}

namespace {

// Without the items left out, a separator may start or end a list or follow another: it is
// dropped, as the Linux menu bar drops it.
void drop_stray_separators(std::vector<TrayMenuItem>& items) {
    std::vector<TrayMenuItem> kept;
    for (TrayMenuItem& item : items) {
        const bool separator = item.kind == TrayMenuItem::Kind::separator;
        if (separator && (kept.empty() || kept.back().kind == TrayMenuItem::Kind::separator)) {
            continue;
        }
        kept.push_back(std::move(item));
    }
    if (!kept.empty() && kept.back().kind == TrayMenuItem::Kind::separator) kept.pop_back();
    items = std::move(kept);
}

std::optional<TrayMenuItem> tray_item(const MenuItem& entry,
                                      const std::map<std::uint64_t, std::string>& page_ids,
                                      TrayMenuIds& ids) {
    TrayMenuItem item;
    item.id = ids(item_id(entry));
    if (const auto* custom = std::get_if<CustomItem>(&entry.kind)) {
        const auto page_id = page_ids.find(custom->key);
        item.page_id = page_id != page_ids.end() ? page_id->second : "";
        item.key = custom->key;
        item.label = custom->label;
        item.enabled = custom->enabled;
        if (custom->checked) {
            item.toggle = TrayMenuItem::Toggle::checkmark;
            item.checked = *custom->checked;
        }
    } else if (const auto* standard = std::get_if<StandardItem>(&entry.kind)) {
        item.label = standard->label;
        item.enabled = standard->enabled;
        item.action = standard->action;
    } else if (const auto* submenu = std::get_if<Submenu>(&entry.kind)) {
        item.label = submenu->title;
        item.enabled = submenu->enabled;
        for (const MenuItem& child : submenu->items) {
            if (auto made = tray_item(child, page_ids, ids))
                item.children.push_back(std::move(*made));
        }
        drop_stray_separators(item.children);
    } else if (std::holds_alternative<SeparatorItem>(entry.kind)) {
        item.kind = TrayMenuItem::Kind::separator;
    } else {
        return std::nullopt;  // About; Services never reaches a Linux menu
    }
    return item;
}

}  // namespace

TrayMenuItem tray_menu_tree(const MenuBar& menu,
                            const std::map<std::uint64_t, std::string>& page_ids,
                            TrayMenuIds& ids) {
    TrayMenuItem root;
    for (const MenuItem& entry : menu.entries) {
        if (auto made = tray_item(entry, page_ids, ids)) root.children.push_back(std::move(*made));
    }
    drop_stray_separators(root.children);
    return root;
}

TrayMenuEvent tray_menu_event(std::string_view event_id) {
    if (event_id == "clicked") return TrayMenuEvent::clicked;
    if (event_id == "hovered") return TrayMenuEvent::hovered;
    if (event_id == "opened") return TrayMenuEvent::opened;
    if (event_id == "closed") return TrayMenuEvent::closed;
    return TrayMenuEvent::other;
}

}  // namespace tallowick::shell::bridge
