#pragma once
// The mouse's side buttons (back and forward) over the web view. The engine gives pages
// nothing useful for them, so the shell makes the DOM events itself: a script dispatches
// a MouseEvent at the element under the pointer and, after a mouseup nobody cancelled,
// goes back or forward in the page's history.

#include <cstdint>
#include <optional>
#include <string>

namespace tallowick::shell::engine {

// DOM `MouseEvent.button` values of the side buttons.
enum class SideButton : std::uint8_t { back = 3, forward = 4 };

enum class ButtonPhase : std::uint8_t { press, release };

// Which buttons are held, apart from the one that changes (DOM `buttons` bits).
struct HeldButtons {
    bool primary = false;
    bool secondary = false;
    bool auxiliary = false;
    bool back = false;
    bool forward = false;
};

struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
};

struct Point {
    double x = 0;
    double y = 0;
};

struct SideButtonEvent {
    SideButton button = SideButton::back;
    ButtonPhase phase = ButtonPhase::press;
    int click_count = 1;  // the press count the toolkit reports (the event's `detail`)
    Point position;       // in the web view, CSS pixels from its top-left corner
    // The web view's top-left corner on the screen, when the platform tells it; without
    // it the screen coordinates are those within the window. Screen coordinates are
    // rounded to whole pixels.
    std::optional<Point> view_on_screen;
    Point view_in_window;  // the web view's top-left corner within the window
    HeldButtons held;
    Modifiers modifiers;
};

// DOM `MouseEvent.buttons` after the event: the held buttons, with the changing button
// added on press and taken away on release.
[[nodiscard]] unsigned dom_buttons(const SideButtonEvent& event);

// The script that dispatches the event in the page and, for a release not cancelled,
// navigates back (button 3) or forward (button 4).
[[nodiscard]] std::string side_button_script(const SideButtonEvent& event);

}  // namespace tallowick::shell::engine
