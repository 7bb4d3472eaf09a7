#pragma once
// The application handle that the shell passes to the start-up hook.

#include <set>
#include <string>
#include <string_view>

#include "menu_registry.h"
#include "product_config.h"

namespace tallowick::shell {

class Port;

class App {
public:
    App(const ProductConfig& config, Port& port) : config_(config), port_(port) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    [[nodiscard]] const ProductConfig& config() const { return config_; }
    // The platform port the application runs on.
    [[nodiscard]] Port& port() { return port_; }
    // Every menu bar the application has shown, and the one it shows now.
    [[nodiscard]] MenuRegistry& menus() { return menus_; }

    // Labels of the windows (and their web views) that exist. A label names one window.
    [[nodiscard]] bool has_window(std::string_view label) const;
    [[nodiscard]] bool add_window_label(std::string label);  // false if taken
    void remove_window_label(std::string_view label);

private:
    const ProductConfig& config_;
    Port& port_;
    std::set<std::string, std::less<>> window_labels_;
    MenuRegistry menus_;
};

}  // namespace tallowick::shell
