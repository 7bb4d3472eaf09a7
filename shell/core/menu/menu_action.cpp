#include "menu_action.h"

namespace tallowick::shell {

std::string_view action_message(MenuAction action) {
    switch (action) {
        case MenuAction::hide:
            return "hide:";
        case MenuAction::hide_other_applications:
            return "hideOtherApplications:";
        case MenuAction::terminate:
            return "terminate:";
        case MenuAction::perform_close:
            return "performClose:";
        case MenuAction::undo:
            return "undo:";
        case MenuAction::redo:
            return "redo:";
        case MenuAction::cut:
            return "cut:";
        case MenuAction::copy:
            return "copy:";
        case MenuAction::paste:
            return "paste:";
        case MenuAction::select_all:
            return "selectAll:";
        case MenuAction::toggle_full_screen:
            return "toggleFullScreen:";
        case MenuAction::perform_miniaturize:
            return "performMiniaturize:";
        case MenuAction::perform_zoom:
            return "performZoom:";
    }
    return {};
}

}  // namespace tallowick::shell
