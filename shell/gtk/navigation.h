#pragma once

#include <webkit/webkit.h>

#include "window_builder.h"

namespace tallowick::shell::gtk {

// Lets `hook` decide every navigation action of `web_view` (navigations of every frame and
// actions aimed at a new window alike) before the engine contacts the address, and lets
// every response of a followed navigation be shown as it is, never saved. The hook lives
// as long as the web view.
void connect_navigation_hook(WebKitWebView* web_view, NavigationHook hook);

}  // namespace tallowick::shell::gtk
