#pragma once
// How the menu model reads on Linux. This is the one place that says what becomes of the
// entries that only macOS has. (How a key equivalent is written is the port's: for GTK,
// shell/gtk/accelerator.h.)

#include <cstdint>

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
// The same for a standard item that carries out `action`.
[[nodiscard]] LinuxTreatment linux_treatment(MenuAction action);

// `bar` as the Linux port shows it: the items that are left out removed, then any
// separator dropped that would start or end a submenu or follow another separator.
[[nodiscard]] MenuBar linux_menu_bar(const MenuBar& bar);

}  // namespace tallowick::shell
