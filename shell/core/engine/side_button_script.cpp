#include "side_button_script.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "embedded/side_button_script.h"

namespace tallowick::shell::engine {
namespace {

// https://w3c.github.io/uievents/#dom-mouseevent-buttons
constexpr unsigned kPrimaryBit = 1;
constexpr unsigned kSecondaryBit = 2;
constexpr unsigned kAuxiliaryBit = 4;
constexpr unsigned kBackBit = 8;
constexpr unsigned kForwardBit = 16;

}  // namespace

unsigned dom_buttons(const SideButtonEvent& event) {
    unsigned buttons = 0;
    if (event.held.primary) buttons |= kPrimaryBit;
    if (event.held.secondary) buttons |= kSecondaryBit;
    if (event.held.auxiliary) buttons |= kAuxiliaryBit;
    if (event.held.back) buttons |= kBackBit;
    if (event.held.forward) buttons |= kForwardBit;
    const unsigned own = event.button == SideButton::back ? kBackBit : kForwardBit;
    return event.phase == ButtonPhase::press ? (buttons | own) : (buttons & ~own);
}

std::string side_button_script(const SideButtonEvent& event) {
    const bool release = event.phase == ButtonPhase::release;
    const Point screen_origin = event.view_on_screen.value_or(event.view_in_window);
    const nlohmann::json init = {
        {"type", release ? "mouseup" : "mousedown"},
        {"button", static_cast<int>(event.button)},
        {"buttons", dom_buttons(event)},
        {"detail", event.click_count},
        {"clientX", event.position.x},
        {"clientY", event.position.y},
        // Whole pixels, as the engine gives them for its own events.
        {"screenX", std::round(screen_origin.x + event.position.x)},
        {"screenY", std::round(screen_origin.y + event.position.y)},
        {"ctrlKey", event.modifiers.ctrl},
        {"shiftKey", event.modifiers.shift},
        {"altKey", event.modifiers.alt},
        {"metaKey", event.modifiers.meta},
        {"navigate", !release                           ? ""
                     : event.button == SideButton::back ? "back"
                                                        : "forward"},
    };
    // The embedded script is one function expression; the event's values are its argument.
    return "(" + std::string(SideButtonScript) + ")(" + init.dump() + ");";
}

}  // namespace tallowick::shell::engine
