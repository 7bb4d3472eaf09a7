#pragma once
// The application actions behind the menu's commands. Each one acts where the command
// belongs: editing commands on the key window's web view, window commands on the key
// window, Hide and Quit on the application.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "about_info.h"
#include "menu_action.h"
#include "menu_model.h"

namespace tallowick::shell::gtk {

// The application action (in the "app" group) that carries out `action`, e.g. "copy";
// nothing for a command this port leaves out (Hide Others).
[[nodiscard]] std::optional<std::string_view> gaction_name(MenuAction action);

// The About items' application action; its parameter is the item's identifier.
inline constexpr std::string_view kAboutActionName = "about";

// What each About item carries, by item identifier.
using AboutItems = std::map<std::string, std::optional<AboutInfo>, std::less<>>;

// Adds an action for every command `gaction_name` names to `application`, replacing any
// action of the same name.
void install_menu_actions(GtkApplication* application);

// Adds (or replaces) the About action: given an item's identifier, it opens the About
// dialog with what that item carries. An identifier not in `items` opens nothing.
void install_about_action(GtkApplication* application, AboutItems items);

// The action of a page's plain items; its parameter is the item's key in decimal.
inline constexpr std::string_view kCustomItemActionName = "page-item";
// The action of a page's check item: stateful (its state is the check mark), one per item.
[[nodiscard]] std::string custom_check_action_name(std::uint64_t key);

// Told the key of the custom item the user chose.
using CustomItemActivated = std::function<void(std::uint64_t key)>;

// Adds (or replaces) the actions the custom items of `bar` need: the plain items' action,
// and one action per check item, whose state becomes the item's check mark.
void install_custom_item_actions(GtkApplication* application, const MenuBar& bar,
                                 CustomItemActivated activated);

}  // namespace tallowick::shell::gtk
