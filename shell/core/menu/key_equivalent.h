#pragma once
// Keyboard shortcuts of menu items: a key character plus a set of modifiers.

#include <cstdint>
#include <expected>
#include <string_view>

#include "menu_error.h"

namespace tallowick::shell {

// One modifier key. The values are bits, so modifiers combine into a ModifierSet.
enum class Modifier : std::uint8_t {
    command = 1U << 0,
    option = 1U << 1,
    control = 1U << 2,
    shift = 1U << 3,
};

// A set of modifiers, built with `|`: `Modifier::command | Modifier::shift`.
class ModifierSet {
public:
    constexpr ModifierSet() = default;
    constexpr ModifierSet(Modifier modifier)  // NOLINT(google-explicit-constructor)
        : bits_(static_cast<std::uint8_t>(modifier)) {}

    [[nodiscard]] constexpr bool contains(Modifier modifier) const {
        return (bits_ & static_cast<std::uint8_t>(modifier)) != 0;
    }
    [[nodiscard]] constexpr bool empty() const { return bits_ == 0; }
    [[nodiscard]] constexpr std::uint8_t bits() const { return bits_; }

    friend constexpr ModifierSet operator|(ModifierSet a, ModifierSet b) {
        ModifierSet result;
        result.bits_ = static_cast<std::uint8_t>(a.bits_ | b.bits_);
        return result;
    }
    friend constexpr bool operator==(ModifierSet, ModifierSet) = default;

private:
    std::uint8_t bits_ = 0;
};

constexpr ModifierSet operator|(Modifier a, Modifier b) { return ModifierSet(a) | ModifierSet(b); }

// A key character and its modifiers. The character is always lower case (or a digit):
// Shift is expressed only as a modifier, so "Z" is `z` with Modifier::shift.
class KeyEquivalent {
public:
    // Fails unless `key` is exactly one character from "a"-"z" or "0"-"9".
    [[nodiscard]] static std::expected<KeyEquivalent, MenuError> make(std::string_view key,
                                                                      ModifierSet modifiers);

    [[nodiscard]] char key() const { return key_; }
    [[nodiscard]] ModifierSet modifiers() const { return modifiers_; }

    friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;

private:
    KeyEquivalent(char key, ModifierSet modifiers) : key_(key), modifiers_(modifiers) {}

    char key_;
    ModifierSet modifiers_;
};

}  // namespace tallowick::shell
