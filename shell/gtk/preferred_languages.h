#pragma once
// The languages pages see: the user's locale, as GLib reports it, given to the web engine.

#include <webkit/webkit.h>

namespace tallowick::shell::gtk {

// Sets the preferred languages of `context` (navigator.language, navigator.languages and
// the Accept-Language header) from g_get_language_names(), as valid BCP 47 tags
// (shell/core/language_tags.h). Call before the context's first web view is made.
// WebKit gives pages only the first in navigator.languages; the header gets them all.
void apply_preferred_languages(WebKitWebContext* context);

}  // namespace tallowick::shell::gtk
