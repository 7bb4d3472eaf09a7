#pragma once
// The desktop's light or dark preference for the whole program, from the settings portal
// and GTK's settings through the core's one rule: window-theme-changed for every window
// when it changes, and GTK's settings set so that the engine's prefers-color-scheme says
// the same.

#include <functional>

#include "native_app.h"

namespace tallowick::shell::gtk {

// Starts following the desktop (once; later calls do nothing).
void watch_desktop_theme(port::NativeApp& native);

// The theme now: the portal is asked again, and its answer also goes to the watch.
void query_desktop_theme(port::NativeApp& native, std::function<void(bridge::Theme)> done);

}  // namespace tallowick::shell::gtk
