#include "groups.h"

namespace tallowick::shell::bridge {

std::string_view shell_version() { return TALLOWICK_SHELL_VERSION; }

OperationGroup app_group(AppIdentity identity, EventHub& app_events) {
    OperationGroup group;
    group["name"] =
        answer_now([name = identity.name](const Call&) -> Answer { return Json(name); });
    group["version"] =
        answer_now([version = identity.version](const Call&) -> Answer { return Json(version); });
    group["identifier"] = answer_now(
        [identifier = identity.identifier](const Call&) -> Answer { return Json(identifier); });
    group["shell_version"] =
        answer_now([](const Call&) -> Answer { return Json(std::string(shell_version())); });
    // The program is not started from an application bundle, so there is no bundle type.
    group["bundle_type"] = answer_now([](const Call&) -> Answer { return Json(); });

    // Application-level events. This platform raises none; listeners can still be
    // registered and removed, so that pages written for other platforms run unchanged.
    group["register_listener"] = answer_now([&app_events](const Call& call) -> Answer {
        auto event = text_argument(call, "event");
        if (!event) return std::unexpected(event.error());
        if (!is_valid_event_name(*event))
            return std::unexpected("invalid event name \"" + *event + "\"");
        auto handler = u32_argument(call, "handler");
        if (!handler) return std::unexpected(handler.error());
        return Json(app_events.listen(std::move(*event), EventTarget{}, *handler,
                                      call.caller.webview_label));
    });
    group["remove_listener"] = answer_now([&app_events](const Call& call) -> Answer {
        auto event = text_argument(call, "event");
        if (!event) return std::unexpected(event.error());
        auto id = u32_argument(call, "id");
        if (!id) return std::unexpected(id.error());
        app_events.unlisten(*event, *id);
        return Json();
    });
    return group;
}

}  // namespace tallowick::shell::bridge
