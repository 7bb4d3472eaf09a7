#pragma once
// The application's icon in windows, the About dialog and the desktop's window lists: the
// icon that the icon theme knows by the application identifier.

#include <string>

namespace tallowick::shell::gtk {

// Makes the icon named `identifier` the default icon of every window, and puts the copy
// built into the program on the icon theme's search path, so that the name resolves
// whether or not the program is installed (an installed theme icon is the same picture).
// Call once, after GTK is initialised and before the first window is made.
void install_application_icon(const std::string& identifier);

}  // namespace tallowick::shell::gtk
