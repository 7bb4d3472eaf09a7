#pragma once
// The window events that pages can listen for, raised from GTK's signals, and the close
// request held back while a page listens for it.

#include <gtk/gtk.h>

#include <string>

#include "port_state.h"

namespace tallowick::shell::gtk {

void connect_window_events(PortState& native, GtkWindow* window, std::string label);

}  // namespace tallowick::shell::gtk
