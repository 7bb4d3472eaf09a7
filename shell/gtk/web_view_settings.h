#pragma once
// The web view's engine settings, fixed when the view is made (web_view_settings.cpp
// holds the table, one row per setting).

#include <webkit/webkit.h>

namespace tallowick::shell::gtk {

// Applies the settings table to `web_view`, takes the inspection entry out of its context
// menu and keeps pinch and Ctrl+wheel from zooming the page.
void apply_web_view_settings(WebKitWebView* web_view);

// The policies a web view is made with (a construct-only property): media may play with
// sound without a user gesture. Returns a new reference.
[[nodiscard]] WebKitWebsitePolicies* new_website_policies();

}  // namespace tallowick::shell::gtk
