#pragma once

#include <gtk/gtk.h>

namespace tallowick::shell::gtk {

// Installs the application's menu bar model; windows show it below their title bar.
void install_menu_bar(GtkApplication* application);

}  // namespace tallowick::shell::gtk
