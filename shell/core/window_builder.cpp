#include "window_builder.h"

#include <utility>

#include "port.h"

namespace tallowick::shell {

WindowBuilder::WindowBuilder(App& app, std::string label, NetworkAddress start_address)
    : app_(app) {
    options_.label = std::move(label);
    options_.start_address = std::move(start_address);
}

WindowBuilder& WindowBuilder::title(std::string title) {
    options_.title = std::move(title);
    return *this;
}

WindowBuilder& WindowBuilder::inner_size(LogicalSize size) {
    options_.inner_size = size;
    return *this;
}

WindowBuilder& WindowBuilder::resizable(bool on) {
    options_.resizable = on;
    return *this;
}

WindowBuilder& WindowBuilder::transparent_title_bar(bool on) {
    options_.title_bar.transparent = on;
    return *this;
}

WindowBuilder& WindowBuilder::hidden_title(bool on) {
    options_.title_bar.title_hidden = on;
    return *this;
}

WindowBuilder& WindowBuilder::full_size_content(bool on) {
    options_.title_bar.full_size_content = on;
    return *this;
}

WindowBuilder& WindowBuilder::initialization_script(std::string_view source) {
    options_.initialization_scripts.emplace_back(source);
    return *this;
}

WindowBuilder& WindowBuilder::navigation_hook(NavigationHook hook) {
    options_.navigation_hook = std::move(hook);
    return *this;
}

std::expected<WindowHandles, ShellError> WindowBuilder::build() {
    if (options_.label.empty()) return std::unexpected(ShellError{"a window needs a label"});
    if (options_.inner_size.width == 0 || options_.inner_size.height == 0) {
        return std::unexpected(ShellError{"window '" + options_.label + "' has an empty size"});
    }
    if (app_.has_window(options_.label)) {
        return std::unexpected(
            ShellError{"a window labelled '" + options_.label + "' already exists"});
    }
    std::string label = options_.label;
    if (auto created = app_.port().create_window(app_, std::move(options_)); !created) {
        return std::unexpected(std::move(created.error()));
    }
    static_cast<void>(app_.add_window_label(label));
    return WindowHandles{WindowHandle{label}, WebViewHandle{label}};
}

}  // namespace tallowick::shell
