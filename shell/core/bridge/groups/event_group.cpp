#include "groups.h"

namespace tallowick::shell::bridge {
namespace {

std::expected<std::string, std::string> event_name(const Call& call) {
    auto event = text_argument(call, "event");
    if (!event) return std::unexpected(event.error());
    if (!is_valid_event_name(*event)) {
        return std::unexpected("invalid event name \"" + *event +
                               "\": use letters, digits, \"-\", \"/\", \":\" and \"_\"");
    }
    return event;
}

}  // namespace

OperationGroup event_group(EventHub& events) {
    OperationGroup group;
    group["listen"] = answer_now([&events](const Call& call) -> Answer {
        auto event = event_name(call);
        if (!event) return std::unexpected(event.error());
        auto target = any_argument(call, "target");
        if (!target) return std::unexpected(target.error());
        auto parsed_target = parse_event_target(*target);
        if (!parsed_target) return std::unexpected(parsed_target.error());
        auto handler = u32_argument(call, "handler");
        if (!handler) return std::unexpected(handler.error());
        return Json(events.listen(std::move(*event), std::move(*parsed_target), *handler,
                                  call.caller.webview_label));
    });
    group["unlisten"] = answer_now([&events](const Call& call) -> Answer {
        auto event = event_name(call);
        if (!event) return std::unexpected(event.error());
        auto id = u32_argument(call, "listenerId");
        if (!id) return std::unexpected(id.error());
        events.unlisten(*event, *id);
        return Json();
    });
    group["emit"] = answer_now([&events](const Call& call) -> Answer {
        auto event = event_name(call);
        if (!event) return std::unexpected(event.error());
        auto payload = any_argument(call, "payload");
        if (!payload) return std::unexpected(payload.error());
        if (auto sent = events.emit(*event, *payload); !sent) {
            return std::unexpected(too_deep_text(call.group, call.operation, "payload"));
        }
        return Json();
    });
    group["emit_to"] = answer_now([&events](const Call& call) -> Answer {
        auto event = event_name(call);
        if (!event) return std::unexpected(event.error());
        auto target = any_argument(call, "target");
        if (!target) return std::unexpected(target.error());
        auto parsed_target = parse_event_target(*target);
        if (!parsed_target) return std::unexpected(parsed_target.error());
        auto payload = any_argument(call, "payload");
        if (!payload) return std::unexpected(payload.error());
        if (auto sent = events.emit_to(*parsed_target, *event, *payload); !sent) {
            return std::unexpected(too_deep_text(call.group, call.operation, "payload"));
        }
        return Json();
    });
    return group;
}

}  // namespace tallowick::shell::bridge
