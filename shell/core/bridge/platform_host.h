#pragma once
// What the page environment asks of the platform port: running scripts in a web view's
// page and acting on a window. The port implements it; the core decides everything else.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_menu_install.h"
#include "image.h"
#include "menu_model.h"
#include "tray_icon.h"

namespace tallowick::shell::bridge {

// Geometry in physical pixels (device pixels: logical size times the scale factor).
struct Point {
    std::int64_t x = 0;
    std::int64_t y = 0;
};
struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
struct Rect {
    Point position;
    Size size;
};

struct Monitor {
    std::string name;  // the connector's name (e.g. "HDMI-1"), or "" when unknown
    Rect geometry;
    Rect work_area;  // the part not taken by panels; the whole monitor when unknown
    double scale_factor = 1;
};

struct Monitors {
    std::vector<Monitor> list;
    std::optional<std::size_t> primary;  // index into `list`
};

// What a window is and how it stands, as the platform reports it. A position the
// platform does not give (no application learns it on Wayland) is an error text.
struct WindowFacts {
    std::string title;
    std::expected<Point, std::string> outer_position = Point{};
    std::expected<Point, std::string> inner_position = Point{};
    Size outer_size;  // the window with its title bar, without any shadow around the frame
    Size inner_size;  // the contents below the title bar
    double scale_factor = 1;
    std::optional<std::size_t> monitor;  // index into Monitors::list: the window's monitor
    bool always_on_top = false;
    bool closable = false;
    bool decorated = false;
    bool enabled = false;
    bool focused = false;
    bool fullscreen = false;
    bool maximizable = false;
    bool maximized = false;
    bool minimizable = false;
    bool minimized = false;
    bool resizable = false;
    bool visible = false;
};

enum class Theme : std::uint8_t { light, dark };

class Host {
public:
    virtual ~Host() = default;

    // Runs `script` in the main frame's current document of the web view `webview_label`;
    // nothing happens if there is no such web view.
    virtual void evaluate_script(std::string_view webview_label, std::string script) = 0;

    // Whether the window may change size, and whether it is maximised now.
    struct Sizing {
        bool resizable = false;
        bool maximized = false;
    };
    [[nodiscard]] virtual std::expected<Sizing, std::string> window_sizing(
        std::string_view window_label) = 0;
    // Maximises the window, or brings it back to its normal size. The core asks only for
    // a window that exists and is resizable.
    virtual void set_maximized(std::string_view window_label, bool maximized) = 0;

    // --- Questions about windows, web views and the screen --------------------------------
    // A port that cannot answer one keeps the default, which says so.

    [[nodiscard]] virtual std::vector<std::string> window_labels() { return {}; }
    [[nodiscard]] virtual Monitors monitors() { return {}; }
    // Monitor indexes in the answer refer to `monitors()` asked at the same time.
    [[nodiscard]] virtual std::expected<WindowFacts, std::string> window_facts(
        std::string_view window_label) {
        return std::unexpected("there is no window \"" + std::string(window_label) + "\"");
    }
    // The pointer's position on the screen.
    [[nodiscard]] virtual std::expected<Point, std::string> cursor_position() {
        return std::unexpected(std::string(kUnavailable));
    }
    // The desktop's light or dark preference as it applies to the window; answered through
    // `done`, now or later (it may ask another process).
    virtual void theme(std::string_view /*window_label*/, std::function<void(Theme)> done) {
        done(Theme::light);
    }

    struct WebViewPlace {
        std::string label;
        std::string window_label;
    };
    [[nodiscard]] virtual std::vector<WebViewPlace> web_views() { return {}; }
    // The web view's place relative to its window's top-left corner (the corner of the
    // window's outer size).
    [[nodiscard]] virtual std::expected<Rect, std::string> webview_bounds(
        std::string_view webview_label) {
        return std::unexpected("there is no web view \"" + std::string(webview_label) + "\"");
    }

    // Decodes an encoded picture whose format and size the core has already checked
    // (see image.h) into RGBA.
    [[nodiscard]] virtual std::expected<Image, std::string> decode_image(
        const EncodedImageInfo& /*info*/, std::span<const std::uint8_t> /*data*/) {
        return std::unexpected(std::string(kUnavailable));
    }

    // Shows a status-bar item (tray icon) for `model`, which outlives it, and answers
    // through `done`, now or later (the desktop's item registry is another process): the
    // item, or an error text saying why the desktop cannot show one.
    using StatusItemDone =
        std::function<void(std::expected<std::unique_ptr<StatusItem>, std::string>)>;
    virtual void create_status_item(StatusItemModel /*model*/, StatusItemDone done) {
        done(std::unexpected("status-bar items are " + std::string(kUnavailable)));
    }

    // --- Menus that pages build (see page_menu.h) ----------------------------------------

    // Carries out a standard menu command (chosen in a menu the port does not route
    // itself, such as a tray icon's) as the menu bar's item would.
    virtual void perform_menu_action(MenuAction /*action*/) {}

    // What installs a menu bar as the application's menu bar, the one its windows show:
    // its entries, their commands and their keyboard shortcuts (see install_app_menu).
    // Choosing a custom item reports its key to PageMenus::activate. Null where the
    // platform has no application menu.
    [[nodiscard]] virtual AppMenuHost* app_menu_host() { return nullptr; }
    // Opens `menu`'s entries as a pop-up menu in the window `window_label`, pointing at
    // `position` (physical pixels from the window's top-left corner), or at the pointer
    // when there is none. `application_menu` is the menu bar shown now, if any: the About
    // items of both work from the pop-up.
    [[nodiscard]] virtual std::expected<void, std::string> popup_menu(
        std::string_view /*window_label*/, const MenuBar& /*menu*/,
        std::optional<Point> /*position*/, const MenuBar* /*application_menu*/) {
        return std::unexpected(std::string(kUnavailable));
    }

    static constexpr std::string_view kUnavailable = "not available on this platform";
};

// The user's directories as the platform reports them. Absent entries are not set on
// this system.
struct Directories {
    std::string home;
    std::string data;     // the user's data directory (~/.local/share)
    std::string config;   // ~/.config
    std::string cache;    // ~/.cache
    std::string runtime;  // XDG_RUNTIME_DIR, or "" when the system has none
    std::string temp;
    // "Desktop", "Document", "Download", "Audio", "Picture", "Public", "Template", "Video"
    std::map<std::string, std::string, std::less<>> user;
};

}  // namespace tallowick::shell::bridge
