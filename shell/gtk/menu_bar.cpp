#include "menu_bar.h"

#include "app_menu_install.h"
#include "gmenu_from_model.h"
#include "product_menu.h"

namespace tallowick::shell::gtk {

std::expected<std::string, MenuError> install_menu_bar(GtkApplication* application,
                                                       const ProductConfig& config,
                                                       MenuRegistry& registry) {
    // The name the system reports for the running program; without it GLib reports the
    // executable's name ("tallowick").
    g_set_application_name(config.product_name.c_str());
    GtkAppMenuHost host(application);
    return set_up_application_menu(menu_product_info(config), g_get_application_name(), host,
                                   registry);
}

}  // namespace tallowick::shell::gtk
