#pragma once
// An ended web content process: the dead page's picture is replaced at once by a local
// notice with a Reload button, and the trading site at `trading_address` is loaded again
// by itself unless the page had stopped within the last minute; Ctrl+R and F5 reload on
// the notice. The decisions are the core's (page_stop_recovery.h).

#include <webkit/webkit.h>

#include <string>

namespace tallowick::shell::gtk {

void connect_page_stops(WebKitWebView* web_view, std::string trading_address);

}  // namespace tallowick::shell::gtk
