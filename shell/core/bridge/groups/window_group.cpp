#include "groups.h"

namespace tallowick::shell::bridge {

OperationGroup window_group(Host& host) {
    OperationGroup group;
    // The drag region's double click: the caller's own window.
    group["internal_toggle_maximize"] = answer_now([&host](const Call& call) -> Answer {
        if (auto toggled = host.toggle_maximize(call.caller.window_label); !toggled) {
            return std::unexpected(toggled.error());
        }
        return Json();
    });
    add_window_queries(group, host);
    return group;
}

}  // namespace tallowick::shell::bridge
