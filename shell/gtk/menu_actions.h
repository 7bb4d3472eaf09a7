#pragma once
// The application actions behind the menu's commands. Each one acts where the command
// belongs: editing commands on the key window's web view, window commands on the key
// window, Hide and Quit on the application.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "about_info.h"
#include "menu_action.h"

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

}  // namespace tallowick::shell::gtk
