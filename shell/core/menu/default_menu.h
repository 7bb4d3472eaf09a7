#pragma once
// The application's standard menu bar: the application, File, Edit, View, Window and Help
// submenus with the usual commands and their key equivalents.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "about_info.h"
#include "menu_error.h"
#include "menu_model.h"

namespace tallowick::shell {

// The product values the standard menu shows.
struct MenuProductInfo {
    std::string product_name;                // title of the application submenu
    std::string package_name;                // About panel: name
    std::string package_version;             // About panel: version, as text
    std::optional<std::string> copyright{};  // About panel: copyright line
    std::optional<std::string> publisher{};  // About panel: authors, as a one-element list
};

// The About panel's values for `product`: name, version and, when present, copyright and
// the publisher as the only author. Fails when a text is not valid UTF-8.
[[nodiscard]] std::expected<AboutInfo, MenuError> make_about_info(const MenuProductInfo& product);

// Builds the standard menu bar. `running_application_name` is the name the system reports
// for the running process (empty when it reports none); the About, Hide and Quit labels
// are made from it. Creation runs in a fixed order (About values, Window, Help, the
// application submenu, File, Edit, View, the bar) and the first failure is returned.
[[nodiscard]] std::expected<MenuBar, MenuError> build_default_menu(
    const MenuProductInfo& product, std::string_view running_application_name);

}  // namespace tallowick::shell
