#include "menu_bar.h"

#include "app_menu_install.h"
#include "gmenu_from_model.h"
#include "product_menu.h"

namespace tallowick::shell::gtk {
namespace {

constexpr char kRegistryKey[] = "tallowick-menu-registry";

void delete_registry(gpointer registry) noexcept { delete static_cast<MenuRegistry*>(registry); }

}  // namespace

MenuRegistry& menu_registry(GtkApplication* application) {
    auto* registry =
        static_cast<MenuRegistry*>(g_object_get_data(G_OBJECT(application), kRegistryKey));
    if (registry == nullptr) {
        registry = new MenuRegistry;
        g_object_set_data_full(G_OBJECT(application), kRegistryKey, registry, &delete_registry);
    }
    return *registry;
}

std::expected<std::string, MenuError> install_menu_bar(GtkApplication* application,
                                                       const ProductConfig& config) {
    // The name the system reports for the running program; without it GLib reports the
    // executable's name ("tallowick").
    g_set_application_name(config.product_name.c_str());
    GtkAppMenuHost host(application);
    return set_up_application_menu(menu_product_info(config), g_get_application_name(), host,
                                   menu_registry(application));
}

}  // namespace tallowick::shell::gtk
