#pragma once
// Downloads: the shell saves none.

#include <webkit/webkit.h>

namespace tallowick::shell::gtk {

// Cancels every download that `session` starts, before a destination is chosen, so no
// file is ever written and nothing is shown. Covers downloads started by the engine for
// an anchor with a download attribute, by a response decision and from the context menu.
// Connecting again to the same session adds nothing.
void refuse_downloads(WebKitNetworkSession* session);

}  // namespace tallowick::shell::gtk
