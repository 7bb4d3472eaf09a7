#pragma once
// The mouse's side buttons as AppKit numbers them (NSEvent buttonNumber): 0 left, 1 right,
// 2 middle, 3 back and 4 forward, the same as the DOM's numbers for them.

#include <cstdint>
#include <optional>

#include "side_button_script.h"

namespace tallowick::shell::cocoa {

// The side button for an AppKit button number; none for any other button.
[[nodiscard]] std::optional<engine::SideButton> side_button_for(std::int64_t button_number);

// Which buttons AppKit reports held (NSEvent pressedMouseButtons: bit n for button n),
// leaving out `changing`, the one the event is about.
[[nodiscard]] engine::HeldButtons held_buttons(std::uint64_t pressed, std::int64_t changing);

}  // namespace tallowick::shell::cocoa
