#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "port_state.h"
#include "window_builder.h"

namespace tallowick::shell::gtk {

// Makes the web view of `options` (the shell's page environment, its scripts, navigation
// hook and the user's languages) in `session` (the application's persistent website data
// store, website_data.h) and starts loading the start address. Returns a floating widget,
// ready to be put into a window.
[[nodiscard]] GtkWidget* create_web_view(PortState& native, const ProductConfig& config,
                                         WebKitNetworkSession* session, WindowOptions& options);

}  // namespace tallowick::shell::gtk
