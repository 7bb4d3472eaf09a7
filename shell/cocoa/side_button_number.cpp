/*
 * Translates AppKit's button numbers and its bit mask of pressed buttons into the engine's types,
 * without keeping state.
 */
#include "side_button_number.h"

namespace tallowick::shell::cocoa {

std::optional<engine::SideButton> side_button_for(std::int64_t button_number) {
    switch (button_number) {
        case 3:
            return engine::SideButton::back;
        case 4:
            return engine::SideButton::forward;
        default:
            return std::nullopt;
    }
}

engine::HeldButtons held_buttons(std::uint64_t pressed, std::int64_t changing) {
    const auto held = [&](std::int64_t button) {
        // With pressed 9 (bits 0 and 3) and changing 3, only primary is reported held.
        return button != changing && (pressed & (std::uint64_t{1} << button)) != 0;
    };
    return {.primary = held(0),
            .secondary = held(1),
            .auxiliary = held(2),
            .back = held(3),
            .forward = held(4)};
}

}  // namespace tallowick::shell::cocoa
