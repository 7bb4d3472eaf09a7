#pragma once
// What the web engine asks of the shell while a page runs: script dialogs, camera and
// microphone permission, and files for an <input type=file>. The end of the content
// process is page_stops.h's.

#include <webkit/webkit.h>

namespace tallowick::shell::gtk {

void connect_engine_requests(WebKitWebView* web_view);

}  // namespace tallowick::shell::gtk
