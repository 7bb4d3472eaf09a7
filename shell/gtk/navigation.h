#pragma once

#include <webkit/webkit.h>

#include "window_builder.h"

namespace tallowick::shell::gtk {

// Lets `hook` decide every navigation of `web_view` (the hook lives as long as it).
void connect_navigation_hook(WebKitWebView* web_view, NavigationHook hook);

}  // namespace tallowick::shell::gtk
