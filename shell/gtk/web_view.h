#pragma once

#include <gtk/gtk.h>

#include "native_app.h"
#include "product_config.h"
#include "window_builder.h"

namespace tallowick::shell::gtk {

// Makes the web view of `options` (its scripts, navigation hook, the application's
// persistent website data store and the user's languages) and starts loading the start
// address. Returns a floating widget, ready to be put into a window.
[[nodiscard]] GtkWidget* create_web_view(port::NativeApp& native, const ProductConfig& config,
                                         WindowOptions& options);

}  // namespace tallowick::shell::gtk
