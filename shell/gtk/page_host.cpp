#include "page_host.h"

#include <glib.h>

#include <utility>

#include "fatal.h"
#include "image_decoder.h"
#include "launch_key.h"
#include "menu_actions.h"
#include "page_menu_view.h"
#include "status_item.h"
#include "window_queries.h"

namespace tallowick::shell::gtk {
namespace {

class PageHost final : public bridge::Host {
public:
    explicit PageHost(PortState& native)
        : native_(native),
          app_menu_(native.loop.application, page_menu_activation(native.bridge)) {}

    void evaluate_script(std::string_view webview_label, std::string script) override {
        WebKitWebView* web_view = native_.web_views.find(webview_label);
        if (web_view == nullptr) return;
        webkit_web_view_evaluate_javascript(web_view, script.data(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }

    std::expected<Sizing, std::string> window_sizing(std::string_view window_label) override {
        GtkWindow* window = window_of(window_label);
        if (window == nullptr) {
            return std::unexpected("there is no window \"" + std::string(window_label) + "\"");
        }
        return Sizing{.resizable = gtk_window_get_resizable(window) != FALSE,
                      .maximized = gtk_window_is_maximized(window) != FALSE};
    }

    void set_maximized(std::string_view window_label, bool maximized) override {
        GtkWindow* window = window_of(window_label);
        if (window == nullptr) return;
        if (maximized) {
            gtk_window_maximize(window);
        } else {
            gtk_window_unmaximize(window);
        }
    }

    std::vector<std::string> window_labels() override {
        std::vector<std::string> labels;
        for (const auto& entry : native_.windows.all()) labels.push_back(entry.first);
        return labels;
    }
    bridge::Monitors monitors() override { return screen_monitors(); }
    std::expected<bridge::WindowFacts, std::string> window_facts(
        std::string_view window_label) override {
        return gtk::window_facts(native_.windows, window_label);
    }
    std::expected<bridge::Point, std::string> cursor_position() override {
        return pointer_position();
    }
    void theme(std::string_view, std::function<void(bridge::Theme)> done) override {
        desktop_theme(native_, std::move(done));
    }
    std::vector<WebViewPlace> web_views() override {
        return web_view_places(native_.web_views, native_.windows);
    }
    std::expected<bridge::Rect, std::string> webview_bounds(
        std::string_view webview_label) override {
        return web_view_bounds(native_.web_views, webview_label);
    }
    std::expected<bridge::Image, std::string> decode_image(
        const bridge::EncodedImageInfo& info, std::span<const std::uint8_t> data) override {
        return gtk::decode_image(info, data);
    }
    void create_status_item(bridge::StatusItemModel model, StatusItemDone done) override {
        status_items_.create(model, std::move(done));
    }
    void perform_menu_action(MenuAction action) override {
        const auto name = gaction_name(action);
        if (!name || native_.loop.application == nullptr) return;
        g_action_group_activate_action(G_ACTION_GROUP(native_.loop.application),
                                       std::string(*name).c_str(), nullptr);
    }
    AppMenuHost* app_menu_host() override { return &app_menu_; }
    std::expected<void, std::string> popup_menu(std::string_view window_label, const MenuBar& menu,
                                                std::optional<bridge::Point> position,
                                                const MenuBar* application_menu) override {
        return popup_page_menu(native_, window_label, menu, position, application_menu);
    }

private:
    GtkWindow* window_of(std::string_view window_label) const {
        return native_.windows.find(window_label);
    }

    PortState& native_;
    GtkAppMenuHost app_menu_;
    StatusItems status_items_;
};

std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// The user's directories as GLib reports them (XDG base and user directories).
bridge::Directories user_directories() {
    bridge::Directories dirs;
    dirs.home = text_or_empty(g_get_home_dir());
    dirs.data = text_or_empty(g_get_user_data_dir());
    dirs.config = text_or_empty(g_get_user_config_dir());
    dirs.cache = text_or_empty(g_get_user_cache_dir());
    dirs.temp = text_or_empty(g_get_tmp_dir());
    // GLib falls back to the cache directory when the system has no runtime directory;
    // that fallback is not a runtime directory, so it is reported as not set.
    const std::string runtime = text_or_empty(g_get_user_runtime_dir());
    if (runtime != dirs.cache) dirs.runtime = runtime;
    const std::pair<const char*, GUserDirectory> user[] = {
        {"Desktop", G_USER_DIRECTORY_DESKTOP},    {"Document", G_USER_DIRECTORY_DOCUMENTS},
        {"Download", G_USER_DIRECTORY_DOWNLOAD},  {"Audio", G_USER_DIRECTORY_MUSIC},
        {"Picture", G_USER_DIRECTORY_PICTURES},   {"Public", G_USER_DIRECTORY_PUBLIC_SHARE},
        {"Template", G_USER_DIRECTORY_TEMPLATES}, {"Video", G_USER_DIRECTORY_VIDEOS},
    };
    for (const auto& [name, directory] : user) {
        if (const char* path = g_get_user_special_dir(directory)) dirs.user.emplace(name, path);
    }
    return dirs;
}

}  // namespace

bridge::PageEnvironment& page_environment(PortState& native, const ProductConfig& config) {
    PageBridge& page_bridge = native.bridge;
    if (!page_bridge.environment) {
        auto launch_key = bridge::make_launch_key();
        if (!launch_key) fatal(launch_key.error());
        page_bridge.host = std::make_unique<PageHost>(native);
        page_bridge.environment =
            std::make_unique<bridge::PageEnvironment>(config, *page_bridge.host, *native.loop.menus,
                                                      user_directories(), std::move(*launch_key));
    }
    return *page_bridge.environment;
}

}  // namespace tallowick::shell::gtk
