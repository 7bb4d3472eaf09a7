#pragma once
// The standard commands that menu items send. None of them reaches the program's own
// code: each port hands the command to whatever the platform routes it to (the focused
// web view for editing, the active window for window commands, the application for
// hide and quit).

#include <cstdint>
#include <string_view>

namespace tallowick::shell {

enum class MenuAction : std::uint8_t {
    hide,
    hide_other_applications,
    terminate,
    perform_close,
    undo,
    redo,
    cut,
    copy,
    paste,
    select_all,
    toggle_full_screen,
    perform_miniaturize,
    perform_zoom,
};

// The AppKit action message for `action`, e.g. "terminate:" or "selectAll:".
[[nodiscard]] std::string_view action_message(MenuAction action);

}  // namespace tallowick::shell
