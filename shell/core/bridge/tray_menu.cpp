#include "tray_menu.h"

namespace tallowick::shell::bridge {
namespace {

const TrayMenuItem* find_in(const std::vector<TrayMenuItem>& items, std::string_view id) {
    for (const TrayMenuItem& item : items) {
        if (item.id == id) return &item;
        if (const TrayMenuItem* found = find_in(item.children, id)) return found;
    }
    return nullptr;
}

}  // namespace

const TrayMenuItem* TrayMenu::find(std::string_view id) const { return find_in(items, id); }

std::vector<TrayMenuItem> tray_menu_items_without(
    std::vector<TrayMenuItem> items, const std::function<bool(const TrayMenuItem&)>& left_out) {
    std::vector<TrayMenuItem> kept;
    kept.reserve(items.size());
    const auto ends_in_separator = [&kept] {
        return kept.empty() || kept.back().kind == TrayMenuItem::Kind::separator;
    };
    for (TrayMenuItem& item : items) {
        if (left_out(item)) continue;
        if (item.kind == TrayMenuItem::Kind::separator && ends_in_separator()) continue;
        item.children = tray_menu_items_without(std::move(item.children), left_out);
        kept.push_back(std::move(item));
    }
    if (!kept.empty() && kept.back().kind == TrayMenuItem::Kind::separator) kept.pop_back();
    return kept;
}

}  // namespace tallowick::shell::bridge
