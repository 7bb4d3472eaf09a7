#pragma once
// What the page environment asks of the platform port: running scripts in a web view's
// page and acting on a window. The port implements it; the core decides everything else.

#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace tallowick::shell::bridge {

class Host {
public:
    virtual ~Host() = default;

    // Runs `script` in the main frame's current document of the web view `webview_label`;
    // nothing happens if there is no such web view.
    virtual void evaluate_script(std::string_view webview_label, std::string script) = 0;

    // Toggles the window between maximised and its normal size.
    [[nodiscard]] virtual std::expected<void, std::string> toggle_maximize(
        std::string_view window_label) = 0;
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
