#pragma once
// Key equivalents as GTK writes keyboard shortcuts.

#include <string>

#include "key_equivalent.h"

namespace tallowick::shell::gtk {

// The key equivalent as a GTK accelerator (the syntax of gtk_accelerator_parse):
// Command -> "<Primary>", Shift -> "<Shift>", Option -> "<Alt>", Control -> "<Super>",
// then the key, e.g. "<Primary><Shift>z". Control-Command-F (full screen) is "F11", the
// Linux key for full screen.
[[nodiscard]] std::string gtk_accelerator(const KeyEquivalent& key_equivalent);

}  // namespace tallowick::shell::gtk
