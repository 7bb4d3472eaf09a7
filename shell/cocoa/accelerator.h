#pragma once
// Key equivalents as AppKit writes them on a menu item: a key string and a modifier mask.

#include <cstdint>
#include <optional>
#include <string>

#include "key_equivalent.h"

namespace tallowick::shell::cocoa {

// NSEventModifierFlags, the device-independent bits AppKit gives each modifier key.
inline constexpr std::uint64_t kModifierFlagShift = std::uint64_t{1} << 17;
inline constexpr std::uint64_t kModifierFlagControl = std::uint64_t{1} << 18;
inline constexpr std::uint64_t kModifierFlagOption = std::uint64_t{1} << 19;
inline constexpr std::uint64_t kModifierFlagCommand = std::uint64_t{1} << 20;

struct CocoaKeyEquivalent {
    std::string key{};  // the item's keyEquivalent: one lower-case character, or "" for none
    std::uint64_t modifier_mask = 0;  // its keyEquivalentModifierMask
    friend bool operator==(const CocoaKeyEquivalent&, const CocoaKeyEquivalent&) = default;
};

// The model's key equivalent as an NSMenuItem carries it. Shift stays a modifier (the key
// stays lower case: an upper-case key string would add Shift a second time); no key
// equivalent is an empty key with no modifiers.
[[nodiscard]] CocoaKeyEquivalent cocoa_key_equivalent(const std::optional<KeyEquivalent>& key);

}  // namespace tallowick::shell::cocoa
