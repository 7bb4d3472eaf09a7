#pragma once
// The operation groups that pages reach through the bridge.

#include <functional>
#include <string>

#include "event_hub.h"
#include "operation_table.h"
#include "page_menu.h"
#include "platform_host.h"
#include "resource_table.h"

namespace tallowick::shell::bridge {

// Who the application is, for the app group.
struct AppIdentity {
    std::string name;
    std::string version;
    std::string identifier;
};

// The shell's own version text.
[[nodiscard]] std::string_view shell_version();

// name, version, identifier, bundle_type, shell_version, register_listener,
// remove_listener. `app_events` holds the application-level listeners.
[[nodiscard]] OperationGroup app_group(AppIdentity identity, EventHub& app_events);

// listen, unlisten, emit, emit_to.
[[nodiscard]] OperationGroup event_group(EventHub& events);

// The application's directories and the user's, as resolve_directory reports them.
struct PathContext {
    Directories directories;
    std::string identifier;
    std::function<std::string()> working_directory;
};

// basename, dirname, extname, is_absolute, join, normalize, resolve, resolve_directory.
[[nodiscard]] OperationGroup path_group(PathContext context);

// close.
[[nodiscard]] OperationGroup resources_group(ResourceTable& resources);

// internal_toggle_maximize, and the questions of window_query_rows.
[[nodiscard]] OperationGroup window_group(Host& host);

// available_monitors, current_monitor, primary_monitor, monitor_from_point,
// cursor_position, get_all_windows, inner/outer_position, inner/outer_size, scale_factor,
// theme, title and the is_* questions. A window is named by the optional argument
// "label"; without it the caller's own window is meant.
[[nodiscard]] OperationTable<Host> window_query_rows();

// get_all_webviews, webview_position, webview_size, internal_toggle_devtools.
[[nodiscard]] OperationGroup webview_group(Host& host);

// new, from_bytes, from_path, rgba, size. Images live in `resources`.
[[nodiscard]] OperationGroup image_group(Host& host, ResourceTable& resources);

// new, create_default, append, prepend, insert, remove, remove_at, items, get, text,
// set_text, is_enabled, set_enabled, is_checked, set_checked, set_accelerator, set_icon,
// set_as_app_menu, set_as_window_menu, popup, set_as_windows_menu_for_nsapp,
// set_as_help_menu_for_nsapp. Menus and items live in `resources`; images for icons too.
// A menu bar the group shows is installed through the host's AppMenuHost and then kept in
// `registry` as the application menu.
[[nodiscard]] OperationGroup menu_group(Host& host, ResourceTable& resources, PageMenus& menus,
                                        MenuRegistry& registry);

// What a tray icon shows when the page leaves it out.
struct TrayDefaults {
    std::string title;      // the application's name
    std::string icon_name;  // the application's icon in the desktop's icon theme
};

// Events that tray icons raise, for every page that listens.
inline constexpr std::string_view kTrayIconClicked = "tray-icon-clicked";
inline constexpr std::string_view kTrayIconScrolled = "tray-icon-scrolled";
inline constexpr std::string_view kTrayMenuItemActivated = "tray-menu-item-activated";

// new, get_by_id, remove_by_id and the setters (set_icon, set_icon_as_template, set_menu,
// set_show_menu_on_left_click, set_temp_dir_path, set_title, set_tooltip, set_visible).
// Tray icons live in `resources`; the port shows them (Host::create_status_item). A tray
// icon's menu is a page menu from `menus`, shown again after every change to it.
[[nodiscard]] OperationGroup tray_group(Host& host, ResourceTable& resources, EventHub& events,
                                        PageMenus& menus, TrayDefaults defaults);

// Answers' shapes, shared by the groups: {x, y}, {width, height}, and a monitor record
// {name, position, size, workArea: {position, size}, scaleFactor}.
[[nodiscard]] Json point_json(const Point& point);
[[nodiscard]] Json size_json(const Size& size);
[[nodiscard]] Json monitor_json(const Monitor& monitor);
// The monitor whose area holds the point (edges: left and top inside, right and bottom
// outside).
[[nodiscard]] std::optional<std::size_t> monitor_at(const Monitors& monitors, double x, double y);
// The window a call names: its optional argument "label", else the caller's window.
[[nodiscard]] std::string window_label(const Call& call, const Args& args);

// What each group's operations take and answer, for the page API's reference.
[[nodiscard]] std::vector<OperationDoc> app_operation_docs();
[[nodiscard]] std::vector<OperationDoc> event_operation_docs();
[[nodiscard]] std::vector<OperationDoc> path_operation_docs();
[[nodiscard]] std::vector<OperationDoc> resources_operation_docs();
[[nodiscard]] std::vector<OperationDoc> window_operation_docs();
[[nodiscard]] std::vector<OperationDoc> webview_operation_docs();
[[nodiscard]] std::vector<OperationDoc> image_operation_docs();
[[nodiscard]] std::vector<OperationDoc> menu_operation_docs();
[[nodiscard]] std::vector<OperationDoc> tray_operation_docs();

}  // namespace tallowick::shell::bridge
