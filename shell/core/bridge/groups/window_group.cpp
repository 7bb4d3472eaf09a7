#include "groups.h"

namespace tallowick::shell::bridge {

OperationGroup window_group(Host& host) {
    OperationGroup group;
    // The drag region's double click: the caller's own window.
    // A window that cannot be resized is not maximised either.
    group["internal_toggle_maximize"] = answer_now([&host](const Call& call) -> Answer {
        const std::string_view label = call.caller.window_label;
        const auto sizing = host.window_sizing(label);
        if (!sizing) return std::unexpected(sizing.error());
        if (!sizing->resizable) {
            return std::unexpected("the window \"" + std::string(label) +
                                   "\" cannot be maximised: it is not resizable");
        }
        host.set_maximized(label, !sizing->maximized);
        return Json();
    });
    add_window_queries(group, host);
    return group;
}

}  // namespace tallowick::shell::bridge
