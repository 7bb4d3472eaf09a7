/* The engine's own channels with nothing of ours on them, answering as the shell's
 * bridge does: a scheme ("bench-raw") whose every request gets a small JSON text with its
 * content type, the status header and the cross-origin allowance; a script message
 * handler ("raw") that answers by running a callback in the page; and one ("rawreply")
 * that answers with the message's reply. */
#pragma once

#include <webkit/webkit.h>

void raw_channels_register_scheme(WebKitWebContext* context);

/* `web_view` may be NULL: the web view that uses `content` is then looked up among the
 * windows when the first message comes. */
void raw_channels_add_handlers(WebKitUserContentManager* content, WebKitWebView* web_view);
