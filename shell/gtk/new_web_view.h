#pragma once
// Requests for a second web view: the shell opens none.

#include <webkit/webkit.h>

namespace tallowick::shell::gtk {

// Answers every request of `web_view` for a new web view (a script opening a window, an
// allowed navigation aimed at a new window) with none: nothing opens, and a script's
// `window.open` returns null. The address is not handed anywhere else either.
void refuse_new_web_views(WebKitWebView* web_view);

}  // namespace tallowick::shell::gtk
