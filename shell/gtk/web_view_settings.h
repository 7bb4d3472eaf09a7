#pragma once
// The web view's engine settings, fixed when the view is made (web_view_settings.cpp
// holds the table, one row per setting).

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace tallowick::shell::gtk {

// Applies the settings table to `web_view`, takes the inspection entry out of its context
// menu and keeps pinch and Ctrl+wheel from zooming the page.
void apply_web_view_settings(WebKitWebView* web_view);

// GTK's own interactive inspector opens on Ctrl+Shift+I / Ctrl+Shift+D wherever the
// desktop's settings allow it; the shell's windows refuse it, like the engine's inspector.
void refuse_toolkit_inspector(GtkWindow* window);

// The policies a web view is made with (a construct-only property): media may play with
// sound without a user gesture. Returns a new reference.
[[nodiscard]] WebKitWebsitePolicies* new_website_policies();

}  // namespace tallowick::shell::gtk
