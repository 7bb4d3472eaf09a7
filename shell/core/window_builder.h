#pragma once
// Building a window together with the web view that fills it.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app.h"
#include "shell_error.h"
#include "url.h"

namespace tallowick::shell {

// A web view's navigation hook: receives the parsed address of a navigation and answers
// true to let the web view follow it, false to cancel it.
using NavigationHook = std::function<bool(const url::Url&)>;

// An address loaded from the network as it is (not through a scheme of the shell's own).
struct NetworkAddress {
    url::Url url;
};

// A size in logical (device-independent) units.
struct LogicalSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct TitleBarStyle {
    bool transparent = false;       // the window background shows through the title bar
    bool title_hidden = false;      // the title text is not drawn (the window keeps it)
    bool full_size_content = true;  // the content extends under the title bar
};

// Everything a port needs to create one window and its web view.
struct WindowOptions {
    std::string label;  // names both the window and its web view
    NetworkAddress start_address;
    std::string title;
    LogicalSize inner_size{800, 600};  // the content area, below the title bar
    bool resizable = true;
    bool visible = true;
    bool focused = true;
    TitleBarStyle title_bar;
    // Scripts run at document start in the main frame only, in this order.
    std::vector<std::string> initialization_scripts;
    NavigationHook navigation_hook;  // empty: every navigation is followed
};

// What building returns. The shell keeps the objects; a caller may drop these at once.
struct WindowHandle {
    std::string label;
};
struct WebViewHandle {
    std::string label;
};
struct WindowHandles {
    WindowHandle window;
    WebViewHandle web_view;
};

class WindowBuilder {
public:
    WindowBuilder(App& app, std::string label, NetworkAddress start_address);

    WindowBuilder& title(std::string title);
    WindowBuilder& inner_size(LogicalSize size);
    WindowBuilder& resizable(bool on);
    WindowBuilder& transparent_title_bar(bool on);
    WindowBuilder& hidden_title(bool on);
    WindowBuilder& full_size_content(bool on);
    // Adds a script after those already added.
    WindowBuilder& initialization_script(std::string_view source);
    // Replaces any earlier hook.
    WindowBuilder& navigation_hook(NavigationHook hook);

    // Creates the window and its web view now, on the calling (main) thread, and starts
    // loading the start address. Hands the settings over: build once.
    [[nodiscard]] std::expected<WindowHandles, ShellError> build();

private:
    App& app_;
    WindowOptions options_;
};

}  // namespace tallowick::shell
