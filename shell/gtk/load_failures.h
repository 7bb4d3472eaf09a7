#pragma once
// Failed main-frame loads: the page shown stays as it was (no engine error page); a first
// load of the trading site that fails shows a local page saying what failed, with a
// "Try again" link, and loads the site again once when the system reports the network
// back. The decisions are the core's (load_recovery.h).

#include <webkit/webkit.h>

namespace tallowick::shell::gtk {

void connect_load_failures(WebKitWebView* web_view);

// Another local page (not the site's) is about to be loaded into `web_view`: its commit
// does not count as the trading site's first document.
void local_page_requested(WebKitWebView* web_view);

}  // namespace tallowick::shell::gtk
