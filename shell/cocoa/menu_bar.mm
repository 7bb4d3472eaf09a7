#include "menu_bar.h"

#include "app_menu_install.h"
#include "nsmenu_from_model.h"
#include "product_menu.h"
#include "text.h"

namespace tallowick::shell::cocoa {

std::expected<std::string, MenuError> install_menu_bar(NSApplication* application,
                                                       const ProductConfig& config,
                                                       MenuRegistry& registry) {
    // An empty name when the system gives none: the labels then read "About", "Hide", "Quit".
    NSString* running_name = [[NSRunningApplication currentApplication] localizedName];
    CocoaAppMenuHost host(application);
    return set_up_application_menu(menu_product_info(config), std_string(running_name), host,
                                   registry);
}

}  // namespace tallowick::shell::cocoa
