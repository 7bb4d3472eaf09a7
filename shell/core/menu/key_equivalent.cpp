#include "key_equivalent.h"

#include <string>

namespace tallowick::shell {

std::expected<KeyEquivalent, MenuError> KeyEquivalent::make(std::string_view key,
                                                            ModifierSet modifiers) {
    const bool one_character = key.size() == 1;
    const char c = one_character ? key.front() : '\0';
    if (one_character && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
        return KeyEquivalent(c, modifiers);
    }
    if (one_character && c >= 'A' && c <= 'Z') {
        return std::unexpected(
            MenuError{"key equivalent \"" + std::string(key) +
                      "\" is upper case; use the lower-case key with Shift among the modifiers"});
    }
    return std::unexpected(MenuError{"key equivalent \"" + std::string(key) +
                                     "\" is not one lower-case letter or digit"});
}

}  // namespace tallowick::shell
