#pragma once
// How pages reach the shell: the private schemes (the call scheme and the built-in
// content scheme) and the script-message channel, wired to the page environment.

#include <webkit/webkit.h>

#include <string>

#include "port_state.h"
#include "product_config.h"

namespace tallowick::shell::gtk {

// Registers the shell's schemes with `context`, once per process: exactly the schemes
// that the access rules count as the shell's own.
void register_shell_schemes(PortState& native, const ProductConfig& config,
                            WebKitWebContext* context);

// Connects `web_view` (labelled `label`, in the window `window_label`) to the page
// environment: its scripts, its message channel, and the record of which document it
// shows. Call before the first load.
void connect_page_environment(PortState& native, const ProductConfig& config,
                              WebKitWebView* web_view, WebKitUserContentManager* content,
                              std::string label, std::string window_label);

}  // namespace tallowick::shell::gtk
