#include "page_host.h"

#import <AppKit/AppKit.h>

#include <utility>

#include "desktop_theme.h"
#include "fatal.h"
#include "image_decoder.h"
#include "launch_key.h"
#include "page_menu_view.h"
#include "status_item.h"
#include "text.h"
#include "window_queries.h"

namespace tallowick::shell::cocoa {
namespace {

class PageHost final : public bridge::Host {
public:
    explicit PageHost(PortState& native)
        : native_(native), app_menu_(native.application, page_menu_activation(native)) {}

    void evaluate_script(std::string_view webview_label, std::string script) override {
        const auto found = native_.web_views.find(webview_label);
        if (found == native_.web_views.end()) return;
        [found->second evaluateJavaScript:ns_string(script) completionHandler:nil];
    }

    std::expected<Sizing, std::string> window_sizing(std::string_view window_label) override {
        NSWindow* window = window_of(window_label);
        if (window == nil) {
            return std::unexpected("there is no window \"" + std::string(window_label) + "\"");
        }
        return Sizing{.resizable = ([window styleMask] & NSWindowStyleMaskResizable) != 0,
                      .maximized = [window isZoomed] == YES};
    }

    // Zooming toggles: it is asked for only when the window is not as wanted.
    void set_maximized(std::string_view window_label, bool maximized) override {
        NSWindow* window = window_of(window_label);
        if (window == nil || ([window isZoomed] == YES) == maximized) return;
        [window zoom:nil];
    }

    std::vector<std::string> window_labels() override {
        std::vector<std::string> labels;
        for (const auto& entry : native_.windows) labels.push_back(entry.first);
        return labels;
    }
    bridge::Monitors monitors() override { return screen_monitors(); }
    std::expected<bridge::WindowFacts, std::string> window_facts(
        std::string_view window_label) override {
        return cocoa::window_facts(native_, window_label);
    }
    std::expected<bridge::Point, std::string> cursor_position() override {
        return pointer_position();
    }
    void theme(std::string_view, std::function<void(bridge::Theme)> done) override {
        desktop_theme(std::move(done));
    }
    std::vector<WebViewPlace> web_views() override { return web_view_places(native_); }
    std::expected<bridge::Rect, std::string> webview_bounds(
        std::string_view webview_label) override {
        return web_view_bounds(native_, webview_label);
    }
    std::expected<bridge::Image, std::string> decode_image(
        const bridge::EncodedImageInfo& info, std::span<const std::uint8_t> data) override {
        return cocoa::decode_image(info, data);
    }
    void create_status_item(bridge::StatusItemModel model, StatusItemDone done) override {
        cocoa::create_status_item(model, std::move(done));
    }
    // Sent along the responder chain, as the menu bar's item sends it.
    void perform_menu_action(MenuAction action) override {
        const SEL selector = NSSelectorFromString(ns_string(action_message(action)));
        [[NSApplication sharedApplication] sendAction:selector to:nil from:nil];
    }
    AppMenuHost* app_menu_host() override { return &app_menu_; }
    std::expected<void, std::string> popup_menu(std::string_view window_label, const MenuBar& menu,
                                                std::optional<bridge::Point> position,
                                                const MenuBar*) override {
        return popup_page_menu(native_, window_label, menu, position);
    }

private:
    NSWindow* window_of(std::string_view window_label) const {
        const auto found = native_.windows.find(window_label);
        return found != native_.windows.end() ? found->second : nil;
    }

    PortState& native_;
    CocoaAppMenuHost app_menu_;
};

std::string directory(NSSearchPathDirectory which) {
    NSArray<NSString*>* paths = NSSearchPathForDirectoriesInDomains(which, NSUserDomainMask, YES);
    return [paths count] > 0 ? std_string(paths[0]) : std::string();
}

// The user's directories as Foundation reports them. macOS has no runtime directory.
bridge::Directories user_directories() {
    bridge::Directories dirs;
    dirs.home = std_string(NSHomeDirectory());
    dirs.data = directory(NSApplicationSupportDirectory);
    dirs.config = dirs.data;
    dirs.cache = directory(NSCachesDirectory);
    dirs.temp = std_string(NSTemporaryDirectory());
    const std::pair<const char*, NSSearchPathDirectory> user[] = {
        {"Desktop", NSDesktopDirectory},    {"Document", NSDocumentDirectory},
        {"Download", NSDownloadsDirectory}, {"Audio", NSMusicDirectory},
        {"Picture", NSPicturesDirectory},   {"Public", NSSharedPublicDirectory},
        {"Video", NSMoviesDirectory},
    };
    for (const auto& [name, which] : user) {
        if (std::string path = directory(which); !path.empty()) dirs.user.emplace(name, path);
    }
    return dirs;
}

}  // namespace

bridge::PageEnvironment& page_environment(PortState& native, const ProductConfig& config) {
    if (!native.page_environment) {
        auto launch_key = bridge::make_launch_key();
        if (!launch_key) fatal(launch_key.error());
        native.page_host = std::make_unique<PageHost>(native);
        native.page_environment = std::make_unique<bridge::PageEnvironment>(
            config, *native.page_host, *native.menus, user_directories(), std::move(*launch_key));
    }
    return *native.page_environment;
}

}  // namespace tallowick::shell::cocoa
