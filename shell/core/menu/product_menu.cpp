#include "product_menu.h"

#include "semantic_version.h"

namespace tallowick::shell {

MenuProductInfo menu_product_info(const ProductConfig& config) {
    return MenuProductInfo{
        .product_name = config.product_name,
        .package_name = config.package.name,
        .package_version = to_string(config.package.version),
        .copyright = config.bundle.copyright,
        .publisher = config.bundle.publisher,
    };
}

std::expected<MenuBar, MenuError> build_default_menu(const ProductConfig& config,
                                                     std::string_view running_application_name) {
    return build_default_menu(menu_product_info(config), running_application_name);
}

}  // namespace tallowick::shell
