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

}  // namespace tallowick::shell::bridge
