#pragma once
// The standard About panel, opened with what an About item carries.

#include <optional>

#include "about_info.h"

namespace tallowick::shell::cocoa {

// Opens the panel with one option per field `about_panel_options` names (nothing at all
// when the item carries no AboutInfo: the panel then shows the bundle's own values).
void show_about_panel(const std::optional<AboutInfo>& about);

}  // namespace tallowick::shell::cocoa
