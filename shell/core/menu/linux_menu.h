#pragma once
// How the menu model reads on Linux. This is the one place that says what becomes of the
// entries that only macOS has, and how key equivalents map to the Linux convention.

#include <cstdint>
#include <string>

#include "key_equivalent.h"
#include "menu_model.h"

namespace tallowick::shell {

enum class LinuxTreatment : std::uint8_t {
    // The port carries out the item's own command (or shows the submenu).
    same_command,
    // Hide: Linux desktops cannot hide an application, so the port minimises the
    // application's window instead (it has only one).
    minimise_window,
    // Hide Others (no desktop-neutral way to hide other programs' windows) and Services
    // (no system Services menu): not shown.
    left_out,
};

[[nodiscard]] LinuxTreatment linux_treatment(const MenuItem& item);

// `bar` as the Linux port shows it: the items that are left out removed, then any
// separator dropped that would start or end a submenu or follow another separator.
[[nodiscard]] MenuBar linux_menu_bar(const MenuBar& bar);

// The key equivalent as a GTK accelerator (the syntax of gtk_accelerator_parse):
// Command -> "<Primary>", Shift -> "<Shift>", Option -> "<Alt>", Control -> "<Super>",
// then the key, e.g. "<Primary><Shift>z". Control-Command-F (full screen) is "F11", the
// Linux key for full screen.
[[nodiscard]] std::string gtk_accelerator(const KeyEquivalent& key_equivalent);

}  // namespace tallowick::shell
