/*
 * Installs the application actions that menu items and shortcuts activate, and carries them out.
 * The kCommands table joins each standard action to its name and function; gaction_name and
 * install_menu_actions both read it, so menus and installed actions agree. Window and editing
 * commands look for their window when they run, not when they are installed. About and custom
 * items pass a string target that the callback looks up or parses. Each handler owns its data
 * through connect_with_owned_data, so the data goes when the handler does.
 */
#include "menu_actions.h"

#include <webkit/webkit.h>

#include <charconv>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "about_dialog.h"
#include "fatal.h"
#include "gobject_ptr.h"

namespace tallowick::shell::gtk {
namespace {

// Searches depth first, starting with the widget itself, so the first web view in child order
// wins; null when there is none.
[[nodiscard]] GtkWidget* first_web_view(GtkWidget* widget) {
    if (WEBKIT_IS_WEB_VIEW(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = first_web_view(child)) return found;
    }
    return nullptr;
}

// The window that has keyboard focus (the About dialog included); else the application's
// most recently focused window; null when there is none.
[[nodiscard]] GtkWindow* key_window(GtkApplication* application) {
    GListModel* toplevels = gtk_window_get_toplevels();
    const guint count = g_list_model_get_n_items(toplevels);
    for (guint i = 0; i < count; ++i) {
        GObjectPtr<GtkWindow> window(GTK_WINDOW(g_list_model_get_item(toplevels, i)));
        // The list keeps its own reference, so the window outlives this one.
        if (gtk_window_is_active(window.get())) return window.get();
    }
    return gtk_application_get_active_window(application);
}

// The web view of `window` that takes editing commands: the one holding keyboard focus,
// else the first in the window; null when the window has none.
[[nodiscard]] GtkWidget* editing_web_view(GtkWindow* window) {
    // Climbs from the focused widget, since focus may lie on something inside the web view.
    // Without a focused widget the loop does not run and the search from the top decides.
    for (GtkWidget* widget = gtk_window_get_focus(window); widget != nullptr;
         widget = gtk_widget_get_parent(widget)) {
        if (WEBKIT_IS_WEB_VIEW(widget)) return widget;
    }
    return first_web_view(GTK_WIDGET(window));
}

using CommandFunction = void (*)(GtkApplication*) noexcept;

// One row of kCommands. `run` is a plain function pointer without data of its own; the application
// reaches it through CommandTarget.
struct Command {
    MenuAction action;
    std::string_view name;
    CommandFunction run;
};

// Does nothing when there is no window, or when the window holds no web view.
void run_editing_command(GtkApplication* application, const char* command) noexcept {
    GtkWindow* window = key_window(application);
    if (window == nullptr) return;
    if (GtkWidget* web_view = editing_web_view(window)) {
        webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(web_view), command);
    }
}

// Makes a function of the CommandFunction type for each command name, so that editing commands fit
// in the table beside the window commands.
template <const char* kCommand>
void editing(GtkApplication* application) noexcept {
    run_editing_command(application, kCommand);
}

// Named arrays because a string literal cannot be a template argument; `editing` needs an object
// with static storage.
constexpr char kUndo[] = WEBKIT_EDITING_COMMAND_UNDO;
constexpr char kRedo[] = WEBKIT_EDITING_COMMAND_REDO;
constexpr char kCut[] = WEBKIT_EDITING_COMMAND_CUT;
constexpr char kCopy[] = WEBKIT_EDITING_COMMAND_COPY;
constexpr char kPaste[] = WEBKIT_EDITING_COMMAND_PASTE;
constexpr char kSelectAll[] = WEBKIT_EDITING_COMMAND_SELECT_ALL;

// Asks the window to close exactly as its close button does: "close-request" runs first
// and may keep the window open.
void close_key_window(GtkApplication* application) noexcept {
    if (GtkWindow* window = key_window(application)) gtk_window_close(window);
}

void minimise_key_window(GtkApplication* application) noexcept {
    if (GtkWindow* window = key_window(application)) gtk_window_minimize(window);
}

// Zoom toggles between the window's own size and the largest the screen allows.
void zoom_key_window(GtkApplication* application) noexcept {
    GtkWindow* window = key_window(application);
    if (window == nullptr) return;
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
}

void toggle_key_window_full_screen(GtkApplication* application) noexcept {
    GtkWindow* window = key_window(application);
    if (window == nullptr) return;
    if (gtk_window_is_fullscreen(window)) {
        gtk_window_unfullscreen(window);
    } else {
        gtk_window_fullscreen(window);
    }
}

// Linux desktops cannot hide an application: Hide minimises every one of its windows.
void minimise_application_windows(GtkApplication* application) noexcept {
    // The list belongs to the application and is not freed here.
    for (GList* node = gtk_application_get_windows(application); node != nullptr;
         node = node->next) {
        gtk_window_minimize(GTK_WINDOW(node->data));
    }
}

// Ends the run loop at once; windows get no close request.
void quit_application(GtkApplication* application) noexcept {
    g_application_quit(G_APPLICATION(application));
}

// A new standard command needs a row here and nothing else in this table's users. Names have no
// prefix: "copy" is what a menu item calls "app.copy". An action without a row gets no name from
// gaction_name, and so neither an action on its menu item nor a shortcut.
constexpr Command kCommands[] = {
    {MenuAction::hide, "hide", &minimise_application_windows},
    {MenuAction::terminate, "quit", &quit_application},
    {MenuAction::perform_close, "close-window", &close_key_window},
    {MenuAction::undo, "undo", &editing<kUndo>},
    {MenuAction::redo, "redo", &editing<kRedo>},
    {MenuAction::cut, "cut", &editing<kCut>},
    {MenuAction::copy, "copy", &editing<kCopy>},
    {MenuAction::paste, "paste", &editing<kPaste>},
    {MenuAction::select_all, "select-all", &editing<kSelectAll>},
    {MenuAction::toggle_full_screen, "toggle-full-screen", &toggle_key_window_full_screen},
    {MenuAction::perform_miniaturize, "minimize", &minimise_key_window},
    {MenuAction::perform_zoom, "zoom", &zoom_key_window},
};

struct CommandTarget {
    GtkApplication* application;  // owns the action, so outlives this
    CommandFunction run;
};

void command_activated_cb(GSimpleAction*, GVariant*, gpointer data) noexcept {
    const auto& target = *static_cast<const CommandTarget*>(data);
    target.run(target.application);
}

struct AboutTarget {
    GtkApplication* application;  // owns the action, so outlives this
    AboutItems items;
};

void about_activated_cb(GSimpleAction*, GVariant* item_id, gpointer data) noexcept {
    const auto& target = *static_cast<const AboutTarget*>(data);
    guard_system_callback("about", [&] {
        // The action is created with a string parameter type, so `item_id` holds a string. An id
        // that is not in the table does nothing.
        const auto item = target.items.find(g_variant_get_string(item_id, nullptr));
        if (item == target.items.end()) return;
        show_about_dialog(item->second, target.application);
    });
}

struct CustomTarget {
    CustomItemActivated activated;
};

void custom_item_activated_cb(GSimpleAction*, GVariant* key_text, gpointer data) noexcept {
    const auto& target = *static_cast<const CustomTarget*>(data);
    guard_system_callback("page menu item", [&] {
        const std::string_view text = g_variant_get_string(key_text, nullptr);
        std::uint64_t key = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key);
        // The whole text must be one number that fits: "12" activates 12, while "12x" stops before
        // the end, and an empty or too large value sets `error`; both are ignored.
        if (error == std::errc() && end == text.data() + text.size()) target.activated(key);
    });
}

// The key is stored with the action because a check action takes no parameter: GTK draws a check
// mark for a boolean state without a target.
struct CheckTarget {
    CustomItemActivated activated;
    std::uint64_t key;
};

// The check mark follows the item: the page's model turns it over and the menu is shown
// again with the new state, so the action itself changes nothing here.
void check_item_activated_cb(GSimpleAction*, GVariant*, gpointer data) noexcept {
    const auto& target = *static_cast<const CheckTarget*>(data);
    guard_system_callback("page menu check item", [&] { target.activated(target.key); });
}

// The pointers lead into `items`, so they are valid only while the caller's menu bar is alive and
// unchanged.
void collect_check_items(const std::vector<MenuItem>& items,
                         std::vector<const CustomItem*>& found) {
    for (const MenuItem& item : items) {
        if (const auto* submenu = std::get_if<Submenu>(&item.kind)) {
            collect_check_items(submenu->items, found);
        } else if (const auto* custom = std::get_if<CustomItem>(&item.kind)) {
            // True when the item can carry a mark, even if the mark is off now, which matches the
            // choice AppendItem makes.
            if (custom->checked) found.push_back(custom);
        }
    }
}

}  // namespace

// The menu, the shortcuts and the installer all take the name from here, so they agree: key 7
// gives "page-check-7".
std::string custom_check_action_name(std::uint64_t key) {
    return "page-check-" + std::to_string(key);
}

void install_custom_item_actions(GtkApplication* application, const MenuBar& bar,
                                 CustomItemActivated activated) {
    const std::string name(kCustomItemActionName);
    GObjectPtr<GSimpleAction> action(g_simple_action_new(name.c_str(), G_VARIANT_TYPE_STRING));
    connect_with_owned_data(action.get(), "activate", &custom_item_activated_cb,
                            std::make_unique<CustomTarget>(activated));
    // Adding an action replaces one of the same name, so a repeated install puts the new callback
    // in force. The map takes its own reference.
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));

    std::vector<const CustomItem*> checks;
    collect_check_items(bar.entries, checks);
    for (const CustomItem* item : checks) {
        const std::string check_name = custom_check_action_name(item->key);
        // A floating variant, which both setting the state and creating the action take over, so
        // neither path below releases it.
        GVariant* state = g_variant_new_boolean(item->checked.value_or(false));
        GAction* existing =
            g_action_map_lookup_action(G_ACTION_MAP(application), check_name.c_str());
        // An action already there gets only the new state; its handler keeps the callback and key
        // it was created with.
        if (existing != nullptr && G_IS_SIMPLE_ACTION(existing)) {
            g_simple_action_set_state(G_SIMPLE_ACTION(existing), state);
            continue;
        }
        GObjectPtr<GSimpleAction> check(
            g_simple_action_new_stateful(check_name.c_str(), nullptr, state));
        connect_with_owned_data(check.get(), "activate", &check_item_activated_cb,
                                std::make_unique<CheckTarget>(activated, item->key));
        g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(check.get()));
    }
}

// The view returned points to a string literal in the table, so it stays valid for the whole run.
std::optional<std::string_view> gaction_name(MenuAction action) {
    for (const Command& command : kCommands) {
        if (command.action == action) return command.name;
    }
    return std::nullopt;
}

void install_menu_actions(GtkApplication* application) {
    for (const Command& command : kCommands) {
        // A string_view does not promise a closing null character, which the C function needs.
        const std::string name(command.name);
        GObjectPtr<GSimpleAction> action(g_simple_action_new(name.c_str(), nullptr));
        connect_with_owned_data(action.get(), "activate", &command_activated_cb,
                                std::make_unique<CommandTarget>(application, command.run));
        g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
    }
}

void install_about_action(GtkApplication* application, AboutItems items) {
    const std::string name(kAboutActionName);
    GObjectPtr<GSimpleAction> action(g_simple_action_new(name.c_str(), G_VARIANT_TYPE_STRING));
    // The table moves into the new action's data. A later call replaces the action, so lookups
    // then use the newer items.
    connect_with_owned_data(action.get(), "activate", &about_activated_cb,
                            std::make_unique<AboutTarget>(application, std::move(items)));
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
}

}  // namespace tallowick::shell::gtk
