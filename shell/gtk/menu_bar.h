#pragma once
// The application's menu bar: the standard menu for the built-in configuration, shown in
// every application window below its title bar.

#include <gtk/gtk.h>

#include <expected>
#include <string>

#include "menu_error.h"
#include "menu_registry.h"
#include "product_config.h"

namespace tallowick::shell::gtk {

// Names the running program after the product (so the menu reads "About Tallowick"),
// builds the standard menu bar for `config` and installs it in `application`: its
// actions, its keyboard shortcuts and the bar itself. The bar is then kept in `registry`
// as the application menu. Gives the bar's identifier, or the first error of building or
// installing it.
[[nodiscard]] std::expected<std::string, MenuError> install_menu_bar(GtkApplication* application,
                                                                     const ProductConfig& config,
                                                                     MenuRegistry& registry);

}  // namespace tallowick::shell::gtk
