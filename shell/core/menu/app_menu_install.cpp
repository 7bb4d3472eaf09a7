#include "app_menu_install.h"

#include <utility>

namespace tallowick::shell {

std::expected<void, MenuError> install_app_menu(const MenuBar& bar, AppMenuHost& host) {
    if (auto set = host.set_main_menu(bar); !set) return set;
    if (const Submenu* window = find_submenu(bar, kWindowMenuId)) {
        if (auto set = host.set_windows_menu(*window); !set) return set;
    }
    if (const Submenu* help = find_submenu(bar, kHelpMenuId)) {
        if (auto set = host.set_help_menu(*help); !set) return set;
    }
    return {};
}

std::expected<std::string, MenuError> set_up_application_menu(
    const MenuProductInfo& product, std::string_view running_application_name, AppMenuHost& host,
    MenuRegistry& registry) {
    auto bar = build_default_menu(product, running_application_name);
    if (!bar) return std::unexpected(std::move(bar.error()));
    if (auto installed = install_app_menu(*bar, host); !installed) {
        return std::unexpected(std::move(installed.error()));
    }
    std::string id = bar->id;
    registry.set_application_menu(std::move(*bar));
    return id;
}

}  // namespace tallowick::shell
