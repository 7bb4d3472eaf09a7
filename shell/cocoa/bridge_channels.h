#pragma once
// How pages reach the shell: the private schemes (the call scheme and the built-in
// content scheme) through one WKURLSchemeHandler, and the script-message channel of the
// shell's own content world, wired to the page environment.

#import <WebKit/WebKit.h>

#include <string>

#include "port_state.h"
#include "product_config.h"

namespace tallowick::shell::cocoa {

// Registers the shell's schemes with `configuration`: exactly the schemes that the access
// rules count as the shell's own.
void register_shell_schemes(PortState& native, const ProductConfig& config,
                            WKWebViewConfiguration* configuration);

// Connects `web_view` (labelled `label`, in the window `window_label`) to the page
// environment: its scripts and its message channel. Call before the first load.
void connect_page_environment(PortState& native, const ProductConfig& config, WKWebView* web_view,
                              WKUserContentController* content, std::string label,
                              std::string window_label);

// The main frame of the web view `label` has committed a document from `address`.
void document_committed(PortState& native, const ProductConfig& config, const std::string& label,
                        NSURL* address);

}  // namespace tallowick::shell::cocoa
