#include "groups.h"

namespace tallowick::shell::bridge {
namespace {

Result<void> check_event_name(const std::string& event) {
    if (is_valid_event_name(event)) return {};
    return std::unexpected("invalid event name \"" + event +
                           "\": use letters, digits, \"-\", \"/\", \":\" and \"_\"");
}

const OperationTable<EventHub>& event_operations() {
    static const OperationTable<EventHub> table = {
        {.name = "listen",
         .args = {arg::text("event"), arg::json("target", "EventTarget"), arg::u32("handler")},
         .arguments_note = "; `target` is `{kind: \"any\"}` (default), `{kind: \"window\", "
                           "label}` or `{kind: \"webview\", label}`; `handler` is an id from "
                           "`registerCallback`",
         .result = "the listener id",
         .result_type = "number",
         .answer = [](EventHub& events, const Call& call, const Args& args) -> Answer {
             const std::string& event = args.text("event");
             TRY(check_event_name(event));
             TRY_ASSIGN(target, parse_event_target(args.json("target")));
             return Json(events.listen(event, std::move(target), args.u32("handler"),
                                       call.caller.webview_label));
         }},
        {.name = "unlisten",
         .args = {arg::text("event"), arg::u32("listenerId")},
         .result = "`null` (unknown ids are ignored)",
         .result_type = "null",
         .answer = [](EventHub& events, const Call&, const Args& args) -> Answer {
             const std::string& event = args.text("event");
             TRY(check_event_name(event));
             events.unlisten(event, args.u32("listenerId"));
             return Json();
         }},
        {.name = "emit",
         .args = {arg::text("event"), arg::json("payload")},
         .result = "`null`; every listener of `event` gets it (a payload nested deeper than "
                   "256 levels is an error, and nobody gets it)",
         .result_type = "null",
         .answer = [](EventHub& events, const Call& call, const Args& args) -> Answer {
             const std::string& event = args.text("event");
             TRY(check_event_name(event));
             if (!events.emit(event, args.json("payload"))) {
                 return std::unexpected(too_deep_text(call.group, call.operation, "payload"));
             }
             return Json();
         }},
        {.name = "emit_to",
         .args = {arg::text("event"), arg::json("target", "EventTarget"), arg::json("payload")},
         .result = "`null`; listeners for `target` or for any target get it (the same bound)",
         .result_type = "null",
         .answer = [](EventHub& events, const Call& call, const Args& args) -> Answer {
             const std::string& event = args.text("event");
             TRY(check_event_name(event));
             TRY_ASSIGN(target, parse_event_target(args.json("target")));
             if (!events.emit_to(target, event, args.json("payload"))) {
                 return std::unexpected(too_deep_text(call.group, call.operation, "payload"));
             }
             return Json();
         }},
    };
    return table;
}

}  // namespace

OperationGroup event_group(EventHub& events) { return make_group(event_operations(), events); }

std::vector<OperationDoc> event_operation_docs() { return docs_of(event_operations()); }

}  // namespace tallowick::shell::bridge
