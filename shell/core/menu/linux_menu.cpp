#include "linux_menu.h"

#include <utility>
#include <vector>

namespace tallowick::shell {
namespace {

struct LinuxTreatmentOf {
    LinuxTreatment operator()(const StandardItem& item) const {
        return linux_treatment(item.action);
    }
    LinuxTreatment operator()(const ServicesItem&) const { return LinuxTreatment::left_out; }
    LinuxTreatment operator()(const auto&) const { return LinuxTreatment::same_command; }
};

std::vector<MenuItem> linux_items(const std::vector<MenuItem>& items) {
    std::vector<MenuItem> kept;
    kept.reserve(items.size());
    const auto ends_in_separator = [&] {
        return kept.empty() || std::holds_alternative<SeparatorItem>(kept.back().kind);
    };
    for (const MenuItem& item : items) {
        if (linux_treatment(item) == LinuxTreatment::left_out) continue;
        if (std::holds_alternative<SeparatorItem>(item.kind) && ends_in_separator()) continue;
        if (const auto* submenu = std::get_if<Submenu>(&item.kind)) {
            Submenu copy = *submenu;
            copy.items = linux_items(submenu->items);
            kept.push_back(MenuItem{std::move(copy)});
        } else {
            kept.push_back(item);
        }
    }
    if (!kept.empty() && std::holds_alternative<SeparatorItem>(kept.back().kind)) kept.pop_back();
    return kept;
}

}  // namespace

LinuxTreatment linux_treatment(MenuAction action) {
    switch (action) {
        case MenuAction::hide:
            return LinuxTreatment::minimise_window;
        case MenuAction::hide_other_applications:
            return LinuxTreatment::left_out;
        default:
            return LinuxTreatment::same_command;
    }
}

LinuxTreatment linux_treatment(const MenuItem& item) {
    return std::visit(LinuxTreatmentOf{}, item.kind);
}

MenuBar linux_menu_bar(const MenuBar& bar) { return MenuBar{bar.id, linux_items(bar.entries)}; }

}  // namespace tallowick::shell
