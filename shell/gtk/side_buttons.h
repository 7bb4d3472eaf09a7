#pragma once
// The mouse's side buttons (X buttons 8 and 9) over the web view become back/forward
// MouseEvents in the page and, unless a page cancels the mouseup, history navigation.
// The script is the core's (side_button_script.h in shell/core/engine); this side reads events.

#include <webkit/webkit.h>

#include <optional>

#include "side_button_script.h"

namespace tallowick::shell::gtk {

// The side button for a GDK button number: X11 and GDK number the back button 8 and the
// forward button 9. None for any other button.
[[nodiscard]] std::optional<engine::SideButton> side_button_for(unsigned gdk_button);

void connect_side_buttons(WebKitWebView* web_view);

}  // namespace tallowick::shell::gtk
