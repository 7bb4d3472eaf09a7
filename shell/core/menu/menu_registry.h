#pragma once
// The shell's registry of menus: every menu bar it keeps, by identifier, and which of
// them is the application menu. Safe to use from any thread.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "menu_model.h"

namespace tallowick::shell {

class MenuRegistry {
public:
    // Keeps `bar` under its identifier (replacing a menu kept under the same one) and
    // makes it the application menu.
    void set_application_menu(MenuBar bar);

    // The application menu, or null before one is set.
    [[nodiscard]] std::shared_ptr<const MenuBar> application_menu() const;

    // The menu kept under `id`, or null.
    [[nodiscard]] std::shared_ptr<const MenuBar> find(std::string_view id) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const MenuBar>, std::less<>> menus_;
    std::shared_ptr<const MenuBar> application_menu_;
};

}  // namespace tallowick::shell
