#pragma once
// The web view's navigation delegate: navigation and response decisions answered by the
// core, the record of committed documents, and the recovery from failed loads and from
// ended content processes (the core's load_recovery.h and page_stop_recovery.h), which
// WebKit reports to the same delegate.

#import <WebKit/WebKit.h>

#include "port_state.h"
#include "product_config.h"
#include "web_view.h"
#include "window_builder.h"

namespace tallowick::shell::cocoa {

void connect_navigation_hook(PortState& native, const ProductConfig& config,
                             TallowickWebView* web_view, NavigationHook hook);

}  // namespace tallowick::shell::cocoa
