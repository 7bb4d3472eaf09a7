#pragma once
// What the GTK port keeps while the application runs, one object per subsystem: the event
// loop's application, the windows, the web views with their website data store, and the
// page environment with the host that answers it (page_host.cpp; it keeps the application
// menu and the tray icons it shows). Dialogs belong to the windows they are shown over.
// Owned by the port object (gtk_port.h) and reached only by the port's own files; the
// core never sees it.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "gobject_ptr.h"
#include "menu_registry.h"
#include "page_environment.h"

namespace tallowick::shell::gtk {

// The event loop's: the application object while the loop runs (owned by
// GtkPort::run_event_loop), and the core's registry of menus (App::menus), which pages'
// menu bars go to.
struct EventLoopState {
    GtkApplication* application = nullptr;
    MenuRegistry* menus = nullptr;
};

// The open windows by label (not owned: each entry is removed when its widget goes).
class Windows {
public:
    void add(const std::string& label, GtkWindow* window) {
        by_label_.insert_or_assign(label, window);
    }
    void remove(std::string_view label) {
        if (const auto found = by_label_.find(label); found != by_label_.end())
            by_label_.erase(found);
    }
    [[nodiscard]] GtkWindow* find(std::string_view label) const {
        const auto found = by_label_.find(label);
        return found != by_label_.end() ? found->second : nullptr;
    }
    [[nodiscard]] const std::map<std::string, GtkWindow*, std::less<>>& all() const {
        return by_label_;
    }
    // The title bars' style sheet, installed on the display with the first window.
    void install_title_bar_styles();

private:
    std::map<std::string, GtkWindow*, std::less<>> by_label_;
    bool title_bar_styles_installed_ = false;
};

// The web views by label (not owned: each entry is removed when its widget goes), the
// origin of the document each main frame shows, and what they share: the persistent
// website data store (website_data.h) and the shell's URI schemes.
class WebViews {
public:
    void add(const std::string& label, WebKitWebView* web_view) {
        by_label_.insert_or_assign(label, web_view);
    }
    void remove(std::string_view label) {
        if (const auto found = by_label_.find(label); found != by_label_.end())
            by_label_.erase(found);
        if (const auto found = origins_.find(label); found != origins_.end()) origins_.erase(found);
    }
    [[nodiscard]] WebKitWebView* find(std::string_view label) const {
        const auto found = by_label_.find(label);
        return found != by_label_.end() ? found->second : nullptr;
    }
    [[nodiscard]] const std::map<std::string, WebKitWebView*, std::less<>>& all() const {
        return by_label_;
    }
    // "null" for an opaque origin; "" before the first document.
    void set_document_origin(const std::string& label, std::string origin) {
        origins_.insert_or_assign(label, std::move(origin));
    }
    [[nodiscard]] std::string document_origin(std::string_view label) const {
        const auto found = origins_.find(label);
        return found != origins_.end() ? found->second : std::string();
    }

    GObjectPtr<WebKitNetworkSession> network_session;  // made with the first web view
    bool shell_schemes_registered = false;

private:
    std::map<std::string, WebKitWebView*, std::less<>> by_label_;
    std::map<std::string, std::string, std::less<>> origins_;
};

// The page environment and what it asks of this port; made with the first web view.
// Declared in this order so that the environment goes before its host.
struct PageBridge {
    std::unique_ptr<bridge::Host> host;
    std::unique_ptr<bridge::PageEnvironment> environment;
};

struct PortState {
    EventLoopState loop;
    WebViews web_views;
    Windows windows;
    PageBridge bridge;  // last, so that it goes first, while what it reaches is still here
};

}  // namespace tallowick::shell::gtk
