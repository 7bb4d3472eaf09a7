#include "gmenu_from_model.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "linux_menu.h"
#include "menu_actions.h"

namespace tallowick::shell::gtk {
namespace {

// GTK menus read "_x" as a mnemonic marker; "__" shows one underscore.
[[nodiscard]] std::string escape_mnemonics(std::string_view label) {
    std::string escaped;
    escaped.reserve(label.size());
    for (const char c : label) {
        if (c == '_') escaped += '_';
        escaped += c;
    }
    return escaped;
}

[[nodiscard]] std::string app_action(std::string_view name) { return "app." + std::string(name); }

GObjectPtr<GMenu> menu_from_items(const std::vector<MenuItem>& items);

struct AppendItem {
    GMenu* section;

    void operator()(const StandardItem& item) const {
        const std::optional<std::string_view> action = gaction_name(item.action);
        const std::string label = escape_mnemonics(item.label);
        GObjectPtr<GMenuItem> menu_item(g_menu_item_new(label.c_str(), nullptr));
        if (action && item.enabled) {
            g_menu_item_set_action_and_target_value(menu_item.get(), app_action(*action).c_str(),
                                                    nullptr);
        }
        if (item.key_equivalent) {
            g_menu_item_set_attribute(menu_item.get(), "accel", "s",
                                      gtk_accelerator(*item.key_equivalent).c_str());
        }
        g_menu_append_item(section, menu_item.get());
    }
    void operator()(const AboutItem& item) const {
        const std::string label = escape_mnemonics(item.label);
        GObjectPtr<GMenuItem> menu_item(g_menu_item_new(label.c_str(), nullptr));
        if (item.enabled) {
            g_menu_item_set_action_and_target_value(menu_item.get(),
                                                    app_action(kAboutActionName).c_str(),
                                                    g_variant_new_string(item.id.c_str()));
        }
        g_menu_append_item(section, menu_item.get());
    }
    void operator()(const Submenu& submenu) const {
        if (submenu.items.empty()) return;
        const std::string title = escape_mnemonics(submenu.title);
        g_menu_append_submenu(section, title.c_str(),
                              G_MENU_MODEL(menu_from_items(submenu.items).get()));
    }
    // Left out on Linux before this point; a separator starts a new section instead.
    void operator()(const ServicesItem&) const {}
    void operator()(const SeparatorItem&) const {}
};

// A submenu's items as sections, one between each pair of separators; GTK draws a
// separator line between sections.
GObjectPtr<GMenu> menu_from_items(const std::vector<MenuItem>& items) {
    GObjectPtr<GMenu> menu(g_menu_new());
    GObjectPtr<GMenu> section(g_menu_new());
    const auto close_section = [&] {
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) == 0) return;
        g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section.get()));
        section.reset(g_menu_new());
    };
    for (const MenuItem& item : items) {
        if (std::holds_alternative<SeparatorItem>(item.kind)) {
            close_section();
        } else {
            std::visit(AppendItem{section.get()}, item.kind);
        }
    }
    close_section();
    return menu;
}

void collect_shortcuts(const std::vector<MenuItem>& items, std::vector<MenuShortcut>& shortcuts) {
    for (const MenuItem& item : items) {
        if (const auto* submenu = std::get_if<Submenu>(&item.kind)) {
            collect_shortcuts(submenu->items, shortcuts);
            continue;
        }
        const auto* standard = std::get_if<StandardItem>(&item.kind);
        if (standard == nullptr || !standard->enabled || !standard->key_equivalent) continue;
        const std::optional<std::string_view> action = gaction_name(standard->action);
        if (!action) continue;
        MenuShortcut shortcut{gtk_accelerator(*standard->key_equivalent), std::string(*action)};
        // The same key on two items that do the same (Close Window in File and Window)
        // is one shortcut.
        if (std::find(shortcuts.begin(), shortcuts.end(), shortcut) == shortcuts.end()) {
            shortcuts.push_back(std::move(shortcut));
        }
    }
}

void collect_about_items(const std::vector<MenuItem>& items, AboutItems& about_items) {
    for (const MenuItem& item : items) {
        if (const auto* submenu = std::get_if<Submenu>(&item.kind)) {
            collect_about_items(submenu->items, about_items);
        } else if (const auto* about = std::get_if<AboutItem>(&item.kind)) {
            about_items.emplace(about->id, about->about);
        }
    }
}

}  // namespace

GObjectPtr<GMenu> gmenu_from_model(const MenuBar& bar) {
    const MenuBar shown = linux_menu_bar(bar);
    GObjectPtr<GMenu> menu(g_menu_new());
    for (const MenuItem& entry : shown.entries) {
        if (const auto* submenu = std::get_if<Submenu>(&entry.kind)) {
            AppendItem{menu.get()}(*submenu);
        }
    }
    return menu;
}

std::vector<MenuShortcut> menu_shortcuts(const MenuBar& bar) {
    std::vector<MenuShortcut> shortcuts;
    collect_shortcuts(linux_menu_bar(bar).entries, shortcuts);
    return shortcuts;
}

std::expected<void, MenuError> GtkAppMenuHost::set_main_menu(const MenuBar& bar) {
    if (auto set = set_menu_shortcuts(application_, menu_shortcuts(bar)); !set) return set;
    install_menu_actions(application_);
    AboutItems about_items;
    collect_about_items(bar.entries, about_items);
    install_about_action(application_, std::move(about_items));
    gtk_application_set_menubar(application_, G_MENU_MODEL(gmenu_from_model(bar).get()));
    return {};
}

std::expected<void, MenuError> GtkAppMenuHost::set_windows_menu(const Submenu&) { return {}; }

std::expected<void, MenuError> GtkAppMenuHost::set_help_menu(const Submenu&) { return {}; }

}  // namespace tallowick::shell::gtk
