#pragma once
// The standard menu for the built-in configuration record.

#include <expected>
#include <string_view>

#include "default_menu.h"
#include "menu_error.h"
#include "menu_model.h"
#include "product_config.h"

namespace tallowick::shell {

// The values the menu shows, read from `config`: the product name as the application
// submenu's title; the package name and version text for the About panel; the bundle's
// copyright and publisher (absent in the shipped record).
[[nodiscard]] MenuProductInfo menu_product_info(const ProductConfig& config);

// `build_default_menu(menu_product_info(config), running_application_name)`.
[[nodiscard]] std::expected<MenuBar, MenuError> build_default_menu(
    const ProductConfig& config, std::string_view running_application_name);

}  // namespace tallowick::shell
