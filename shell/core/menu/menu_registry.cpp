#include "menu_registry.h"

#include <utility>

namespace tallowick::shell {

void MenuRegistry::set_application_menu(MenuBar bar) {
    auto kept = std::make_shared<const MenuBar>(std::move(bar));
    const std::lock_guard lock(mutex_);
    menus_.insert_or_assign(kept->id, kept);
    application_menu_ = std::move(kept);
}

std::shared_ptr<const MenuBar> MenuRegistry::application_menu() const {
    const std::lock_guard lock(mutex_);
    return application_menu_;
}

std::shared_ptr<const MenuBar> MenuRegistry::find(std::string_view id) const {
    const std::lock_guard lock(mutex_);
    const auto found = menus_.find(id);
    return found == menus_.end() ? nullptr : found->second;
}

}  // namespace tallowick::shell
