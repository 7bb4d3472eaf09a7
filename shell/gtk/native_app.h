#pragma once
// The GTK port's application object, as the core's `port::NativeApp`.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "gobject_ptr.h"

namespace tallowick::shell::port {

struct NativeApp {
    GtkApplication* application = nullptr;  // owned by run_event_loop_impl
    // The persistent website data store, shared by every web view; made with the first.
    gtk::GObjectPtr<WebKitNetworkSession> network_session;
    bool title_bar_styles_installed = false;
};

}  // namespace tallowick::shell::port
