#include "groups.h"

namespace tallowick::shell::bridge {

OperationGroup resources_group(ResourceTable& resources) {
    OperationGroup group;
    group["close"] = answer_now([&resources](const Call& call) -> Answer {
        auto id = u32_argument(call, "rid");
        if (!id) return std::unexpected(id.error());
        if (auto closed = resources.close(*id); !closed) return std::unexpected(closed.error());
        return Json();
    });
    return group;
}

}  // namespace tallowick::shell::bridge
