#include "permission_catalogue.h"

#include <algorithm>
#include <ranges>

namespace tallowick {
namespace {

constexpr DefaultSet kInDefault = DefaultSet::included;
constexpr DefaultSet kNotDefault = DefaultSet::excluded;

// clang-format off
// The operation table. One row per operation; the column says whether the group's
// "default" permission set (granted to the application's own pages) includes it.
// Each group is sorted by name.

constexpr OperationEntry kApp[] = {
    {"bundle_type",                 kInDefault},
    {"default_window_icon",         kNotDefault},
    {"hide",                        kNotDefault},
    {"identifier",                  kInDefault},
    {"list_data_stores",            kNotDefault},
    {"name",                        kInDefault},
    {"register_listener",           kInDefault},
    {"remove_data_store",           kNotDefault},
    {"remove_listener",             kInDefault},
    {"set_dock_visibility",         kNotDefault},
    {"set_theme",                   kNotDefault},
    {"shell_version",               kInDefault},
    {"show",                        kNotDefault},
    {"version",                     kInDefault},
};

constexpr OperationEntry kEvent[] = {
    {"emit",                        kInDefault},
    {"emit_to",                     kInDefault},
    {"listen",                      kInDefault},
    {"unlisten",                    kInDefault},
};

constexpr OperationEntry kImage[] = {
    {"from_bytes",                  kInDefault},
    {"from_path",                   kInDefault},
    {"new",                         kInDefault},
    {"rgba",                        kInDefault},
    {"size",                        kInDefault},
};

constexpr OperationEntry kMenu[] = {
    {"append",                      kInDefault},
    {"create_default",              kInDefault},
    {"get",                         kInDefault},
    {"insert",                      kInDefault},
    {"is_checked",                  kInDefault},
    {"is_enabled",                  kInDefault},
    {"items",                       kInDefault},
    {"new",                         kInDefault},
    {"popup",                       kInDefault},
    {"prepend",                     kInDefault},
    {"remove",                      kInDefault},
    {"remove_at",                   kInDefault},
    {"set_accelerator",             kInDefault},
    {"set_as_app_menu",             kInDefault},
    {"set_as_help_menu_for_nsapp",  kInDefault},
    {"set_as_window_menu",          kInDefault},
    {"set_as_windows_menu_for_nsapp", kInDefault},
    {"set_checked",                 kInDefault},
    {"set_enabled",                 kInDefault},
    {"set_icon",                    kInDefault},
    {"set_text",                    kInDefault},
    {"text",                        kInDefault},
};

constexpr OperationEntry kPath[] = {
    {"basename",                    kInDefault},
    {"dirname",                     kInDefault},
    {"extname",                     kInDefault},
    {"is_absolute",                 kInDefault},
    {"join",                        kInDefault},
    {"normalize",                   kInDefault},
    {"resolve",                     kInDefault},
    {"resolve_directory",           kInDefault},
};

constexpr OperationEntry kResources[] = {
    {"close",                       kInDefault},
};

constexpr OperationEntry kTray[] = {
    {"get_by_id",                   kInDefault},
    {"new",                         kInDefault},
    {"remove_by_id",                kInDefault},
    {"set_icon",                    kInDefault},
    {"set_icon_as_template",        kInDefault},
    {"set_menu",                    kInDefault},
    {"set_show_menu_on_left_click", kInDefault},
    {"set_temp_dir_path",           kInDefault},
    {"set_title",                   kInDefault},
    {"set_tooltip",                 kInDefault},
    {"set_visible",                 kInDefault},
};

constexpr OperationEntry kWebview[] = {
    {"clear_all_browsing_data",     kNotDefault},
    {"create_webview",              kNotDefault},
    {"create_webview_window",       kNotDefault},
    {"get_all_webviews",            kInDefault},
    {"internal_toggle_devtools",    kInDefault},
    {"print",                       kNotDefault},
    {"reparent",                    kNotDefault},
    {"set_webview_auto_resize",     kNotDefault},
    {"set_webview_background_color", kNotDefault},
    {"set_webview_focus",           kNotDefault},
    {"set_webview_position",        kNotDefault},
    {"set_webview_size",            kNotDefault},
    {"set_webview_zoom",            kNotDefault},
    {"webview_close",               kNotDefault},
    {"webview_hide",                kNotDefault},
    {"webview_position",            kInDefault},
    {"webview_show",                kNotDefault},
    {"webview_size",                kInDefault},
};

constexpr OperationEntry kWindow[] = {
    {"available_monitors",          kInDefault},
    {"center",                      kNotDefault},
    {"close",                       kNotDefault},
    {"create",                      kNotDefault},
    {"current_monitor",             kInDefault},
    {"cursor_position",             kInDefault},
    {"destroy",                     kNotDefault},
    {"get_all_windows",             kInDefault},
    {"hide",                        kNotDefault},
    {"inner_position",              kInDefault},
    {"inner_size",                  kInDefault},
    {"internal_toggle_maximize",    kInDefault},
    {"is_always_on_top",            kInDefault},
    {"is_closable",                 kInDefault},
    {"is_decorated",                kInDefault},
    {"is_enabled",                  kInDefault},
    {"is_focused",                  kInDefault},
    {"is_fullscreen",               kInDefault},
    {"is_maximizable",              kInDefault},
    {"is_maximized",                kInDefault},
    {"is_minimizable",              kInDefault},
    {"is_minimized",                kInDefault},
    {"is_resizable",                kInDefault},
    {"is_visible",                  kInDefault},
    {"maximize",                    kNotDefault},
    {"minimize",                    kNotDefault},
    {"monitor_from_point",          kInDefault},
    {"outer_position",              kInDefault},
    {"outer_size",                  kInDefault},
    {"primary_monitor",             kInDefault},
    {"request_user_attention",      kNotDefault},
    {"scale_factor",                kInDefault},
    {"set_always_on_bottom",        kNotDefault},
    {"set_always_on_top",           kNotDefault},
    {"set_aspect_ratio",            kNotDefault},
    {"set_background_color",        kNotDefault},
    {"set_badge_count",             kNotDefault},
    {"set_badge_label",             kNotDefault},
    {"set_closable",                kNotDefault},
    {"set_content_protected",       kNotDefault},
    {"set_cursor_grab",             kNotDefault},
    {"set_cursor_icon",             kNotDefault},
    {"set_cursor_position",         kNotDefault},
    {"set_cursor_visible",          kNotDefault},
    {"set_decorations",             kNotDefault},
    {"set_effects",                 kNotDefault},
    {"set_enabled",                 kNotDefault},
    {"set_focus",                   kNotDefault},
    {"set_focusable",               kNotDefault},
    {"set_fullscreen",              kNotDefault},
    {"set_icon",                    kNotDefault},
    {"set_ignore_cursor_events",    kNotDefault},
    {"set_max_size",                kNotDefault},
    {"set_maximizable",             kNotDefault},
    {"set_min_size",                kNotDefault},
    {"set_minimizable",             kNotDefault},
    {"set_opacity",                 kNotDefault},
    {"set_overlay_icon",            kNotDefault},
    {"set_position",                kNotDefault},
    {"set_progress_bar",            kNotDefault},
    {"set_resizable",               kNotDefault},
    {"set_shadow",                  kNotDefault},
    {"set_size",                    kNotDefault},
    {"set_skip_taskbar",            kNotDefault},
    {"set_theme",                   kNotDefault},
    {"set_title",                   kNotDefault},
    {"set_title_bar_style",         kNotDefault},
    {"set_visible_on_all_workspaces", kNotDefault},
    {"show",                        kNotDefault},
    {"start_dragging",              kNotDefault},
    {"start_resize_dragging",       kNotDefault},
    {"theme",                       kInDefault},
    {"title",                       kInDefault},
    {"toggle_maximize",             kNotDefault},
    {"unmaximize",                  kNotDefault},
    {"unminimize",                  kNotDefault},
};

constexpr OperationGroupEntry kOperationGroups[] = {
    {"app",       kApp},
    {"event",     kEvent},
    {"image",     kImage},
    {"menu",      kMenu},
    {"path",      kPath},
    {"resources", kResources},
    {"tray",      kTray},
    {"webview",   kWebview},
    {"window",    kWindow},
};
// clang-format on

constexpr bool sorted_by_name(std::span<const OperationEntry> operations) {
    return std::ranges::adjacent_find(operations, std::ranges::greater_equal{},
                                      &OperationEntry::name) == operations.end();
}

constexpr std::size_t count_in_default(std::span<const OperationEntry> operations) {
    return static_cast<std::size_t>(
        std::ranges::count(operations, kInDefault, &OperationEntry::default_set));
}

// Sorted without repeats, so every operation (and every key built from it) is unique.
static_assert(sorted_by_name(kApp) && sorted_by_name(kEvent) && sorted_by_name(kImage) &&
              sorted_by_name(kMenu) && sorted_by_name(kPath) && sorted_by_name(kResources) &&
              sorted_by_name(kTray) && sorted_by_name(kWebview) && sorted_by_name(kWindow));
static_assert(std::ranges::adjacent_find(kOperationGroups, std::ranges::greater_equal{},
                                         &OperationGroupEntry::name) ==
              std::ranges::end(kOperationGroups));

// Group sizes, and how many operations each "default" set holds.
static_assert(std::size(kApp) == 14 && count_in_default(kApp) == 7);
static_assert(std::size(kEvent) == 4 && count_in_default(kEvent) == 4);
static_assert(std::size(kImage) == 5 && count_in_default(kImage) == 5);
static_assert(std::size(kMenu) == 22 && count_in_default(kMenu) == 22);
static_assert(std::size(kPath) == 8 && count_in_default(kPath) == 8);
static_assert(std::size(kResources) == 1 && count_in_default(kResources) == 1);
static_assert(std::size(kTray) == 11 && count_in_default(kTray) == 11);
static_assert(std::size(kWebview) == 18 && count_in_default(kWebview) == 4);
static_assert(std::size(kWindow) == 76 && count_in_default(kWindow) == 26);

template <class T>
const T* find_by_identifier(const std::vector<T>& items, std::string_view identifier) {
    const auto it = std::ranges::find(items, identifier, &T::identifier);
    return it == items.end() ? nullptr : &*it;
}

}  // namespace

std::span<const OperationGroupEntry> operation_groups() { return kOperationGroups; }

std::string permission_identifier(PermissionEffect effect, std::string_view operation) {
    std::string identifier = effect == PermissionEffect::allow ? "allow-" : "deny-";
    for (const char c : operation) identifier.push_back(c == '_' ? '-' : c);
    return identifier;
}

const Permission* CatalogueEntry::find_permission(std::string_view identifier) const {
    return find_by_identifier(permissions, identifier);
}

const PermissionSet* CatalogueEntry::find_set(std::string_view identifier) const {
    return find_by_identifier(sets, identifier);
}

PermissionCatalogue make_permission_catalogue() {
    PermissionCatalogue catalogue;
    PermissionSet umbrella_default{std::string(kDefaultSetName), {}};
    for (const OperationGroupEntry& group : kOperationGroups) {
        CatalogueEntry entry;
        PermissionSet group_default{std::string(kDefaultSetName), {}};
        for (const OperationEntry& operation : group.operations) {
            for (const PermissionEffect effect :
                 {PermissionEffect::allow, PermissionEffect::deny}) {
                entry.permissions.push_back({permission_identifier(effect, operation.name), effect,
                                             std::string(operation.name)});
            }
            if (operation.default_set == kInDefault) {
                group_default.members.push_back(
                    permission_identifier(PermissionEffect::allow, operation.name));
            }
        }
        entry.sets.push_back(std::move(group_default));
        umbrella_default.members.push_back(std::string(group.name) + ":" +
                                           std::string(kDefaultSetName));
        catalogue.emplace(std::string(group.name), std::move(entry));
    }
    CatalogueEntry umbrella;
    umbrella.sets.push_back(std::move(umbrella_default));
    catalogue.emplace(std::string(kUmbrellaGroup), std::move(umbrella));
    return catalogue;
}

}  // namespace tallowick
