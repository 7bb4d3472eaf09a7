#include "menu_shortcuts.h"

#include <memory>
#include <utility>

#include "gobject_ptr.h"

namespace tallowick::shell::gtk {
namespace {

constexpr char kStateKey[] = "tallowick-menu-shortcuts";        // on the application
constexpr char kControllerName[] = "tallowick-menu-shortcuts";  // on each window

struct ShortcutTarget {
    explicit ShortcutTarget(GtkApplication* application, std::string action_name,
                            std::optional<std::string> action_target)
        : action(std::move(action_name)), target(std::move(action_target)) {
        g_weak_ref_init(&this->application, application);
    }
    ~ShortcutTarget() { g_weak_ref_clear(&application); }
    ShortcutTarget(const ShortcutTarget&) = delete;
    ShortcutTarget& operator=(const ShortcutTarget&) = delete;

    GWeakRef application;
    std::string action;
    std::optional<std::string> target;
};

void delete_target(gpointer data) noexcept { delete static_cast<ShortcutTarget*>(data); }

gboolean activate_menu_action_cb(GtkWidget*, GVariant*, gpointer data) noexcept {
    auto& target = *static_cast<ShortcutTarget*>(data);
    GObjectPtr<GActionGroup> actions(
        static_cast<GActionGroup*>(g_weak_ref_get(&target.application)));
    const char* name = target.action.c_str();
    if (!actions || !g_action_group_has_action(actions.get(), name) ||
        !g_action_group_get_action_enabled(actions.get(), name)) {
        return FALSE;
    }
    g_action_group_activate_action(
        actions.get(), name,
        target.target ? g_variant_new_string(target.target->c_str()) : nullptr);
    return TRUE;
}

void attach_shortcuts(GtkWindow* window, GListModel* shortcuts) {
    if (g_object_get_data(G_OBJECT(window), kControllerName) != nullptr) return;
    GtkEventController* controller = gtk_shortcut_controller_new_for_model(shortcuts);
    gtk_event_controller_set_name(controller, kControllerName);
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_BUBBLE);
    gtk_widget_add_controller(GTK_WIDGET(window), controller);
    g_object_set_data(G_OBJECT(window), kControllerName, controller);
}

void toplevels_changed_cb(GListModel* toplevels, guint position, guint, guint added,
                          gpointer shortcuts) noexcept {
    for (guint i = position; i < position + added; ++i) {
        GObjectPtr<GtkWindow> window(GTK_WINDOW(g_list_model_get_item(toplevels, i)));
        attach_shortcuts(window.get(), G_LIST_MODEL(shortcuts));
    }
}

// The application's shortcut list, shared by every window's controller, and the watch on
// the process's windows; both end with the application.
struct ShortcutState {
    GObjectPtr<GListStore> shortcuts{g_list_store_new(GTK_TYPE_SHORTCUT)};
    gulong toplevels_handler = 0;

    ShortcutState() {
        GListModel* toplevels = gtk_window_get_toplevels();
        toplevels_handler = g_signal_connect(toplevels, "items-changed",
                                             G_CALLBACK(toplevels_changed_cb), shortcuts.get());
        toplevels_changed_cb(toplevels, 0, 0, g_list_model_get_n_items(toplevels), shortcuts.get());
    }
    ~ShortcutState() { g_signal_handler_disconnect(gtk_window_get_toplevels(), toplevels_handler); }
    ShortcutState(const ShortcutState&) = delete;
    ShortcutState& operator=(const ShortcutState&) = delete;
};

void delete_state(gpointer data) noexcept { delete static_cast<ShortcutState*>(data); }

[[nodiscard]] ShortcutState& shortcut_state(GtkApplication* application) {
    auto* state = static_cast<ShortcutState*>(g_object_get_data(G_OBJECT(application), kStateKey));
    if (state == nullptr) {
        state = new ShortcutState;
        g_object_set_data_full(G_OBJECT(application), kStateKey, state, &delete_state);
    }
    return *state;
}

}  // namespace

std::expected<void, MenuError> set_menu_shortcuts(GtkApplication* application,
                                                  const std::vector<MenuShortcut>& shortcuts) {
    std::vector<GObjectPtr<GtkShortcut>> made;
    made.reserve(shortcuts.size());
    for (const MenuShortcut& shortcut : shortcuts) {
        GtkShortcutTrigger* trigger =
            gtk_shortcut_trigger_parse_string(shortcut.accelerator.c_str());
        if (trigger == nullptr) {
            return std::unexpected(MenuError{"the keyboard shortcut \"" + shortcut.accelerator +
                                             "\" of the menu action \"" + shortcut.action +
                                             "\" is not a valid GTK accelerator"});
        }
        auto target =
            std::make_unique<ShortcutTarget>(application, shortcut.action, shortcut.target);
        GtkShortcutAction* action =
            gtk_callback_action_new(&activate_menu_action_cb, target.release(), &delete_target);
        made.emplace_back(gtk_shortcut_new(trigger, action));  // takes trigger and action
    }

    GListStore* store = shortcut_state(application).shortcuts.get();
    std::vector<gpointer> items;
    items.reserve(made.size());
    for (const auto& shortcut : made) items.push_back(shortcut.get());
    g_list_store_splice(store, 0, g_list_model_get_n_items(G_LIST_MODEL(store)), items.data(),
                        static_cast<guint>(items.size()));
    return {};
}

}  // namespace tallowick::shell::gtk
