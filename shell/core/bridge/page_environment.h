#pragma once
// Everything the shell places around the pages of its web views: the injected scripts,
// the bridge with its operation groups, the event system and the resource table. The
// port creates one per process and reports to it what happens in its web views.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.h"
#include "builtin_content.h"
#include "event_hub.h"
#include "host.h"
#include "message.h"
#include "page_menu.h"
#include "product_config.h"
#include "reply.h"
#include "resource_table.h"

namespace tallowick::shell::bridge {

// Window events a page can listen for.
inline constexpr std::string_view kWindowResized = "window-resized";
inline constexpr std::string_view kWindowMoved = "window-moved";
inline constexpr std::string_view kWindowCloseRequested = "window-close-requested";
inline constexpr std::string_view kWindowDestroyed = "window-destroyed";
inline constexpr std::string_view kWindowFocused = "window-focused";
inline constexpr std::string_view kWindowBlurred = "window-blurred";
inline constexpr std::string_view kWindowScaleFactorChanged = "window-scale-factor-changed";
inline constexpr std::string_view kWindowThemeChanged = "window-theme-changed";

class PageEnvironment {
public:
    // `launch_key` (see make_launch_key) is this process's. Menu bars that pages show are
    // kept in `menus` (the application's registry). `config`, `host` and `menus` must
    // outlive this object.
    PageEnvironment(const ProductConfig& config, Host& host, MenuRegistry& menus,
                    Directories directories, std::string launch_key);
    PageEnvironment(const PageEnvironment&) = delete;
    PageEnvironment& operator=(const PageEnvironment&) = delete;

    // The scripts for every main-frame document, in order (the program's own follow).
    [[nodiscard]] const std::vector<std::string>& scripts() const { return scripts_; }
    // The script for the shell's own world of every main-frame document (kShellScriptWorld),
    // placed before the others. It alone holds the launch key.
    [[nodiscard]] const std::string& shell_world_script() const { return shell_world_script_; }

    // A request on the call scheme from the page now shown in the caller's web view.
    // Answered once through `send` (HTTP status and reply), or ended through `drop`
    // without an answer the page could read.
    using SendSchemeReply = std::function<void(int status, const SchemeReply& reply)>;
    void handle_scheme_request(const SchemeRequest& request, const Caller& caller,
                               std::string_view document_origin, SendSchemeReply send,
                               std::function<void()> drop);

    // A text posted on the message channel (see open_channel_envelope), with the bytes
    // posted beside it when the call's payload is raw bytes (they are then its payload).
    // The answer goes through `reply` (the engine's reply to the message); a console error
    // for a malformed message is a script for `run_in_page` to run in the caller's web view.
    // A message dropped unread gets neither.
    using RunInPage = std::function<void(std::string script)>;
    using ReplyToPage = std::function<void(ChannelReply reply)>;
    void handle_channel_message(std::string_view text, const Caller& caller,
                                std::string_view document_origin, RunInPage run_in_page,
                                ReplyToPage reply, std::optional<Bytes> attached = std::nullopt);

    // A request on the built-in content scheme.
    [[nodiscard]] ContentResponse builtin_content(std::string_view uri) const;

    // The main frame of `webview_label` has committed a new document.
    void document_committed(std::string_view webview_label);

    // The user asks to close `window_label`. True when a page listens for that: the
    // request has been passed on and the window stays.
    [[nodiscard]] bool hold_close_request(std::string_view window_label);

    // Raises a window event for the pages that listen.
    void window_event(std::string_view window_label, std::string_view event,
                      const Json& payload = Json());

    [[nodiscard]] EventHub& events() { return events_; }
    [[nodiscard]] ResourceTable& resources() { return resources_; }
    // The menus pages build; a port reports the items the user chooses to `activate`.
    [[nodiscard]] PageMenus& menus() { return menus_; }
    [[nodiscard]] const std::string& launch_key() const { return bridge_.launch_key(); }

private:
    const ProductConfig& config_;
    EventHub events_;
    EventHub app_events_;
    PageMenus menus_;
    ResourceTable resources_;
    Bridge bridge_;
    std::vector<std::string> scripts_;
    std::string shell_world_script_;
};

}  // namespace tallowick::shell::bridge
