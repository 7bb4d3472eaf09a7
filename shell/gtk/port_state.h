#pragma once
// What the GTK port keeps while the application runs. Owned by the port object
// (gtk_port.h) and reached only by the port's own files; the core never sees it.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <map>
#include <memory>
#include <string>

#include "gobject_ptr.h"
#include "menu_registry.h"
#include "page_environment.h"

namespace tallowick::shell::gtk {

struct PortState {
    GtkApplication* application = nullptr;  // owned by GtkPort::run_event_loop
    // The persistent website data store, shared by every web view; made with the first.
    GObjectPtr<WebKitNetworkSession> network_session;
    bool title_bar_styles_installed = false;
    // The core's registry of menus (App::menus), which pages' menu bars go to.
    MenuRegistry* menus = nullptr;

    // What lives, by label (not owned: each entry is removed when its widget goes).
    std::map<std::string, GtkWindow*, std::less<>> windows;
    std::map<std::string, WebKitWebView*, std::less<>> web_views;
    // The origin of the document each web view's main frame shows ("null" if opaque).
    std::map<std::string, std::string, std::less<>> document_origins;

    // The page environment and what it asks of this port; made with the first web view.
    // Declared in this order so that the environment goes before its host.
    std::unique_ptr<bridge::Host> page_host;
    std::unique_ptr<bridge::PageEnvironment> page_environment;
    bool shell_schemes_registered = false;
};

}  // namespace tallowick::shell::gtk
