#pragma once
// The mouse's side buttons (X buttons 8 and 9) over the web view become back/forward
// MouseEvents in the page and, unless a page cancels the mouseup, history navigation.
// The script is the core's (side_button_script.h in shell/core/engine); this side reads events.

#include <webkit/webkit.h>

namespace tallowick::shell::gtk {

void connect_side_buttons(WebKitWebView* web_view);

}  // namespace tallowick::shell::gtk
