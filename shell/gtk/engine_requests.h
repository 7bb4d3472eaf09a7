#pragma once
// What the web engine asks of the shell while a page runs: script dialogs, camera and
// microphone permission, files for an <input type=file>, and the end of the content
// process.

#include <webkit/webkit.h>

namespace tallowick::shell::gtk {

void connect_engine_requests(WebKitWebView* web_view);

}  // namespace tallowick::shell::gtk
