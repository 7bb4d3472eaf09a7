#include "menu_bar.h"

#include "gobject_ptr.h"

namespace tallowick::shell::gtk {

void install_menu_bar(GtkApplication* application) {
    // Empty until the application menu is realised here.
    GObjectPtr<GMenu> menu_bar(g_menu_new());
    gtk_application_set_menubar(application, G_MENU_MODEL(menu_bar.get()));
}

}  // namespace tallowick::shell::gtk
