/*
 * Tests each modifier in turn and appends the key last; one exact combination bypasses this.
 */
#include "accelerator.h"

namespace tallowick::shell::gtk {

std::string gtk_accelerator(const KeyEquivalent& key_equivalent) {
    const ModifierSet modifiers = key_equivalent.modifiers();
    // The whole set is compared, so Shift-Control-Command-F takes the general path and gives
    // "<Primary><Shift><Super>f".
    if (key_equivalent.key() == 'f' && modifiers == (Modifier::control | Modifier::command)) {
        return "F11";
    }
    std::string accelerator;
    if (modifiers.contains(Modifier::command)) accelerator += "<Primary>";
    if (modifiers.contains(Modifier::shift)) accelerator += "<Shift>";
    if (modifiers.contains(Modifier::option)) accelerator += "<Alt>";
    if (modifiers.contains(Modifier::control)) accelerator += "<Super>";
    accelerator += key_equivalent.key();
    return accelerator;
}

}  // namespace tallowick::shell::gtk
