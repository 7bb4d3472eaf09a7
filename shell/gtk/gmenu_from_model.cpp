/*
 * Turns the menu model into GMenu objects, a shortcut list and a table of About items, and puts
 * them into a GtkApplication. AppendItem and menu_from_items call each other, so submenus nest to
 * any depth. The menu and the shortcuts are built from what linux_menu_bar returns, while the
 * About table and the custom item actions are read from the bar as given. Items refer to actions
 * only by name, so the names and targets written here must match those that menu_actions.cpp
 * installs.
 */
#include "gmenu_from_model.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "accelerator.h"
#include "linux_menu.h"
#include "menu_actions.h"

namespace tallowick::shell::gtk {
namespace {

// GTK menus read "_x" as a mnemonic marker; "__" shows one underscore.
[[nodiscard]] std::string escape_mnemonics(std::string_view label) {
    std::string escaped;
    // Room for the usual label without underscores; each underscore adds one character, so
    // "Page_Up" (7) becomes "Page__Up" (8) and the string may grow.
    escaped.reserve(label.size());
    for (const char c : label) {
        if (c == '_') escaped += '_';
        escaped += c;
    }
    return escaped;
}

// Menu items need the "app." prefix to find an action in the application's group. The action map
// and MenuShortcut::action use the bare name, so "copy" there is "app.copy" here.
[[nodiscard]] std::string app_action(std::string_view name) { return "app." + std::string(name); }

// A picture as an icon a menu can show: encoded as PNG once per picture (a menu is shown
// again after every change, and encoding a large picture each time would stall it).
[[nodiscard]] GObjectPtr<GIcon> menu_icon(const MenuIcon& icon) {
    struct Cached {
        // Weak, so that the cache does not keep a picture's pixels in memory after the menu models
        // have let go of them.
        std::weak_ptr<const std::vector<std::uint8_t>> pixels;
        GObjectPtr<GIcon> icon;
    };
    static std::map<const void*, Cached> cache;
    // Must come before the lookup: the key is a bare address, which a new picture may get once an
    // old one is freed. A stale entry would then show the old picture's icon.
    std::erase_if(cache, [](const auto& entry) { return entry.second.pixels.expired(); });
    const auto found = cache.find(icon.rgba.get());
    if (found != cache.end())
        return GObjectPtr<GIcon>(G_ICON(g_object_ref(found->second.icon.get())));
    // Four bytes a pixel, so 16 by 16 needs exactly 1024 bytes. A missing or wrongly sized buffer
    // gives no icon, and this return comes before anything is cached, so a null address never
    // becomes a key.
    if (!icon.rgba || icon.rgba->size() != std::size_t{icon.width} * icon.height * 4)
        return nullptr;
    // The bytes keep the pixels alive for as long as the texture needs them.
    auto* owner = new std::shared_ptr<const std::vector<std::uint8_t>>(icon.rgba);
    const GBytesPtr bytes(g_bytes_new_with_free_func(
        icon.rgba->data(), icon.rgba->size(),
        [](gpointer data) noexcept {
            delete static_cast<std::shared_ptr<const std::vector<std::uint8_t>>*>(data);
        },
        owner));
    // The rows are packed without padding, so the stride is the width times 4: 64 bytes for a
    // picture 16 wide.
    GObjectPtr<GdkTexture> texture(
        gdk_memory_texture_new(static_cast<int>(icon.width), static_cast<int>(icon.height),
                               GDK_MEMORY_R8G8B8A8, bytes.get(), std::size_t{icon.width} * 4));
    const GBytesPtr png(gdk_texture_save_to_png_bytes(texture.get()));
    GObjectPtr<GIcon> result(g_bytes_icon_new(png.get()));
    // The cache takes a reference of its own, apart from the one returned, so either side can
    // release its handle without affecting the other.
    cache[icon.rgba.get()] =
        Cached{icon.rgba, GObjectPtr<GIcon>(G_ICON(g_object_ref(result.get())))};
    return result;
}

// Declared ahead because AppendItem builds submenus with it, while it visits its items with
// AppendItem.
GObjectPtr<GMenu> menu_from_items(const std::vector<MenuItem>& items);

// Visitor that adds one model item to `section`, with an overload for each kind. The section is
// borrowed, not owned, and must stay alive during the call; gmenu_from_model passes the menu bar
// itself here.
struct AppendItem {
    GMenu* section;

    void operator()(const StandardItem& item) const {
        // Empty when kCommands has no row for the action; the item is then added without an
        // action, as a disabled one is.
        const std::optional<std::string_view> action = gaction_name(item.action);
        const std::string label = escape_mnemonics(item.label);
        GObjectPtr<GMenuItem> menu_item(g_menu_item_new(label.c_str(), nullptr));
        if (action && item.enabled) {
            g_menu_item_set_action_and_target_value(menu_item.get(), app_action(*action).c_str(),
                                                    nullptr);
        }
        // This attribute is only the key text shown beside the label. The key itself works through
        // the shortcuts that collect_shortcuts gathers.
        if (item.key_equivalent) {
            g_menu_item_set_attribute(menu_item.get(), "accel", "s",
                                      gtk_accelerator(*item.key_equivalent).c_str());
        }
        // The menu copies the item's attributes and links, so the handle may release the item
        // afterwards.
        g_menu_append_item(section, menu_item.get());
    }
    void operator()(const AboutItem& item) const {
        const std::string label = escape_mnemonics(item.label);
        GObjectPtr<GMenuItem> menu_item(g_menu_item_new(label.c_str(), nullptr));
        if (item.enabled) {
            // The identifier travels as the action's target, and about_activated_cb looks it up in
            // the table from about_items. The new variant is floating and the menu item takes it
            // over, so it is not released here.
            g_menu_item_set_action_and_target_value(menu_item.get(),
                                                    app_action(kAboutActionName).c_str(),
                                                    g_variant_new_string(item.id.c_str()));
        }
        g_menu_append_item(section, menu_item.get());
    }
    void operator()(const Submenu& submenu) const {
        if (submenu.items.empty()) return;
        const std::string title = escape_mnemonics(submenu.title);
        // The temporary handle lives until the end of this statement, by which time the parent
        // menu holds its own reference to the submenu.
        g_menu_append_submenu(section, title.c_str(),
                              G_MENU_MODEL(menu_from_items(submenu.items).get()));
    }
    void operator()(const CustomItem& item) const {
        const std::string label = escape_mnemonics(item.label);
        GObjectPtr<GMenuItem> menu_item(g_menu_item_new(label.c_str(), nullptr));
        // Tests whether `checked` has a value, not whether it is true. With key 7, an item whose
        // mark is off still uses "app.page-check-7", while an item without a mark uses
        // "app.page-item" with target "7".
        if (item.enabled && item.checked) {
            g_menu_item_set_action_and_target_value(
                menu_item.get(), app_action(custom_check_action_name(item.key)).c_str(), nullptr);
        } else if (item.enabled) {
            g_menu_item_set_action_and_target_value(
                menu_item.get(), app_action(kCustomItemActionName).c_str(),
                g_variant_new_string(std::to_string(item.key).c_str()));
        }
        if (item.key_equivalent) {
            g_menu_item_set_attribute(menu_item.get(), "accel", "s",
                                      gtk_accelerator(*item.key_equivalent).c_str());
        }
        if (item.icon) {
            // A picture that cannot be used leaves the item in place without an icon.
            if (GObjectPtr<GIcon> icon = menu_icon(*item.icon)) {
                g_menu_item_set_icon(menu_item.get(), icon.get());
            }
        }
        g_menu_append_item(section, menu_item.get());
    }
    // Left out on Linux before this point; a separator starts a new section instead.
    void operator()(const ServicesItem&) const {}
    // menu_from_items deals with separators before it visits, but std::visit needs an overload for
    // every kind.
    void operator()(const SeparatorItem&) const {}
};

// A submenu's items as sections, one between each pair of separators; GTK draws a
// separator line between sections.
GObjectPtr<GMenu> menu_from_items(const std::vector<MenuItem>& items) {
    GObjectPtr<GMenu> menu(g_menu_new());
    GObjectPtr<GMenu> section(g_menu_new());
    // An empty section is kept and filled later, so separators at the start, at the end or side by
    // side add nothing: Copy, separator, separator, Paste gives two sections.
    const auto close_section = [&] {
        if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) == 0) return;
        g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(section.get()));
        section.reset(g_menu_new());
    };
    for (const MenuItem& item : items) {
        if (std::holds_alternative<SeparatorItem>(item.kind)) {
            close_section();
        } else {
            // The visitor is made anew for each item because close_section replaces `section`; one
            // kept across a separator would point to the section before it.
            std::visit(AppendItem{section.get()}, item.kind);
        }
    }
    // The last group has no separator after it to close it.
    close_section();
    return menu;
}

// Walks the items depth first and adds to one shared list, so a repeated key is noticed across
// submenus. The conditions follow those in AppendItem: a disabled item, or one without a key, adds
// no shortcut.
void collect_shortcuts(const std::vector<MenuItem>& items, std::vector<MenuShortcut>& shortcuts) {
    for (const MenuItem& item : items) {
        if (const auto* submenu = std::get_if<Submenu>(&item.kind)) {
            collect_shortcuts(submenu->items, shortcuts);
            continue;
        }
        if (const auto* custom = std::get_if<CustomItem>(&item.kind)) {
            if (!custom->enabled || !custom->key_equivalent) continue;
            MenuShortcut shortcut{gtk_accelerator(*custom->key_equivalent), "", std::nullopt};
            if (custom->checked) {
                // The target stays empty, since each check item has its own action; the shared
                // action below needs the key as text to tell items apart.
                shortcut.action = custom_check_action_name(custom->key);
            } else {
                shortcut.action = kCustomItemActionName;
                shortcut.target = std::to_string(custom->key);
            }
            // The first item with a key keeps it.
            const auto same_key = [&](const MenuShortcut& s) {
                return s.accelerator == shortcut.accelerator;
            };
            if (std::none_of(shortcuts.begin(), shortcuts.end(), same_key)) {
                shortcuts.push_back(std::move(shortcut));
            }
            continue;
        }
        const auto* standard = std::get_if<StandardItem>(&item.kind);
        if (standard == nullptr || !standard->enabled || !standard->key_equivalent) continue;
        const std::optional<std::string_view> action = gaction_name(standard->action);
        // No action of that name is installed, so a shortcut would have nothing to activate.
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
            // Stored under the same id that AppendItem writes as the menu item's target.
            about_items.emplace(about->id, about->about);
        }
    }
}

}  // namespace

AboutItems about_items(const MenuBar& bar) {
    AboutItems items;
    collect_about_items(bar.entries, items);
    return items;
}

GObjectPtr<GMenu> gmenu_from_items(const MenuBar& menu) {
    return menu_from_items(linux_menu_bar(menu).entries);
}

GObjectPtr<GMenu> gmenu_from_model(const MenuBar& bar) {
    const MenuBar shown = linux_menu_bar(bar);
    GObjectPtr<GMenu> menu(g_menu_new());
    for (const MenuItem& entry : shown.entries) {
        if (const auto* submenu = std::get_if<Submenu>(&entry.kind)) {
            // Appended straight to the bar rather than through menu_from_items, so the submenus
            // become its direct entries and are not wrapped in a section.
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
    // Done first because it is the one step here that can report failure; on an error the actions
    // and the menu shown are not yet touched.
    if (auto set = set_menu_shortcuts(application_, menu_shortcuts(bar)); !set) return set;
    install_menu_actions(application_);
    if (custom_item_activated_)
        install_custom_item_actions(application_, bar, custom_item_activated_);
    // Installed again for each bar, since the action carries the About table it was created with.
    install_about_action(application_, about_items(bar));
    GObjectPtr<GMenu> menu = gmenu_from_model(bar);
    // Windows take the application's menu bar model once, when they are realised; a new
    // model would not reach them. So a bar set before is emptied and filled instead, and
    // its windows follow the change.
    GMenuModel* shown = gtk_application_get_menubar(application_);
    if (shown == nullptr || !G_IS_MENU(shown)) {
        gtk_application_set_menubar(application_, G_MENU_MODEL(menu.get()));
        return {};
    }
    g_menu_remove_all(G_MENU(shown));
    const int count = g_menu_model_get_n_items(G_MENU_MODEL(menu.get()));
    for (int i = 0; i < count; ++i) {
        // Copies the entry's attributes and its link to the submenu, so the submenus built above
        // are shared and live on after `menu` is released.
        GObjectPtr<GMenuItem> entry(g_menu_item_new_from_model(G_MENU_MODEL(menu.get()), i));
        g_menu_append_item(G_MENU(shown), entry.get());
    }
    return {};
}

std::expected<void, MenuError> GtkAppMenuHost::set_windows_menu(const Submenu&) { return {}; }

std::expected<void, MenuError> GtkAppMenuHost::set_help_menu(const Submenu&) { return {}; }

}  // namespace tallowick::shell::gtk
