#include "accelerator.h"

namespace tallowick::shell::cocoa {

CocoaKeyEquivalent cocoa_key_equivalent(const std::optional<KeyEquivalent>& key) {
    if (!key) return {};
    const ModifierSet modifiers = key->modifiers();
    std::uint64_t mask = 0;
    if (modifiers.contains(Modifier::command)) mask |= kModifierFlagCommand;
    if (modifiers.contains(Modifier::option)) mask |= kModifierFlagOption;
    if (modifiers.contains(Modifier::control)) mask |= kModifierFlagControl;
    if (modifiers.contains(Modifier::shift)) mask |= kModifierFlagShift;
    return {std::string(1, key->key()), mask};
}

}  // namespace tallowick::shell::cocoa
