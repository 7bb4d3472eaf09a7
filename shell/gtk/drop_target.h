#pragma once
// Every drag over the web view is the shell's: the engine never sees it (the page gets no
// drag-and-drop events from the engine, and a dropped file or link opens or navigates
// nothing). The shell raises drag-entered, drag-over, drag-dropped and drag-left for the
// pages of `window_label` instead (drag_events.h in shell/core/engine).

#include <webkit/webkit.h>

#include <string>

#include "port_state.h"

namespace tallowick::shell::gtk {

void connect_drop_target(PageBridge& page_bridge, WebKitWebView* web_view,
                         std::string window_label);

}  // namespace tallowick::shell::gtk
