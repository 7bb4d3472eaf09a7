#pragma once
// The application's icon in windows, the About dialog and the desktop's window lists: the
// icon that the icon theme knows by the application identifier.

#include <string>

namespace tallowick::shell::gtk {

// Puts the copy of the icon built into the program on the icon theme's search path, so
// that the name `identifier` resolves whether or not the program is installed (an
// installed theme icon is the same picture), and makes it the icon of every window once
// the event loop is first idle. Call once, after GTK is initialised.
void install_application_icon(const std::string& identifier);

// The icon's name; empty before install_application_icon.
const std::string& application_icon_name();

}  // namespace tallowick::shell::gtk
