#pragma once
// The standard About dialog (GtkAboutDialog), showing what the About item carries.

#include <gtk/gtk.h>

#include <optional>

#include "about_info.h"

namespace tallowick::shell::gtk {

// Opens the About dialog with the options `about_panel_options(about)` names: name as
// the program name, version (with the short version in brackets), copyright, icon as the
// logo (the application's icon when it carries none) and credits as the comment line.
// Without `about`, GTK's defaults (the application name and icon) show; with it, no other
// text than what it supplies.
// One dialog at a time: while one is open it is updated and brought to the front. It is
// one of `application`'s windows, transient for the one of them focused last (the main
// window) and closes with it.
void show_about_dialog(const std::optional<AboutInfo>& about, GtkApplication* application);

}  // namespace tallowick::shell::gtk
