#pragma once
// The application's menu bar: the standard menu for the built-in configuration, shown at
// the top of the screen while the application is active.

#import <AppKit/AppKit.h>

#include <expected>
#include <string>

#include "menu_error.h"
#include "menu_registry.h"
#include "product_config.h"

namespace tallowick::shell::cocoa {

// Builds the standard menu bar for `config`, labelled with the name the system reports for
// the running process, and installs it as `application`'s main menu with its Window and
// Help menus. The bar is then kept in `registry` as the application menu. Gives the bar's
// identifier, or the first error of building or installing it.
[[nodiscard]] std::expected<std::string, MenuError> install_menu_bar(NSApplication* application,
                                                                     const ProductConfig& config,
                                                                     MenuRegistry& registry);

}  // namespace tallowick::shell::cocoa
